#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class AppDatabase;
class AuthService;
class AutoBackup;
class IdleLock;
class FileDialogs;
class FiscalService;
class Folders;
class PreferenceStore;
class PrintService;
class SettingsService;
class StartupProgress;

// The application-wide objects every screen reaches: the database, the session, and the
// platform seams. main() (or a test) creates exactly one and it stays current until destroyed.
class AppContext final {
    Q_DISABLE_COPY_MOVE(AppContext)
public:
    struct Platform {
        std::unique_ptr<Folders> folders;
        std::unique_ptr<PreferenceStore> preferences;
        std::unique_ptr<FileDialogs> fileDialogs;
        std::unique_ptr<PrintService> printService;
        // A PostgreSQL server's address; empty for the SQLite file in the documents folder.
        QString databaseUrl = {};
    };

    explicit AppContext(Platform platform);
    ~AppContext();

    static AppContext& instance();
    static bool exists();

    // The database over the lazily opened connection (the file in the documents folder, or the
    // server of Platform::databaseUrl); nothing is opened yet. The opening brings a database of an
    // earlier version up to date, keeping a copy of it beside the backups first, and reports what
    // it does to startupProgress().
    AppDatabase& database();
    StartupProgress& startupProgress() { return *m_startupProgress; }
    // Created on first use from the database and the preference store.
    AuthService& auth();
    // Created on first use from the preference store: the settings groups, kept current.
    SettingsService& settings();
    // Created on first use; main() starts it after seeding.
    AutoBackup& autoBackup();
    // Created on first use; main() starts it with the window.
    IdleLock& idleLock();
    // Created on first use: the fiscal keys and queue; main() starts the queue's worker.
    FiscalService& fiscal();

    Folders& folders() { return *m_platform.folders; }
    PreferenceStore& preferences() { return *m_platform.preferences; }
    FileDialogs& fileDialogs() { return *m_platform.fileDialogs; }
    PrintService& printService() { return *m_platform.printService; }
    const QString& databaseUrl() const { return m_platform.databaseUrl; }

private:
    Platform m_platform;
    std::shared_ptr<StartupProgress> m_startupProgress;
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<SettingsService> m_settings;
    std::unique_ptr<AutoBackup> m_autoBackup;
    std::unique_ptr<IdleLock> m_idleLock;
    std::unique_ptr<FiscalService> m_fiscal;
    AppContext* m_previous = nullptr;
};
