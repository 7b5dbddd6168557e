#pragma once

#include "services/settings_groups.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

class PreferenceStore;

// The company, system and receipt settings groups in the preference store.
//
// An instance (AppContext::settings()) reads the groups once and keeps them current: every save
// through the service, by an instance or by the static operations below, updates every instance
// over the same store and emits changed() once the save is over. The receipt, the automatic backup
// and the settings screen read the typed groups from it.
//
// The static operations read a whole group as a map with a default for every missing key and write
// every key of a group, as the settings screen's load and save always did.
class SettingsService final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsService)
public:
    explicit SettingsService(PreferenceStore& store, QObject* parent = nullptr);
    ~SettingsService() override;

    const CompanySettings& company() const { return m_company; }
    const SystemSettings& system() const { return m_system; }
    const ReceiptSettings& receipt() const { return m_receipt; }
    const FiscalSettings& fiscal() const { return m_fiscal; }

    // Writes the company, system and receipt groups, then the settings kept beside them (the backup
    // location; the receipt paper, print without preview and the receipt printer), then the fiscal
    // group when given, in this order. The first failure ends the save with a PreferenceError; what
    // was written before it stays.
    void save(const CompanySettings& company, const SystemSettings& system, const ReceiptSettings& receipt,
              const std::optional<FiscalSettings>& fiscal = std::nullopt);

    // What a group holds before its first save.
    static CompanySettings defaultCompany();
    static SystemSettings defaultSystem();
    static ReceiptSettings defaultReceipt();
    static FiscalSettings defaultFiscal();

    static QFuture<QVariantMap> getCompanySettings(PreferenceStore& store);
    static QFuture<QVariantMap> getSystemSettings(PreferenceStore& store);
    static QFuture<QVariantMap> getReceiptSettings(PreferenceStore& store);

    static QFuture<void> saveCompanySettings(PreferenceStore& store, const QString& companyName,
                                             const QString& address, const QString& phone,
                                             const QString& email, const QString& tin,
                                             const QString& registration, const QString& slogan);
    static QFuture<void> saveSystemSettings(PreferenceStore& store, const QString& currency,
                                            const QString& dateFormat, const QString& theme,
                                            bool notifications, bool autoBackup, qint64 backupFrequency);
    static QFuture<void> saveReceiptSettings(PreferenceStore& store, bool printLogo, bool printSlogan,
                                             bool printTin, const QString& receiptFooter);

    // The folder that automatic backups go to; an empty text means the standard backup folder.
    // Kept beside the system group (SystemSettings::backupLocation), saved by "Save All Settings".
    static QFuture<QString> getBackupLocation(PreferenceStore& store);
    static QFuture<void> saveBackupLocation(PreferenceStore& store, const QString& folder);

Q_SIGNALS:
    // The groups were saved (completely or in part); company(), system() and receipt() hold the new
    // values.
    void changed();

private:
    // Reads every group again after a write to the store and announces it.
    static void storeWritten(PreferenceStore& store);
    void reload();

    PreferenceStore& m_store;
    CompanySettings m_company;
    SystemSettings m_system;
    ReceiptSettings m_receipt;
    FiscalSettings m_fiscal;
};
