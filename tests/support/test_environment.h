#pragma once

#include "database/app_database.h"
#include "database/password_hash.h"
#include "services/app_context.h"
#include "services/startup.h"
#include "support/fakes.h"
#include "support/server_schema.h"
#include "util/futures.h"

#include <QTemporaryDir>
#include <QVariant>

class AuthService;
class PreferenceStore;

// A private home for one test: its own documents and downloads folders, preference file and
// database, with scripted file dialogs and a recording print service. Creates the AppContext.
class TestEnvironment final {
public:
    // Where the data lives: the suite's backend (a file, or a server schema in the server run), or
    // always a file (a test that moves data between the two).
    enum class Backing { Suite, File };
    explicit TestEnvironment(Backing backing = Backing::Suite);
    // The password hashing cost of every test program that links this support.
    static constexpr PasswordHash::Cost lightHashCost{.memoryKiB = 256, .passes = 1, .lanes = 1};
    // With a print service of the test's own (the system's printing, on a private CUPS) in place of
    // the recording one; printer() is then not to be used.
    explicit TestEnvironment(std::unique_ptr<PrintService> printService);
    ~TestEnvironment();

    AppContext& context() { return *m_context; }
    AppDatabase& db() { return m_context->database(); }
    AuthService& auth() { return m_context->auth(); }
    PreferenceStore& preferences() { return m_context->preferences(); }
    FakeFileDialogs& dialogs() { return *m_dialogs; }
    FakePrintService& printer()
    {
        Q_ASSERT(m_printer);
        return *m_printer;
    }

    QString root() const { return m_dir.path(); }
    QString documentsDir() const { return m_dir.filePath(QStringLiteral("Documents")); }
    QString downloadsDir() const { return m_dir.filePath(QStringLiteral("Downloads")); }
    QString databaseFile() const;
    // True when this environment works on a PostgreSQL server (the suite's server run).
    bool onServer() const { return m_server != nullptr; }
    // The server's address as the application is given it; empty for a file.
    QString serverUrl() const { return m_server ? m_server->url() : QString(); }
    QString preferencesFile() const { return m_dir.filePath(QStringLiteral("preferences.ini")); }

    // The initial passwords an installer set for the tests (not the shipped defaults, which a
    // sign-in must replace at once).
    static InitialPasswords initialPasswords();
    // Start-up seeding with those passwords.
    void seed();
    // Signs in (after seed()) as "admin", "cashier" or "stockmanager"; fails the test otherwise.
    void signInAs(const QString& username);

    // Raw SQL on the worker, for arranging and checking rows.
    qint64 exec(const QString& sql, const QVariantList& args = {});
    QVariant scalar(const QString& sql, const QVariantList& args = {});
    qint64 count(const QString& table);

    template <class T> static T wait(QFuture<T> future) { return Futures::waitFor(std::move(future)); }

private:
    TestEnvironment(Backing backing, std::unique_ptr<PrintService> printService);

    QTemporaryDir m_dir;
    std::unique_ptr<ServerSchema> m_server; // the suite's server run: the schema worked on
    FakeFileDialogs* m_dialogs = nullptr;
    FakePrintService* m_printer = nullptr;
    std::unique_ptr<AppContext> m_context;
};

// The settle barrier: runs a no-op job through the worker's FIFO queue, so that every job queued
// before it has run, and lets the deliveries it caused arrive. After it, "nothing happened" is
// a fact, not a guess after some milliseconds.
void settle(TestEnvironment& env);

// The file's bytes, or none when it cannot be read.
QByteArray bytesOf(const QString& path);

// The text of the DatabaseError that the action throws, or an empty text when it throws none.
QString failureOf(const std::function<void()>& action);
