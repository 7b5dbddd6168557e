// File-system faults: each gives a clear error and leaves the data as it was; a database that
// cannot be written opens read-only.
// Read-only and full disks are real tmpfs mounts (the tests run as root); where mounting is not
// allowed they are skipped.
#include "database/app_database.h"
#include "platform/folders.h"
#include "services/backup_service.h"
#include "services/startup.h"
#include "support/test_environment.h"
#include "util/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <sqlite3.h>

namespace {

// A tmpfs mounted on a folder for the life of the object.
class Mount {
public:
    Mount(const QString& folder, const QString& options) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_ok = QProcess::execute("mount", {"-t", "tmpfs", "-o", options, "tmpfs", folder}) == 0;
    }
    ~Mount()
    {
        // Lazily: the database on it may still be open for a moment, and a busy mount would
        // otherwise stay behind after the test.
        if (m_ok)
            QProcess::execute("umount", {"-l", m_folder});
    }
    bool ok() const { return m_ok; }
    bool remountReadOnly() { return QProcess::execute("mount", {"-o", "remount,ro", m_folder}) == 0; }

private:
    QString m_folder;
    bool m_ok = false;
};

#define REQUIRE_MOUNT(m)                                                                                     \
    if (!(m).ok())                                                                                           \
    QSKIP("tmpfs mounts are not allowed here")

} // namespace

class FileSystemFaultsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A database that cannot be written still opens, read-only: staff can sign in, look and back
    // up, and every write is refused with the reason.
    void unwritableDatabaseStartsReadOnly_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only folder") << "read-only"
                                          << "the database file or its folder cannot be written";
        QTest::newRow("full disk") << "full"
                                   << "the disk is full";
    }
    void unwritableDatabaseStartsReadOnly()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        TestEnvironment env;
        Mount mount(env.documentsDir(), "size=1m");
        REQUIRE_MOUNT(mount);
        env.seed();
        QByteArray before;
        bool faulted = false;
        // The fault comes while the application has the file closed, as between two runs.
        TestEnvironment::wait(env.db().withConnectionClosed([&](const QString& path) {
            before = bytesOf(path);
            if (fault == "read-only") {
                faulted = mount.remountReadOnly();
            } else {
                QFile filler(QFileInfo(path).absolutePath() + "/filler");
                faulted = filler.open(QIODevice::WriteOnly);
                const QByteArray block(4096, 'x');
                while (faulted && filler.write(block) == block.size() && filler.flush()) {
                }
            }
        }));
        QVERIFY(faulted);

        // A later start: seeding stamps the settings rows with its time, so it has something to write.
        Clock::setFixed(QDateTime::currentDateTime().addDays(1));
        const StartupOutcome outcome = startDatabase(env.db(), TestEnvironment::initialPasswords());
        Clock::setFixed(std::nullopt);
        QCOMPARE(outcome.readOnlyReason, reason);
        QCOMPARE(env.db().readOnlyReason(), reason);
        env.signInAs("admin");
        QCOMPARE(env.count("users"), 3);
        QCOMPARE(failureOf([&] { env.exec("INSERT INTO drug_categories (name) VALUES ('New')"); }),
                 "Read only: " + reason);
        QCOMPARE(failureOf([&] { TestEnvironment::wait(env.db().setSetting("currency", "KES", "string")); }),
                 "Read only: " + reason);
        BackupService service(env.db(), env.context().folders());
        const QString backup = TestEnvironment::wait(service.createBackup());
        QCOMPARE(BackupService::checkBackupFile(backup), QString());
        QCOMPARE(failureOf([&] { TestEnvironment::wait(service.restoreBackup(backup)); }),
                 "Failed to restore backup: Read only: " + reason);
        QCOMPARE(bytesOf(env.databaseFile()), before);
    }

    // Another program holding a write lock beyond the busy timeout: read-only, and reading works.
    void databaseLockedByAnotherProgramStartsReadOnly()
    {
        TestEnvironment env;
        env.seed();
        TestEnvironment::wait(env.db().withConnectionClosed([](const QString&) {}));
        sqlite3* holder = nullptr;
        QCOMPARE(sqlite3_open(env.databaseFile().toUtf8().constData(), &holder), SQLITE_OK);
        QCOMPARE(sqlite3_exec(holder, "BEGIN IMMEDIATE; DELETE FROM settings;", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        const StartupOutcome outcome = startDatabase(env.db(), TestEnvironment::initialPasswords());
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        QCOMPARE(outcome.readOnlyReason, QStringLiteral("the database is in use by another program"));
        QCOMPARE(env.count("users"), 3);
    }

    void missingDocumentsFolderIsCreated()
    {
        TestEnvironment env;
        QVERIFY(!QDir(env.documentsDir()).exists());
        env.seed();
        QVERIFY(QFile::exists(env.databaseFile()));
    }

    void noDocumentsFolderAtAll()
    {
        TestEnvironment env;
        FixedFolders none(QString(), env.downloadsDir());
        AppDatabase db(AppDatabase::openConnection([&none] { return none.documents(); }));
        QCOMPARE(failureOf([&] { seedDatabase(db, TestEnvironment::initialPasswords()); }),
                 QStringLiteral("The documents folder could not be found"));
    }

    void fileThatIsNotADatabaseIsLeftAlone()
    {
        TestEnvironment env;
        QDir().mkpath(env.documentsDir());
        QFile file(env.databaseFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        const QString error = failureOf([&] { env.seed(); });
        QVERIFY2(error.contains("not a database"), qPrintable(error));
        QCOMPARE(bytesOf(env.databaseFile()), QByteArray(4096, 'x'));
    }

    void lockedDatabaseFailsAfterWaiting()
    {
        TestEnvironment env;
        env.seed();
        TestEnvironment::wait(env.db().withConnectionClosed([](const QString&) {}));
        sqlite3* holder = nullptr;
        QCOMPARE(sqlite3_open(env.databaseFile().toUtf8().constData(), &holder), SQLITE_OK);
        // The application's own reads may still be under way (its idle checks of the sales' order):
        // the other program waits for them, as any program would, before it takes the file.
        sqlite3_busy_timeout(holder, 10000);
        QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        const QString error = failureOf([&] { env.seed(); });
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        QVERIFY2(error.contains("locked"), qPrintable(error));
        env.seed(); // works again once the other program lets go
        QCOMPARE(env.count("users"), 3);
    }

    void unwritableBackupFolder()
    {
        TestEnvironment env;
        env.seed();
        Mount mount(env.downloadsDir(), "size=1m");
        REQUIRE_MOUNT(mount);
        QVERIFY(mount.remountReadOnly());
        BackupService service(env.db(), env.context().folders());
        const QString error = failureOf([&] { TestEnvironment::wait(service.createBackup()); });
        QVERIFY2(error.startsWith("Failed to create backup: "), qPrintable(error));
    }

    void fullDiskDuringBackupLeavesNoPartialFile()
    {
        TestEnvironment env;
        env.seed();
        env.exec("INSERT INTO activity_logs (user_id, action, module, details) "
                 "VALUES (1, 'Padding', 'Test', hex(zeroblob(300000)))");
        Mount mount(env.downloadsDir(), "size=256k");
        REQUIRE_MOUNT(mount);
        BackupService service(env.db(), env.context().folders());
        const QString error = failureOf([&] { TestEnvironment::wait(service.createBackup()); });
        QVERIFY2(error.startsWith("Failed to create backup: "), qPrintable(error));
        const QDir folder(QDir(env.downloadsDir()).filePath("QuorvelPharmacyBackups"));
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    void fullDiskDuringRestoreKeepsTheCurrentData()
    {
        TestEnvironment env;
        Mount mount(env.documentsDir(), "size=600k");
        REQUIRE_MOUNT(mount);
        env.seed();
        // A valid backup bigger than the room left next to the database.
        const QString big = env.root() + "/big.db";
        QVERIFY(QFile::copy(env.databaseFile(), big));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(big.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_exec(db,
                     "INSERT INTO activity_logs (user_id, action, module, details) "
                     "VALUES (1, 'Padding', 'Test', hex(zeroblob(300000)))",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        env.exec("INSERT INTO drug_categories (name) VALUES ('Current')");
        const QByteArray before = bytesOf(env.databaseFile());
        BackupService service(env.db(), env.context().folders());
        const QString error = failureOf([&] { TestEnvironment::wait(service.restoreBackup(big)); });
        QVERIFY2(error.startsWith("Failed to restore backup: "), qPrintable(error));
        QCOMPARE(bytesOf(env.databaseFile()), before);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM drug_categories WHERE name = 'Current'").toInt(), 1);
        QCOMPARE(QDir(env.documentsDir()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"quorvel_pharmacy.db"});
    }
};

QTEST_GUILESS_MAIN(FileSystemFaultsTest)
#include "file_system_faults_test.moc"
