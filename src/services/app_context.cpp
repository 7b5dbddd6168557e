/*
 * Builds the application's services on first request and owns them. Each accessor creates its
 * object once and asks other accessors for what that object needs, so a first call to fiscal() may
 * also create the database and the settings. The destructor takes the services down in the reverse
 * direction, users before what they use. The current context is found through a global pointer.
 */
#include "services/app_context.h"

#include "database/app_database.h"
#include "platform/file_dialogs.h"
#include "platform/folders.h"
#include "platform/preference_store.h"
#include "platform/print_service.h"
#include "services/auth_service.h"
#include "services/auto_backup.h"
#include "services/backup_service.h"
#include "services/fiscal_service.h"
#include "services/idle_lock.h"
#include "services/settings_service.h"
#include "services/startup.h"

namespace {
AppContext* current = nullptr;
}

AppContext::AppContext(Platform platform)
    : m_platform(std::move(platform)), m_startupProgress(std::make_shared<StartupProgress>()),
      m_previous(current)
{
    // The newest context is the current one; a test may briefly hold a second one.
    current = this;
}

AppContext::~AppContext()
{
    m_fiscal.reset(); // its worker stops before the database it uses goes
    // The idle lock and the backup were built on the settings, the session and the database, so
    // they go before those three.
    m_idleLock.reset();
    m_autoBackup.reset();
    m_settings.reset();
    m_auth.reset();
    m_database.reset();
    if (current == this)
        current = m_previous;
}

AppContext& AppContext::instance()
{
    // Q_ASSERT does nothing in a release build, so code that may run without a context has to ask
    // exists() first.
    Q_ASSERT(current);
    return *current;
}

bool AppContext::exists()
{
    return current != nullptr;
}

AppDatabase& AppContext::database()
{
    if (!m_database) {
        // The callbacks hold this raw pointer and may run long after this call, when the
        // connection opens. It stays valid because m_platform owns the folders and outlives the
        // database, which the destructor resets.
        Folders* folders = m_platform.folders.get();
        Migrations::Upgrade upgrade;
        upgrade.copyFolder = [folders] { return BackupService::standardBackupFolder(*folders); };
        // Holds a share of the progress object, so it lives as long as the callback does.
        upgrade.progress = [progress = m_startupProgress](const QString& stage, qint64 done, qint64 total) {
            progress->report(stage, done, total);
        };
        m_database = std::make_unique<AppDatabase>(
            m_platform.databaseUrl.isEmpty()
                ? AppDatabase::openConnection([folders] { return folders->documents(); }, std::move(upgrade))
                : AppDatabase::openServer(m_platform.databaseUrl, std::move(upgrade)));
    }
    return *m_database;
}

AuthService& AppContext::auth()
{
    if (!m_auth)
        m_auth = std::make_unique<AuthService>(database(), preferences());
    return *m_auth;
}

SettingsService& AppContext::settings()
{
    if (!m_settings)
        m_settings = std::make_unique<SettingsService>(preferences());
    return *m_settings;
}

AutoBackup& AppContext::autoBackup()
{
    if (!m_autoBackup) {
        m_autoBackup = std::make_unique<AutoBackup>(database(), folders(), preferences(), settings());
        // Evaluated on each call rather than once here, so it gives the user signed in at that
        // moment, or 0 when there is none.
        m_autoBackup->setActor([this] {
            const AuthService& session = auth();
            return session.isAuthenticated() && session.currentUser() ? session.currentUser()->id : qint64(0);
        });
    }
    return *m_autoBackup;
}

IdleLock& AppContext::idleLock()
{
    if (!m_idleLock)
        m_idleLock = std::make_unique<IdleLock>(auth(), settings());
    return *m_idleLock;
}

FiscalService& AppContext::fiscal()
{
    if (!m_fiscal)
        m_fiscal = std::make_unique<FiscalService>(database(), settings(), folders());
    return *m_fiscal;
}
