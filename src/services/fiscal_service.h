#pragma once

#include "services/fiscal_keys.h"
#include "services/fiscal_queue.h"
#include "services/settings_groups.h"

#include <QMutex>
#include <QObject>
#include <memory>

class AppDatabase;
class Folders;
class SettingsService;

// The till's fiscal receipts as the application runs them: the kept keys, the fiscal queue and its
// worker, and the EFRIS client made from the settings of the moment. A change of the settings
// makes the next document go through a client of the new settings.
class FiscalService final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FiscalService)
public:
    FiscalService(AppDatabase& database, SettingsService& settings, const Folders& folders,
                  QObject* parent = nullptr);
    ~FiscalService() override;

    FiscalQueue& queue() { return *m_queue; }
    FiscalKeys& keys() { return m_keys; }
    // The pharmacy is VAT-registered: sales carry VAT and fiscal receipts.
    bool isActive() const;
    // How long a completed sale's receipt waits for its fiscal receipt before it prints "Fiscal
    // receipt pending" (a few seconds: the customer is waiting).
    int receiptWaitMs() const { return m_receiptWaitMs; }
    void setReceiptWaitMs(int ms) { m_receiptWaitMs = ms; }

    // The client of the given settings (not yet saved), for "Test connection".
    std::unique_ptr<FiscalDevice> deviceFor(const FiscalSettings& fiscal, const CompanySettings& company);

private:
    void takeSettings();

    SettingsService& m_settings;
    FiscalKeys m_keys;
    mutable QMutex m_mutex; // the settings as the worker's thread reads them
    FiscalSettings m_fiscal;
    CompanySettings m_company;
    std::unique_ptr<FiscalQueue> m_queue;
    int m_receiptWaitMs = 4000;
};
