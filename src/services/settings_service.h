#pragma once

#include <QFuture>
#include <QString>
#include <QVariantMap>

class PreferenceStore;

// The company, system and receipt settings groups in the preference store. Each read gives the
// whole group with a default for every missing key; each save writes every key of its group.
class SettingsService final {
public:
    SettingsService() = delete;

    static QFuture<QVariantMap> getCompanySettings(PreferenceStore& store);
    static QFuture<QVariantMap> getSystemSettings(PreferenceStore& store);
    static QFuture<QVariantMap> getReceiptSettings(PreferenceStore& store);

    static QFuture<void> saveCompanySettings(PreferenceStore& store, const QString& companyName,
                                             const QString& address, const QString& phone, const QString& email,
                                             const QString& tin, const QString& registration, const QString& slogan);
    static QFuture<void> saveSystemSettings(PreferenceStore& store, const QString& currency,
                                            const QString& dateFormat, const QString& theme, bool notifications,
                                            bool autoBackup, qint64 backupFrequency);
    static QFuture<void> saveReceiptSettings(PreferenceStore& store, bool printLogo, bool printSlogan, bool printTin,
                                             const QString& receiptFooter);

    // The folder that automatic backups go to; an empty text means the standard backup folder.
    // Saved with the other groups by "Save All Settings".
    static inline const QString backupLocationKey = QStringLiteral("backup_location");
    static QFuture<QString> getBackupLocation(PreferenceStore& store);
    static QFuture<void> saveBackupLocation(PreferenceStore& store, const QString& folder);

    static inline const QString defaultCompanyEmail = QStringLiteral("info@quorvelpharmacy.co.ug");
};
