// Accounts, credentials and the settings rows.
#include "services/startup.h"
#include "support/test_environment.h"
#include "util/clock.h"

#include <QDir>
#include <QFile>
#include <QTest>

class CoreOperationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hashPasswordIsPlainSha256Hex_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("hash");
        QTest::newRow("abc") << "abc"
                             << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
        QTest::newRow("empty") << ""
                               << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        QTest::newRow("utf-8") << "é"
                               << "4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c";
    }
    void hashPasswordIsPlainSha256Hex()
    {
        QFETCH(QString, password);
        QFETCH(QString, hash);
        const QString actual = AppDatabase::hashPassword(password);
        QCOMPARE(actual.size(), 64);
        QCOMPARE(actual, actual.toLower());
        QCOMPARE(actual, hash);
        QVERIFY(AppDatabase::hashPassword(password + ' ') != actual);
    }

    void authenticateUserIsExact_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        const QString right = InitialPasswords::defaults().admin;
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
        QCOMPARE(env.scalar("SELECT last_login IS NOT NULL FROM users WHERE username = 'admin'").toBool(),
                 accepted);
    }

    void authenticateReturnsThePreviousLastLogin()
    {
        TestEnvironment env;
        env.seed();
        const QString password = InitialPasswords::defaults().admin;
        const QDateTime first(QDate(2025, 1, 1), QTime(8, 0));
        Clock::setFixed(first);
        const auto firstLogin = TestEnvironment::wait(env.db().authenticateUser("admin", password));
        QVERIFY(!firstLogin->lastLogin.has_value());
        QCOMPARE(env.scalar("SELECT last_login FROM users WHERE username = 'admin'").toLongLong(),
                 first.toSecsSinceEpoch());
        Clock::setFixed(first.addDays(1));
        const auto second = TestEnvironment::wait(env.db().authenticateUser("admin", password));
        QCOMPARE(second->lastLogin, std::optional(first));
        Clock::setFixed(std::nullopt);
    }

    void deactivatedAccountIsRefusedAndUntouched()
    {
        TestEnvironment env;
        env.seed();
        env.exec("UPDATE users SET is_active = 0 WHERE username = 'admin'");
        QVERIFY(
            !TestEnvironment::wait(env.db().authenticateUser("admin", InitialPasswords::defaults().admin)));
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
        QCOMPARE(user.id, 1);
        QVERIFY(user.isActive);
        QVERIFY(!user.lastLogin);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, TestEnvironment::wait(env.db().createUser(UsersCompanion{
                                                    .username = QStringLiteral("sam"),
                                                    .password = AppDatabase::hashPassword("pw"),
                                                    .fullName = QStringLiteral("Sam Two"),
                                                    .email = QStringLiteral("sam@x.ug"),
                                                    .phone = QStringLiteral("0700000000"),
                                                    .role = QStringLiteral("Cashier")})));
        QCOMPARE(env.count("users"), 1);
    }

    void logActivityNeedsItsRequiredFields()
    {
        TestEnvironment env;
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
        QCOMPARE(failureOf([&] { connection.scalar(QStringLiteral("SELECT 1")); }),
                 QStringLiteral("SQL must not run on the user-interface thread"));
        QCOMPARE(failureOf([&] { connection.execute(QStringLiteral("CREATE TABLE t (x)")); }),
                 QStringLiteral("SQL must not run on the user-interface thread"));
        QVERIFY(!connection.isOpen());
        QVERIFY(!QFile::exists(file));
        QCOMPARE(env.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(CoreOperationsTest)
#include "core_operations_test.moc"
