// Accounts, credentials and the settings rows.
#include "services/startup.h"
#include "support/test_environment.h"
#include "support/worker_gate.h"
#include "util/clock.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Runs the account, activity log and settings operations against a fresh database for each case,
// mostly by waiting for the returned future and then reading the table directly. Some cases fix
// the clock, which is shared by the whole process, and clear it again when they are done with it.
class CoreOperationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each refused row differs from the accepted one in a single point, so a comparison that
    // ignores case or trims blanks fails on exactly the row that names it.
    void authenticateUserIsExact_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        const QString right = TestEnvironment::initialPasswords().admin;
        QTest::newRow("right") << "admin" << right << true;
        QTest::newRow("wrong case") << "Admin" << right << false;
        QTest::newRow("trailing blank in name") << "admin " << right << false;
        QTest::newRow("trailing blank in password") << "admin" << right + ' ' << false;
        QTest::newRow("unknown") << "nobody" << right << false;
    }
    void authenticateUserIsExact()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        TestEnvironment env;
        env.seed();
        QCOMPARE(TestEnvironment::wait(env.db().authenticateUser(username, password)).has_value(), accepted);
        // The seeded admin has never signed in, so the column is NULL beforehand. It must be
        // filled after an accepted attempt and still be NULL after a refused one, whichever name
        // was tried.
        QCOMPARE(env.scalar("SELECT last_login IS NOT NULL FROM users WHERE username = 'admin'").toBool(),
                 accepted);
    }

    void authenticateReturnsThePreviousLastLogin()
    {
        TestEnvironment env;
        env.seed();
        const QString password = TestEnvironment::initialPasswords().admin;
        // A time in whole seconds, because the column stores seconds since the epoch and the value
        // is compared for equality after being read back.
        const QDateTime first(QDate(2025, 1, 1), QTime(8, 0));
        Clock::setFixed(first);
        const auto firstLogin = TestEnvironment::wait(env.db().authenticateUser("admin", password));
        // The returned user carries the value from before this sign-in, while the row already
        // holds the new one. The caller can thus show when the account was last used.
        QVERIFY(!firstLogin->lastLogin.has_value());
        QCOMPARE(env.scalar("SELECT last_login FROM users WHERE username = 'admin'").toLongLong(),
                 first.toSecsSinceEpoch());
        // A day later the second sign-in must report the first one's time, not its own.
        Clock::setFixed(first.addDays(1));
        const auto second = TestEnvironment::wait(env.db().authenticateUser("admin", password));
        QCOMPARE(second->lastLogin, std::optional(first));
        Clock::setFixed(std::nullopt);
    }

    void deactivatedAccountIsRefusedAndUntouched()
    {
        TestEnvironment env;
        env.seed();
        // The password is right, so the inactive flag is the only reason left for the refusal.
        env.exec("UPDATE users SET is_active = 0 WHERE username = 'admin'");
        QVERIFY(!TestEnvironment::wait(
            env.db().authenticateUser("admin", TestEnvironment::initialPasswords().admin)));
        QVERIFY(env.scalar("SELECT last_login FROM users WHERE username = 'admin'").isNull());
        QVERIFY(TestEnvironment::wait(env.db().getUserByUsername("admin")).has_value()); // still found
    }

    void createUserReturnsTheStoredRow()
    {
        TestEnvironment env;
        const User user = TestEnvironment::wait(
            env.db().createUser(UsersCompanion{.username = QStringLiteral("sam"),
                                               .password = AppDatabase::hashPassword("pw"),
                                               .fullName = QStringLiteral("Sam"),
                                               .email = QStringLiteral("sam@x.ug"),
                                               .phone = QStringLiteral("0700000000"),
                                               .role = QStringLiteral("Cashier")}));
        // The database is not seeded here, so the first user gets id 1. The active flag and the
        // empty last login were not passed in: they come from the column defaults.
        QCOMPARE(user.id, 1);
        QVERIFY(user.isActive);
        QVERIFY(!user.lastLogin);
        // Only the full name differs from the first user. The username is the column declared
        // unique, so the insert fails as a database error and the count below stays at one.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, TestEnvironment::wait(env.db().createUser(UsersCompanion{
                                                    .username = QStringLiteral("sam"),
                                                    .password = AppDatabase::hashPassword("pw"),
                                                    .fullName = QStringLiteral("Sam Two"),
                                                    .email = QStringLiteral("sam@x.ug"),
                                                    .phone = QStringLiteral("0700000000"),
                                                    .role = QStringLiteral("Cashier")})));
        QCOMPARE(env.count("users"), 1);
    }

    // A locked screen holds every write at the moment it would run, also one asked for before the
    // lock; the session's own work (a sign-in, its activity row) still passes.
    void heldWritesAreRefusedWhenTheyRun()
    {
        TestEnvironment env;
        env.seed();
        const ActivityLogsCompanion row{
            .userId = 1, .action = QStringLiteral("Test"), .module = QStringLiteral("Test")};
        QFuture<qint64> asked;
        QFuture<qint64> inTransaction;
        {
            // Both writes are asked for while the gate stands, and the hold is set before the
            // scope ends. They are therefore older than the hold but run under it, once as a plain
            // call and once inside a transaction.
            WorkerGate gate(env.db());
            asked = env.db().logActivity(row);
            inTransaction = env.db().transaction([row](Connection& c) { return Ops::logActivity(c, row); });
            env.db().setWritesHeld(true);
        }
        QCOMPARE(failureOf([&] { TestEnvironment::wait(asked); }),
                 QStringLiteral("The screen is locked: nothing was stored"));
        QCOMPARE(failureOf([&] { TestEnvironment::wait(inTransaction); }),
                 QStringLiteral("The screen is locked: nothing was stored"));
        QCOMPARE(env.count("activity_logs"), 0);
        QVERIFY(
            TestEnvironment::wait(env.db().signIn("admin", TestEnvironment::initialPasswords().admin)).user);
        // The count goes from 0 to 1 across the sign-in and this call, so the sign-in itself adds
        // no activity row.
        TestEnvironment::wait(env.db().logSessionActivity(row));
        QCOMPARE(env.count("activity_logs"), 1);

        // Held while a transaction runs: nothing of it is committed.
        env.db().setWritesHeld(false);
        // The insert has already succeeded when the hold is set from inside the same transaction,
        // so the refusal has to come at its end. The lambda refers to env, which outlives it
        // because the future is waited for below.
        QFuture<void> longer = env.db().transaction([&env, row](Connection& c) {
            Ops::logActivity(c, row);
            env.db().setWritesHeld(true); // the screen locks meanwhile
        });
        QCOMPARE(failureOf([&] { TestEnvironment::wait(longer); }),
                 QStringLiteral("The screen is locked: nothing was stored"));
        env.db().setWritesHeld(false);
        // Still the one row from before: the insert of the refused transaction was rolled back.
        // The next write shows that releasing the hold lets writes through again.
        QCOMPARE(env.count("activity_logs"), 1);
        TestEnvironment::wait(env.db().logActivity(row));
        QCOMPARE(env.count("activity_logs"), 2);
    }

    void logActivityNeedsItsRequiredFields()
    {
        TestEnvironment env;
        // No user exists in this unseeded database, yet the row naming user 1 is stored. The
        // optional address is left out and becomes NULL, whereas leaving out the module below is a
        // validation error.
        const qint64 id = TestEnvironment::wait(env.db().logActivity(
            {.userId = 1, .action = QStringLiteral("Login"), .module = QStringLiteral("Authentication")}));
        QCOMPARE(id, 1);
        QVERIFY(env.scalar("SELECT ip_address FROM activity_logs").isNull());
        QVERIFY_THROWS_EXCEPTION(ValidationError, TestEnvironment::wait(env.db().logActivity(
                                                      {.userId = 1, .action = QStringLiteral("X")})));
    }

    void setSettingInsertsThenUpdatesInPlace()
    {
        TestEnvironment env;
        Clock::setFixed(QDateTime(QDate(2025, 2, 1), QTime(9, 0)));
        TestEnvironment::wait(env.db().setSetting("k", "1", "int"));
        const auto first = TestEnvironment::wait(env.db().getSetting("k"));
        Clock::setFixed(QDateTime(QDate(2025, 2, 2), QTime(9, 0)));
        TestEnvironment::wait(env.db().setSetting("k", "two", "string"));
        const auto second = TestEnvironment::wait(env.db().getSetting("k"));
        Clock::setFixed(std::nullopt);
        QCOMPARE(env.count("settings"), 1);
        // An unchanged id shows that the row was updated, not deleted and inserted anew. The
        // value, the type and the time all change with it.
        QCOMPARE(second->id, first->id);
        QCOMPARE(second->value, QStringLiteral("two"));
        QCOMPARE(second->type, QStringLiteral("string"));
        QCOMPARE(first->updatedAt.daysTo(second->updatedAt), 1);
        QVERIFY(!TestEnvironment::wait(env.db().getSetting("missing")));
    }

    // The window never waits on the file: a statement asked for on the interface thread is refused
    // before the file is even opened, while the same statement on the worker runs.
    void sqlOnTheInterfaceThreadIsRefused()
    {
        TestEnvironment env;
        const QString file = QDir(env.root()).filePath(QStringLiteral("interface.db"));
        Connection connection([file] { return file; });
        // Test slots run on the program's main thread, which counts as the interface thread here.
        QCOMPARE(failureOf([&] { connection.scalar(QStringLiteral("SELECT 1")); }),
                 QStringLiteral("SQL must not run on the user-interface thread"));
        QCOMPARE(failureOf([&] { connection.execute(QStringLiteral("CREATE TABLE t (x)")); }),
                 QStringLiteral("SQL must not run on the user-interface thread"));
        QVERIFY(!connection.isOpen());
        // SQLite creates a missing file when it opens it for writing, so the absent file shows
        // that the refusal came first.
        QVERIFY(!QFile::exists(file));
        QCOMPARE(env.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(CoreOperationsTest)
#include "core_operations_test.moc"
