// Automatic backups: made when the saved frequency has passed since the last backup, into the
// chosen folder or the standard one, keeping only the newest automatic backups.
#include "platform/preference_store.h"
#include "services/auto_backup.h"
#include "services/backup_service.h"
#include "services/settings_service.h"
#include "support/test_environment.h"
#include "util/clock.h"
#include "util/console.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

// The ages in the table count back from this moment, and the expected file names carry it as
// 20250902_143000.
const QDateTime now(QDate(2025, 9, 2), QTime(14, 30, 0));

// Only the switch and the interval in days vary; the other settings are fixed because the call
// saves them all together.
void saveSystem(TestEnvironment& env, bool autoBackup, qint64 frequency)
{
    TestEnvironment::wait(SettingsService::saveSystemSettings(
        env.preferences(), QStringLiteral("UGX"), QStringLiteral("DD/MM/YYYY"), QStringLiteral("Light"), true,
        autoBackup, frequency));
}

// A folder that does not exist gives an empty list, so "no backup made" holds whether or not the
// folder was created.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Makes a small file that is no database, which is enough where only its name or presence counts.
// A failed QVERIFY here leaves this helper only, but still marks the test as failed.
void touch(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
}

} // namespace

// The clock stands still for every case, so due times and file names can be compared exactly.
class AutoBackupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Clock::setFixed(now); }
    // Runs after every case and data row, even when a check ended it early, so neither the fixed
    // time nor a console sink reaches the next one.
    void cleanup()
    {
        Clock::setFixed(std::nullopt);
        Console::setSink({});
    }

    void madeWhenTheFrequencyHasPassed_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<qint64>("frequency");
        QTest::addColumn<qint64>("lastAgoSeconds"); // -1: never
        QTest::addColumn<bool>("made");
        const qint64 day = 24 * 3600;
        QTest::newRow("off, never backed up") << false << qint64(7) << qint64(-1) << false;
        QTest::newRow("on, never backed up") << true << qint64(7) << qint64(-1) << true;
        // 7 days are 604800 seconds; this row is 604740 seconds old and must still wait. The next
        // row, at exactly 604800, is due.
        QTest::newRow("weekly, a minute short") << true << qint64(7) << 7 * day - 60 << false;
        QTest::newRow("weekly, a week ago") << true << qint64(7) << 7 * day << true;
        QTest::newRow("daily, 25 hours ago") << true << qint64(1) << qint64(25 * 3600) << true;
        QTest::newRow("monthly, 29 days ago") << true << qint64(30) << 29 * day << false;
        // A negative age puts the last backup three days in the future. Simply waiting for the
        // interval would put off the next backup for ten days, so such a stamp counts as due.
        QTest::newRow("last backup stamped far ahead (clock was wrong)")
            << true << qint64(7) << -3 * day << true;
    }
    void madeWhenTheFrequencyHasPassed()
    {
        QFETCH(bool, on);
        QFETCH(qint64, frequency);
        QFETCH(qint64, lastAgoSeconds);
        QFETCH(bool, made);
        TestEnvironment env;
        env.seed();
        saveSystem(env, on, frequency);
        // With -1 nothing is recorded, which is the state of a fresh installation. The future
        // stamp uses -259200 and so is not mistaken for it.
        if (lastAgoSeconds != -1)
            BackupService::recordLastBackup(env.preferences(), now.addSecs(-lastAgoSeconds));

        AutoBackup autoBackup(env.db(), env.context().folders(), env.preferences(), env.context().settings());
        // Asked before the run, since a successful run moves the last backup time and changes the
        // answer.
        QCOMPARE(autoBackup.isDue(), made);
        const QString path = TestEnvironment::wait(autoBackup.runIfDue());
        const QString folder = QDir(env.downloadsDir()).filePath("QuorvelPharmacyBackups");
        if (made) {
            QCOMPARE(path, QDir(folder).filePath("pharmacy_autobackup_20250902_143000.db"));
            QVERIFY(QFile::exists(path));
            // The time recorded is that of the fixed clock, so the next interval counts from this
            // run.
            QCOMPARE(BackupService::lastBackup(env.preferences()), now);
            QVERIFY(!autoBackup.isDue()); // the next one waits for the next interval
        } else {
            // An empty path tells the caller that nothing was due; it is not an error.
            QCOMPARE(path, QString());
            QVERIFY(filesIn(folder).isEmpty());
        }
        // Each automatic backup is logged as manual ones are; with nobody signed in the row names
        // the first active administrator.
        QCOMPARE(
            env.scalar("SELECT COALESCE(GROUP_CONCAT(u.username || '|' || a.action || '|' || a.details), '') "
                       "FROM activity_logs AS a JOIN users AS u ON u.id = a.user_id")
                .toString(),
            made ? "admin|Automatic Backup|Created automatic database backup at: " + path : QString());
    }

    void goesToTheChosenFolderAndKeepsTheNewest()
    {
        TestEnvironment env;
        env.seed();
        saveSystem(env, true, 1);
        // The space in the folder name checks that the path is passed on whole.
        const QString chosen = env.root() + "/USB drive/pharmacy";
        TestEnvironment::wait(SettingsService::saveBackupLocation(env.preferences(), chosen));
        QVERIFY(QDir().mkpath(chosen));
        // 31 older automatic backups and two manual ones.
        for (int day = 1; day <= 31; ++day)
            touch(QDir(chosen).filePath(
                QStringLiteral("pharmacy_autobackup_202508%1_080000.db").arg(day, 2, 10, QLatin1Char('0'))));
        // One manual backup and one unrelated file, which the clean-up must pass over.
        touch(QDir(chosen).filePath("pharmacy_backup_20250101_080000.db"));
        touch(QDir(chosen).filePath("notes.txt"));

        AutoBackup autoBackup(env.db(), env.context().folders(), env.preferences(), env.context().settings());
        QSignalSpy made(&autoBackup, &AutoBackup::backupMade);
        const QString path = TestEnvironment::wait(autoBackup.runIfDue());
        QCOMPARE(path, QDir(chosen).filePath("pharmacy_autobackup_20250902_143000.db"));
        QCOMPARE(made.size(), 1);

        // The stamps have a fixed width, so order by name is also order by time.
        const QStringList automatic =
            QDir(chosen).entryList({"pharmacy_autobackup_*.db"}, QDir::Files, QDir::Name);
        // 31 old files and the new one make 32. With 1 and 2 August removed, 29 from August and
        // the new one remain, which is 30.
        QCOMPARE(automatic.size(), AutoBackup::keepCount);
        QCOMPARE(automatic.first(),
                 QStringLiteral("pharmacy_autobackup_20250803_080000.db")); // the two oldest went
        QCOMPARE(automatic.last(), QStringLiteral("pharmacy_autobackup_20250902_143000.db"));
        // Its stamp is older than every automatic backup here, so removal by age alone would have
        // taken it.
        QVERIFY(QFile::exists(QDir(chosen).filePath("pharmacy_backup_20250101_080000.db")));
        QVERIFY(QFile::exists(QDir(chosen).filePath("notes.txt")));
        // With a folder chosen, the standard one is not even created.
        QVERIFY(!QDir(env.downloadsDir()).exists("QuorvelPharmacyBackups"));
    }

    // A folder that cannot be created fails loudly and leaves the time of the last backup alone,
    // so the next check tries again.
    void failureIsReportedAndRetried()
    {
        TestEnvironment env;
        env.seed();
        saveSystem(env, true, 7);
        const QString blocked = env.root() + "/blocked";
        // A plain file with this name makes it impossible to create the folder "backups" below it.
        touch(blocked); // a file where the folder should be
        TestEnvironment::wait(SettingsService::saveBackupLocation(env.preferences(), blocked + "/backups"));
        QStringList console;
        Console::setSink([&](const QString& line) { console << line; });

        AutoBackup autoBackup(env.db(), env.context().folders(), env.preferences(), env.context().settings());
        QSignalSpy failed(&autoBackup, &AutoBackup::backupFailed);
        // The failure comes out three ways: as an exception from the future, as a signal and as a
        // console line.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, TestEnvironment::wait(autoBackup.runIfDue()));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(console.size(), 1);
        // The console line is the text of the signal with "Automatic backup failed: " in front.
        QVERIFY2(console.first().startsWith("Automatic backup failed: Failed to create backup: "),
                 qPrintable(console.first()));
        QCOMPARE(BackupService::lastBackup(env.preferences()), std::nullopt);
        QVERIFY(autoBackup.isDue());
        // The failure is kept for the window until a backup succeeds.
        QCOMPARE(BackupService::backupFailure(env.preferences()),
                 std::optional(failed.first().first().toString()));
        QVERIFY(failed.first().first().toString().startsWith("Failed to create backup: "));
        QCOMPARE(env.count("activity_logs"), 0);

        // Once the obstacle is gone the same object succeeds on its next call; a failure needs no
        // reset.
        QVERIFY(QFile::remove(blocked));
        QVERIFY(!TestEnvironment::wait(autoBackup.runIfDue()).isEmpty());
        QCOMPARE(BackupService::backupFailure(env.preferences()), std::nullopt);
        // Only the successful run is logged; the failed one left the count at 0.
        QCOMPARE(env.count("activity_logs"), 1);
    }

    // Only one automatic backup runs at a time, however often the check fires.
    void aRunningBackupIsNotStartedTwice()
    {
        TestEnvironment env;
        env.seed();
        saveSystem(env, true, 7);
        AutoBackup autoBackup(env.db(), env.context().folders(), env.preferences(), env.context().settings());
        // Held without waiting, so the second call arrives before the first result has been
        // collected.
        QFuture<QString> first = autoBackup.runIfDue();
        // The second call does not join the first but gives an empty path at once. The clock is
        // fixed, so two runs would share one file name, and this result tells them apart better
        // than the file count below.
        QCOMPARE(TestEnvironment::wait(autoBackup.runIfDue()), QString());
        QVERIFY(!TestEnvironment::wait(first).isEmpty());
        QCOMPARE(filesIn(QDir(env.downloadsDir()).filePath("QuorvelPharmacyBackups")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(AutoBackupTest)
#include "auto_backup_test.moc"
