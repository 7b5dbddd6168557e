/*
 * Holds a copy of the fiscal and company settings behind a mutex, because the queue's factory
 * reads them on the worker's thread while changes arrive through a signal. Each change refreshes
 * the copy first and then calls resetDevice(), so that a device made afterwards cannot be built
 * from the old values.
 */
#include "services/fiscal_service.h"

#include "services/fiscal_setup.h"
#include "services/settings_service.h"

FiscalService::FiscalService(AppDatabase& database, SettingsService& settings, const Folders& folders,
                             QObject* parent)
    : QObject(parent), m_settings(settings), m_keys(folders)
{
    // Filled before the queue exists, so that its factory finds settings at its first call.
    takeSettings();
    m_queue = std::make_unique<FiscalQueue>(database, [this] {
        QMutexLocker lock(&m_mutex);
        return FiscalSetup::device(m_fiscal, m_company, m_keys);
    });
    connect(&settings, &SettingsService::changed, this, [this] {
        takeSettings();
        m_queue->resetDevice();
    });
}

FiscalService::~FiscalService() = default;

void FiscalService::takeSettings()
{
    QMutexLocker lock(&m_mutex);
    m_fiscal = m_settings.fiscal();
    m_company = m_settings.company();
}

bool FiscalService::isActive() const
{
    QMutexLocker lock(&m_mutex);
    return m_fiscal.vatRegistered;
}

std::unique_ptr<FiscalDevice> FiscalService::deviceFor(const FiscalSettings& fiscal,
                                                       const CompanySettings& company)
{
    return FiscalSetup::device(fiscal, company, m_keys);
}
