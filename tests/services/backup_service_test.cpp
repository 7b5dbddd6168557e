// Backups are exact copies; a restore either puts a checked backup in place or changes nothing.
#include "platform/folders.h"
#include "services/backup_service.h"
#include "support/test_environment.h"
#include "util/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <sqlite3.h>

class BackupServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backupIsAnExactCopyNamedByTheTime()
    {
        TestEnvironment env;
        env.seed();
        Clock::setFixed(QDateTime(QDate(2025, 9, 2), QTime(14, 30, 0)));
        BackupService service(env.db(), env.context().folders());
        const QString path = TestEnvironment::wait(service.createBackup());
        Clock::setFixed(std::nullopt);
        QCOMPARE(path, QDir(env.downloadsDir()).filePath("QuorvelPharmacyBackups/pharmacy_backup_20250902_143000.db"));
        QCOMPARE(bytesOf(path), bytesOf(env.databaseFile()));
        QCOMPARE(BackupService::checkBackupFile(path), QString());
    }

    // The first backup creates the folder; a second one within the same second replaces the first.
    void sameSecondReplacesTheEarlierBackup()
    {
        TestEnvironment env;
        env.seed();
        const QString folder = QDir(env.downloadsDir()).filePath("QuorvelPharmacyBackups");
        QVERIFY(!QFileInfo::exists(folder));
        Clock::setFixed(QDateTime(QDate(2025, 9, 2), QTime(14, 30, 0)));
        BackupService service(env.db(), env.context().folders());
        const QString first = TestEnvironment::wait(service.createBackup());
        env.exec("INSERT INTO drug_categories (name) VALUES ('Between the two')");
        const QString second = TestEnvironment::wait(service.createBackup());
        Clock::setFixed(std::nullopt);
        QCOMPARE(second, first);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"pharmacy_backup_20250902_143000.db"});
        QCOMPARE(bytesOf(second), bytesOf(env.databaseFile()));
    }

    // The window reads the progress while the worker copies: every byte copied is counted.
    void progressCountsEveryCopiedByte()
    {
        TestEnvironment env;
        env.seed();
        auto progress = std::make_shared<BackupProgress>();
        QCOMPARE(progress->fraction(), -1.0);
        BackupService service(env.db(), env.context().folders());
        service.setProgress(progress);
        const QString backup = TestEnvironment::wait(service.createBackup());
        const qint64 size = QFileInfo(env.databaseFile()).size();
        QCOMPARE(progress->bytesTotal.load(), size);
        QCOMPARE(progress->bytesDone.load(), size);
        QCOMPARE(progress->fraction(), 1.0);

        TestEnvironment::wait(service.restoreBackup(backup));
        QCOMPARE(progress->bytesTotal.load(), 2 * size); // the safety copy, then the backup
        QCOMPARE(progress->bytesDone.load(), 2 * size);
    }

    void backupFailures_data()
    {
        QTest::addColumn<bool>("noDownloads");
        QTest::addColumn<bool>("noDatabase");
        QTest::addColumn<QString>("error");
        QTest::newRow("no downloads folder") << true << false << "Failed to create backup: Could not access backup directory";
        QTest::newRow("no database file") << false << true << "Failed to create backup: Database file not found";
    }
    void backupFailures()
    {
        QFETCH(bool, noDownloads);
        QFETCH(bool, noDatabase);
        QFETCH(QString, error);
        TestEnvironment env;
        if (!noDatabase)
            env.seed();
        FixedFolders folders(env.documentsDir(), noDownloads ? QString() : env.downloadsDir());
        BackupService service(env.db(), folders);
        QCOMPARE(failureOf([&] { TestEnvironment::wait(service.createBackup()); }), error);
    }

    void restorePutsTheBackupInPlaceAndLiveQueriesFollow()
    {
        TestEnvironment env;
        env.seed();
        BackupService service(env.db(), env.context().folders());
        const QString backup = TestEnvironment::wait(service.createBackup());
        env.exec("DELETE FROM drug_categories WHERE id > 5");
        QObject owner;
        qsizetype seen = -1;
        env.db().watchAllCategories().listen(&owner, [&](const QList<DrugCategory>& rows) { seen = rows.size(); });
        QTRY_VERIFY(seen == 5);

        TestEnvironment::wait(service.restoreBackup(backup));
        QTRY_VERIFY(seen == 10);
        QCOMPARE(env.count("drug_categories"), 10);
        QVERIFY(!QFile::exists(env.databaseFile() + ".temp_backup"));
        env.exec("INSERT INTO drug_categories (name) VALUES ('After restore')");
        QTRY_VERIFY(seen == 11);
    }

    void refusedFilesLeaveTheDataAsItWas_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << "Backup file not found";
        QTest::newRow("text file") << QByteArray("hello, not a database") << "The file is not a Quorvel Pharmacy database";
        QTest::newRow("other sqlite database") << QByteArray("other-db") << "The file has an unknown schema version";
        QTest::newRow("truncated backup") << QByteArray("truncated") << "";
    }
    void refusedFilesLeaveTheDataAsItWas()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        TestEnvironment env;
        env.seed();
        BackupService service(env.db(), env.context().folders());
        const QString chosen = env.root() + "/chosen.db";
        if (content == "other-db") {
            sqlite3* other = nullptr;
            QCOMPARE(sqlite3_open(chosen.toUtf8().constData(), &other), SQLITE_OK);
            sqlite3_exec(other, "CREATE TABLE notes (x); PRAGMA user_version = 7;", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        } else if (content == "truncated") {
            const QByteArray full = bytesOf(TestEnvironment::wait(service.createBackup()));
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(full.left(full.size() / 2));
        } else if (!content.isEmpty()) {
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QByteArray before = bytesOf(env.databaseFile());
        const QString error = failureOf([&] { TestEnvironment::wait(service.restoreBackup(chosen)); });
        QVERIFY2(error.startsWith("Failed to restore backup: "), qPrintable(error));
        if (!reason.isEmpty())
            QCOMPARE(error, "Failed to restore backup: " + reason);
        QCOMPARE(bytesOf(env.databaseFile()), before);
        QCOMPARE(env.count("users"), 3); // the connection works on the old data
    }

    // A copy that fails part-way (a full disk) leaves the current database in place.
    void failedCopyPutsTheFormerFileBack()
    {
        TestEnvironment env;
        env.seed();
        BackupService plain(env.db(), env.context().folders());
        const QString backup = TestEnvironment::wait(plain.createBackup());
        env.exec("INSERT INTO drug_categories (name) VALUES ('Only here')");
        const QByteArray before = bytesOf(env.databaseFile());
        BackupService failing(env.db(), env.context().folders(), [&](const QString& from, const QString& to) {
            if (from == backup)
                throw DatabaseError("No space left on device");
            BackupService::defaultCopy(from, to);
        });
        QCOMPARE(failureOf([&] { TestEnvironment::wait(failing.restoreBackup(backup)); }),
                 QStringLiteral("Failed to restore backup: No space left on device"));
        QCOMPARE(bytesOf(env.databaseFile()), before);
        QVERIFY(!QFile::exists(env.databaseFile() + ".temp_backup"));
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM drug_categories WHERE name = 'Only here'").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(BackupServiceTest)
#include "backup_service_test.moc"
