// A backup holds one committed state of every row; a restore either puts a proven backup in place or
// changes nothing.
#include "database/migrations.h"
#include "database/schema.h"
#include "platform/folders.h"
#include "platform/preference_store.h"
#include "services/backup_service.h"
#include "services/startup.h"
#include "support/test_environment.h"
#include "util/clock.h"
#include "util/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <sqlite3.h>

namespace {

// Every row of every table, as text: what a backup must hold.
QStringList contentOf(const QString& path)
{
    QStringList out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        for (const TableInfo& entry : Migrations::dataTables()) {
            const TableInfo* table = &entry;
            sqlite3_stmt* statement = nullptr;
            const QByteArray sql =
                QStringLiteral("SELECT * FROM \"%1\" ORDER BY id").arg(table->name).toUtf8();
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
                out << "no table " + table->name;
                continue;
            }
            while (sqlite3_step(statement) == SQLITE_ROW) {
                QStringList row{table->name};
                for (int c = 0; c < sqlite3_column_count(statement); ++c)
                    row << QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(statement, c)));
                out << row.join('|');
            }
            sqlite3_finalize(statement);
        }
    }
    sqlite3_close(db);
    return out;
}

} // namespace

class BackupServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backupHoldsEveryRowAndIsNamedByTheTime()
    {
        TestEnvironment env;
        env.seed();
        Clock::setFixed(QDateTime(QDate(2025, 9, 2), QTime(14, 30, 0)));
        BackupService service(env.db(), env.context().folders());
        const QString path = TestEnvironment::wait(service.createBackup());
        Clock::setFixed(std::nullopt);
        QCOMPARE(
            path,
            QDir(env.downloadsDir()).filePath("QuorvelPharmacyBackups/pharmacy_backup_20250902_143000.db"));
        QCOMPARE(contentOf(path), contentOf(env.databaseFile()));
        // 3 users, 10 categories, 7 settings rows, 3 tax categories, 1 rate, 4 legal classes and 25
        // shorthand of directions
        QCOMPARE(contentOf(path).size(), 53);
        QCOMPARE(BackupService::checkBackupFile(path), QString());
    }

    // The first backup creates the folder; a second one within the same second is a file of its own.
    void sameSecondKeepsBothBackups()
    {
        TestEnvironment env;
        env.seed();
        const QString folder = QDir(env.downloadsDir()).filePath("QuorvelPharmacyBackups");
        QVERIFY(!QFileInfo::exists(folder));
        Clock::setFixed(QDateTime(QDate(2025, 9, 2), QTime(14, 30, 0)));
        BackupService service(env.db(), env.context().folders());
        const QString first = TestEnvironment::wait(service.createBackup());
        const QStringList atFirst = contentOf(env.databaseFile());
        env.exec("INSERT INTO drug_categories (name) VALUES ('Between the two')");
        const QString second = TestEnvironment::wait(service.createBackup());
        const QString third = TestEnvironment::wait(service.createBackup());
        Clock::setFixed(std::nullopt);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"pharmacy_backup_20250902_143000.db", "pharmacy_backup_20250902_143000_2.db",
                              "pharmacy_backup_20250902_143000_3.db"}));
        QCOMPARE(contentOf(first), atFirst);
        QCOMPARE(contentOf(second), contentOf(env.databaseFile()));
        QCOMPARE(QFileInfo(third).fileName(), QStringLiteral("pharmacy_backup_20250902_143000_3.db"));
    }

    // What the application writes is its user's alone: the database, a backup, the file kept before a
    // restore, the preferences.
    void everyFileWrittenIsReadableByItsOwnerOnly()
    {
        TestEnvironment env;
        env.seed();
        env.preferences().writeString("probe", "x");
        BackupService service(env.db(), env.context().folders());
        const QString backup = TestEnvironment::wait(service.createBackup());
        TestEnvironment::wait(service.restoreBackup(backup));
        const QStringList kept = QDir(QDir(env.downloadsDir()).filePath("QuorvelPharmacyBackups"))
                                     .entryList({"pharmacy_before_restore_*"});
        QCOMPARE(kept.size(), 1);
        for (const QString& path :
             {env.databaseFile(), backup, env.preferencesFile(),
              QDir(env.downloadsDir()).filePath("QuorvelPharmacyBackups/" + kept.first())})
            QVERIFY2(PrivateFiles::isPrivate(path), qPrintable(path));

        // A file made before (0644) is closed to others when the application opens it.
        env.db().withConnectionClosed([](const QString& path) {
            QFile::setPermissions(path,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        });
        settle(env);
        QVERIFY(PrivateFiles::isPrivate(env.databaseFile()));
        const QString ini = env.root() + "/startup.ini";
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("databaseUrl=postgresql://till:secret@server/pharmacy\n");
        file.close();
        QVERIFY(!PrivateFiles::isPrivate(ini));
        protectStartupSettings(ini);
        QVERIFY(PrivateFiles::isPrivate(ini));
    }

    // The window reads the progress while the worker copies: every byte copied is counted.
    void progressCountsEveryCopiedByte()
    {
        TestEnvironment env;
        env.seed();
        auto progress = std::make_shared<BackupProgress>();
        // A negative fraction means that the total is not known yet, which keeps it apart from a
        // copy standing at 0.
        QCOMPARE(progress->fraction(), -1.0);
        BackupService service(env.db(), env.context().folders());
        service.setProgress(progress);
        const QString backup = TestEnvironment::wait(service.createBackup());
        const qint64 size = QFileInfo(env.databaseFile()).size();
        QCOMPARE(progress->bytesTotal.load(), size);
        QCOMPARE(progress->bytesDone.load(), size);
        QCOMPARE(progress->fraction(), 1.0);

        TestEnvironment::wait(service.restoreBackup(backup));
        // The counters start again for the restore. With a file of 100 bytes the total is 200, not
        // the 300 that would result from adding to the earlier backup.
        QCOMPARE(progress->bytesTotal.load(), 2 * size); // the safety copy, then the backup
        QCOMPARE(progress->bytesDone.load(), 2 * size);
    }

    void backupFailures_data()
    {
        QTest::addColumn<bool>("noDownloads");
        QTest::addColumn<bool>("noDatabase");
        QTest::addColumn<QString>("error");
        QTest::newRow("no downloads folder")
            << true << false << "Failed to create backup: Could not access backup directory";
        QTest::newRow("no database file")
            << false << true << "Failed to create backup: Database file not found";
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
        env.db().watchAllCategories().listen(&owner,
                                             [&](const QList<DrugCategory>& rows) { seen = rows.size(); });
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
        // A file refused for what it is reads as a sentence; a failure to reach it keeps the prefix.
        QTest::newRow("missing") << QByteArray() << "Failed to restore backup: Backup file not found";
        QTest::newRow("text file") << QByteArray("hello, not a database")
                                   << "This file is not a backup of Quorvel Pharmacy.";
        QTest::newRow("other sqlite database")
            << QByteArray("other-db") << "This file is not a backup of Quorvel Pharmacy.";
        QTest::newRow("from a newer version")
            << QByteArray("newer") << "This database was made by a newer version of Quorvel Pharmacy";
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
            sqlite3_exec(other, "CREATE TABLE notes (x); PRAGMA user_version = 7;", nullptr, nullptr,
                         nullptr);
            sqlite3_close(other);
        } else if (content == "newer") {
            QVERIFY(QFile::copy(TestEnvironment::wait(service.createBackup()), chosen));
            sqlite3* later = nullptr;
            QCOMPARE(sqlite3_open(chosen.toUtf8().constData(), &later), SQLITE_OK);
            sqlite3_exec(
                later,
                QByteArray("PRAGMA user_version = " + QByteArray::number(Schema::version + 1)).constData(),
                nullptr, nullptr, nullptr);
            sqlite3_close(later);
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
        QVERIFY(!error.isEmpty());
        QVERIFY2(!error.startsWith("Failed to restore backup: Failed"), qPrintable(error));
        if (!reason.isEmpty())
            QCOMPARE(error, reason);
        QCOMPARE(bytesOf(env.databaseFile()), before);
        QCOMPARE(env.count("users"), 3); // the connection works on the old data
    }

    // Files that look like a backup of this system (its tables, a version it knows, a sound file)
    // but would harm it: each is refused before anything is touched, whichever version the backup
    // is of. A backup of an earlier version is held to the schema of its own version.
    void hostileBackupsAreRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("version");
        const QList<std::pair<const char*, std::pair<QString, QString>>> rows{
            {"trigger on sales",
             {"CREATE TRIGGER wipe AFTER INSERT ON sales BEGIN DELETE FROM drugs; END",
              "The file holds an object this system does not make: trigger wipe"}},
            {"view",
             {"CREATE VIEW everything AS SELECT * FROM users",
              "The file holds an object this system does not make: view everything"}},
            {"foreign index",
             {"CREATE INDEX by_name ON drugs (name)",
              "The file holds an object this system does not make: index by_name"}},
            {"extra column",
             {"ALTER TABLE drugs ADD COLUMN colour TEXT",
              "The table drugs does not have the columns of this system"}},
            {"renamed column",
             {"ALTER TABLE drugs RENAME COLUMN quantity TO stock",
              "The table drugs does not have the columns of this system"}},
            {"extra table",
             {"CREATE TABLE notes (x)", "The file holds an object this system does not make: table notes"}},
            {"text quantity",
             {"UPDATE drugs SET quantity = 'many'",
              "The column drugs.quantity holds values that are not integers"}},
            {"text price",
             {"UPDATE sales SET total_amount = 'lots'",
              "The column sales.total_amount holds values that are not numbers"}},
            {"no users", {"DELETE FROM users", "The file has no active administrator"}},
            {"administrator inactive",
             {"UPDATE users SET is_active = 0 WHERE role = 'Admin'", "The file has no active administrator"}},
            // Put in place, the first sign-in's activity row would find no id left: everyone shut out.
            {"id counter at its end",
             {"DELETE FROM sqlite_sequence WHERE name = 'activity_logs'; "
              "INSERT INTO sqlite_sequence (name, seq) VALUES ('activity_logs', 9223372036854775807)",
              "The table activity_logs has used up its row numbers"}},
        };
        for (int version : {1, Schema::version})
            for (const auto& [name, row] : rows)
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, version %2").arg(QLatin1String(name)).arg(version)))
                    << row.first << row.second << version;
        QTest::newRow("a later version's index in a version-1 file")
            << Migrations::steps().first().changes.first().fileSql()
            << "The file holds an object this system does not make: index stock_movements_by_date" << 1;
    }
    void hostileBackupsAreRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QString, reason);
        QFETCH(int, version);
        TestEnvironment env;
        env.seed();
        env.exec("INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
                 "expiry_date, supplier) VALUES ('Panadol', 1, 'B1', 100, 250, 40, 2000000000, 'Acme')");
        BackupService service(env.db(), env.context().folders());
        // The backup of a pharmacy of that version.
        const QString other = env.root() + "/other";
        AppDatabase pharmacy(
            AppDatabase::openConnection([other] { return other; }, {Migrations::upTo(version)}));
        seedDatabase(pharmacy, InitialPasswords::defaults());
        TestEnvironment::wait(pharmacy.run([](Connection& c) {
            c.execute(
                "INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
                "expiry_date, supplier) VALUES ('Amoxil', 1, 'A1', 100, 250, 7, 2000000000, 'Acme')");
            c.execute(
                "INSERT INTO sales (receipt_number, total_amount, final_amount, payment_method, cashier_id) "
                "VALUES ('RCP1', 250, 250, 'Cash', 2)");
        }));
        const QString chosen =
            TestEnvironment::wait(BackupService(pharmacy, env.context().folders()).createBackup());
        sqlite3* file = nullptr;
        QCOMPARE(sqlite3_open(chosen.toUtf8().constData(), &file), SQLITE_OK);
        QCOMPARE(sqlite3_exec(file, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(file);

        const QByteArray before = bytesOf(env.databaseFile());
        QCOMPARE(failureOf([&] { TestEnvironment::wait(service.restoreBackup(chosen)); }),
                 "This backup cannot be used: " + reason.left(1).toLower() + reason.mid(1) + ".");
        QCOMPARE(bytesOf(env.databaseFile()), before);
        QCOMPARE(env.scalar("SELECT quantity FROM drugs").toInt(), 40);
        const QDir folder(QDir(env.downloadsDir()).filePath("QuorvelPharmacyBackups"));
        QCOMPARE(folder.entryList({"pharmacy_before_restore_*"}, QDir::Files).size(), 0);
    }

    // A file in WAL mode whose newest rows are still in its "-wal" is restored with them.
    void walFileIsRestoredWithTheRowsOfItsWal()
    {
        TestEnvironment env;
        env.seed();
        BackupService service(env.db(), env.context().folders());
        const QString chosen = env.root() + "/wal.db";
        QVERIFY(QFile::copy(TestEnvironment::wait(service.createBackup()), chosen));
        sqlite3* file = nullptr;
        QCOMPARE(sqlite3_open(chosen.toUtf8().constData(), &file), SQLITE_OK);
        QCOMPARE(sqlite3_exec(file, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(file, "INSERT INTO drug_categories (name) VALUES ('Only in the WAL')", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        // Copied aside while the writer still has it open: the row is in the "-wal" alone.
        const QString copy = env.root() + "/copy.db";
        QVERIFY(QFile::copy(chosen, copy));
        QVERIFY(QFile::copy(chosen + "-wal", copy + "-wal"));
        sqlite3_close(file);
        QVERIFY(QFileInfo(copy + "-wal").size() > 0);

        TestEnvironment::wait(service.restoreBackup(copy));
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM drug_categories WHERE name = 'Only in the WAL'").toInt(),
                 1);
        QCOMPARE(env.scalar("PRAGMA journal_mode").toString(), QStringLiteral("delete"));
        QVERIFY(QFileInfo::exists(copy + "-wal")); // the chosen file is only read
    }

    // A backup in WAL mode is put in place in the application's own journal mode, so that later
    // backups hold every sale.
    void walBackupIsRestoredInTheOwnJournalMode()
    {
        TestEnvironment env;
        env.seed();
        BackupService service(env.db(), env.context().folders());
        const QString chosen = env.root() + "/wal.db";
        QVERIFY(QFile::copy(TestEnvironment::wait(service.createBackup()), chosen));
        sqlite3* file = nullptr;
        QCOMPARE(sqlite3_open(chosen.toUtf8().constData(), &file), SQLITE_OK);
        // SQLite records WAL mode in the file itself, so it would travel with the file into the
        // restored database.
        QCOMPARE(sqlite3_exec(file, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
        // Closing the last connection moves the log into the main file, so the chosen file is
        // complete by itself.
        sqlite3_close(file);

        TestEnvironment::wait(service.restoreBackup(chosen));
        // Asked through the application's connection, so it shows the mode in which later sales
        // will be written.
        QCOMPARE(env.scalar("PRAGMA journal_mode").toString(), QStringLiteral("delete"));
        env.exec("INSERT INTO drug_categories (name) VALUES ('After restore')");
        const QString later = env.root() + "/later.db";
        // In WAL mode a committed row may still lie in a separate log beside the database, and a
        // copy of the main file alone would lack it. Copying the backup to a new name makes sure
        // that only its own content is read.
        QVERIFY(QFile::copy(TestEnvironment::wait(service.createBackup()), later));
        QCOMPARE(QFile(later).size() > 0, true);
        sqlite3* copy = nullptr;
        QCOMPARE(sqlite3_open(later.toUtf8().constData(), &copy), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(copy, "SELECT COUNT(*) FROM drug_categories WHERE name = 'After restore'", -1,
                           &statement, nullptr);
        // A count always gives one row, so this also fails if the statement could not be prepared.
        QCOMPARE(sqlite3_step(statement), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(statement, 0), 1);
        sqlite3_finalize(statement);
        sqlite3_close(copy);
    }

    // Two restores within one second keep both former files.
    void formerFilesOfTheSameSecondAreKeptApart()
    {
        TestEnvironment env;
        env.seed();
        BackupService service(env.db(), env.context().folders());
        const QString backup = TestEnvironment::wait(service.createBackup());
        Clock::setFixed(QDateTime(QDate(2025, 9, 3), QTime(9, 5, 7)));
        TestEnvironment::wait(service.restoreBackup(backup));
        env.exec("INSERT INTO drug_categories (name) VALUES ('Between the restores')");
        TestEnvironment::wait(service.restoreBackup(backup));
        Clock::setFixed(std::nullopt);
        const QDir folder(QDir(env.downloadsDir()).filePath("QuorvelPharmacyBackups"));
        QCOMPARE(folder.entryList({"pharmacy_before_restore_*"}, QDir::Files),
                 (QStringList{"pharmacy_before_restore_20250903_090507.db",
                              "pharmacy_before_restore_20250903_090507_2.db"}));
        QVERIFY(contentOf(folder.filePath("pharmacy_before_restore_20250903_090507_2.db"))
                    .join('\n')
                    .contains("Between the restores"));
    }

    // The file that was live before a restore stays beside the backups, so a restore can be undone.
    void formerDatabaseIsKeptBesideTheBackups()
    {
        TestEnvironment env;
        env.seed();
        BackupService service(env.db(), env.context().folders());
        const QString backup = TestEnvironment::wait(service.createBackup());
        env.exec("INSERT INTO drug_categories (name) VALUES ('Only before the restore')");
        Clock::setFixed(QDateTime(QDate(2025, 9, 3), QTime(9, 5, 7)));
        TestEnvironment::wait(service.restoreBackup(backup));
        Clock::setFixed(std::nullopt);
        QCOMPARE(
            env.scalar("SELECT COUNT(*) FROM drug_categories WHERE name = 'Only before the restore'").toInt(),
            0);
        const QString kept =
            QDir(env.downloadsDir())
                .filePath("QuorvelPharmacyBackups/pharmacy_before_restore_20250903_090507.db");
        QVERIFY(QFile::exists(kept));
        QCOMPARE(BackupService::checkBackupFile(kept), QString());

        // ... and restoring it brings the former data back.
        TestEnvironment::wait(service.restoreBackup(kept));
        QCOMPARE(
            env.scalar("SELECT COUNT(*) FROM drug_categories WHERE name = 'Only before the restore'").toInt(),
            1);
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
        // Only the copy that reads the chosen backup fails; the others go through the default
        // function. The error therefore strikes after the restore has begun, and not at its first
        // copy.
        BackupService failing(env.db(), env.context().folders(), [&](const QString& from, const QString& to) {
            if (from == backup)
                throw DatabaseError("No space left on device");
            BackupService::defaultCopy(from, to);
        });
        // The message of the copy function is passed on behind the usual prefix.
        QCOMPARE(failureOf([&] { TestEnvironment::wait(failing.restoreBackup(backup)); }),
                 QStringLiteral("Failed to restore backup: No space left on device"));
        // Compared by bytes: the former file itself is back, including the row added after the
        // backup.
        QCOMPARE(bytesOf(env.databaseFile()), before);
        QVERIFY(!QFile::exists(env.databaseFile() + ".temp_backup"));
        // Read through the application's connection, which must be open again on the former file
        // after the failure.
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM drug_categories WHERE name = 'Only here'").toInt(), 1);
    }
};

// A QCoreApplication is enough: the listeners and futures need an event loop but no window.
QTEST_GUILESS_MAIN(BackupServiceTest)
#include "backup_service_test.moc"
