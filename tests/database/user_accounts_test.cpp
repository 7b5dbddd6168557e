// The account operations of the users screen: what they write, the activity rows they add, what
// they refuse, and the deactivation dates read from the activity log.
#include "database/user_accounts.h"
#include "services/auth_service.h"
#include "services/startup.h"
#include "support/test_environment.h"

#include <QTest>

namespace {

NewAccount account(const QString& username, const QString& password = QStringLiteral("secret1"),
                   const QString& role = QStringLiteral("Cashier"))
{
    return {.username = username,
            .passwordHash = AppDatabase::hashPassword(password),
            .fullName = QStringLiteral("Jane Doe"),
            .email = QStringLiteral("jane@example.com"),
            .phone = QStringLiteral("0700123456"),
            .role = role};
}

struct LoggedRow {
    qint64 userId;
    QString action;
    QString module;
    QString details;
};

LoggedRow lastActivity(TestEnvironment& env)
{
    return TestEnvironment::wait(env.db().run([](Connection& c) {
        LoggedRow row{};
        c.forEachRow(
            QStringLiteral("SELECT user_id, action, module, details, ip_address IS NULL FROM activity_logs "
                           "ORDER BY id DESC LIMIT 1"),
            {}, nullptr, [&](const Row& r) {
                row = {r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(),
                       r.value(3).toString()};
                if (!r.value(4).toBool())
                    row.details = QStringLiteral("<ip address written>");
            });
        return row;
    }));
}

} // namespace

class UserAccountsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    qint64 m_adminId = 0;

    UserAccounts accounts() { return UserAccounts(m_env->db()); }
    User userNamed(const QString& username)
    {
        return *TestEnvironment::wait(m_env->db().getUserByUsername(username));
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        m_adminId = userNamed(QStringLiteral("admin")).id;
    }
    void cleanup() { m_env.reset(); }

    void everyOperationWritesItsActivityRow()
    {
        const User created = *TestEnvironment::wait(accounts().addUser(m_adminId, account("jane")));
        QCOMPARE(created.lastLogin, std::nullopt);
        QVERIFY(created.isActive);
        QVERIFY(PasswordHash::matches(created.password, "secret1"));
        auto expect = [&](const QString& action, const QString& details) {
            const LoggedRow row = lastActivity(*m_env);
            QCOMPARE(row.userId, m_adminId);
            QCOMPARE(row.action, action);
            QCOMPARE(row.module, QStringLiteral("Users"));
            QCOMPARE(row.details, details);
        };
        expect("Create User", "Created user: jane with role: Cashier");

        TestEnvironment::wait(accounts().updateUser(
            m_adminId, created, {"Jane Roe", "roe@example.org", "0700999999", "Stock Manager"}));
        expect("Update User", "Updated user: jane");
        User updated = userNamed("jane");
        QCOMPARE(updated.fullName, QStringLiteral("Jane Roe"));
        QCOMPARE(updated.role, QStringLiteral("Stock Manager"));
        QCOMPARE(updated.password, created.password); // untouched by an edit

        TestEnvironment::wait(
            accounts().resetPassword(m_adminId, created, AppDatabase::hashPassword("another1")));
        expect("Reset Password", "Reset password for user: jane");
        QVERIFY(PasswordHash::matches(userNamed("jane").password, "another1"));

        TestEnvironment::wait(accounts().deactivateUser(m_adminId, created));
        expect("Deactivate User", "Deactivated user: jane");
        QVERIFY(!userNamed("jane").isActive);

        TestEnvironment::wait(accounts().activateUser(m_adminId, created));
        expect("Activate User", "Reactivated user: jane");
        updated = userNamed("jane");
        QVERIFY(updated.isActive);
        QCOMPARE(updated.fullName, QStringLiteral("Jane Roe")); // deactivation keeps the data
        QCOMPARE(m_env->scalar("SELECT COUNT(*) FROM activity_logs WHERE module = 'Users'").toInt(), 5);
    }

    void usernamesCompareExactly_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("created");
        QTest::newRow("existing") << "admin" << false;
        QTest::newRow("other case") << "Admin" << true;
        QTest::newRow("trailing blank") << "admin " << true;
    }
    void usernamesCompareExactly()
    {
        QFETCH(QString, username);
        QFETCH(bool, created);
        const qint64 users = m_env->count("users");
        const qint64 rows = m_env->count("activity_logs");
        const auto result = TestEnvironment::wait(accounts().addUser(m_adminId, account(username)));
        QCOMPARE(result.has_value(), created);
        QCOMPARE(m_env->count("users"), users + (created ? 1 : 0));
        QCOMPARE(m_env->count("activity_logs"), rows + (created ? 1 : 0));
    }

    void aTakenInactiveUsernameIsRefusedToo()
    {
        m_env->exec("UPDATE users SET is_active = 0 WHERE username = 'cashier'");
        QVERIFY(!TestEnvironment::wait(accounts().addUser(m_adminId, account("cashier"))).has_value());
    }

    void columnLimitsRefuseAndWriteNothing_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("phone");
        QTest::newRow("short phone") << "jane"
                                     << "Jane Doe"
                                     << "070012";
        QTest::newRow("one-letter name") << "jane"
                                         << "J"
                                         << "0700123456";
        QTest::newRow("long username") << QString(51, 'j') << "Jane Doe"
                                       << "0700123456";
    }
    void columnLimitsRefuseAndWriteNothing()
    {
        QFETCH(QString, username);
        QFETCH(QString, fullName);
        QFETCH(QString, phone);
        NewAccount a = account(username);
        a.fullName = fullName;
        a.phone = phone;
        const qint64 users = m_env->count("users");
        const qint64 rows = m_env->count("activity_logs");
        QVERIFY_THROWS_EXCEPTION(ValidationError, TestEnvironment::wait(accounts().addUser(m_adminId, a)));
        QCOMPARE(m_env->count("users"), users);
        QCOMPARE(m_env->count("activity_logs"), rows);

        // The same limits hold for an edit (which cannot change the username), and the row stays as it was.
        if (username.size() > 50)
            return;
        const User cashier = userNamed("cashier");
        QVERIFY_THROWS_EXCEPTION(ValidationError,
                                 TestEnvironment::wait(accounts().updateUser(
                                     m_adminId, cashier, {fullName, "cash@example.com", phone, "Cashier"})));
        QCOMPARE(userNamed("cashier"), cashier);
        QCOMPARE(m_env->count("activity_logs"), rows);
    }

    void aVanishedAccountIsReportedNotLogged()
    {
        User ghost = userNamed("cashier");
        ghost.id = 9999;
        const qint64 rows = m_env->count("activity_logs");
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 TestEnvironment::wait(accounts().deactivateUser(m_adminId, ghost)));
        QCOMPARE(m_env->count("activity_logs"), rows);
    }

    void deactivatedAccountSignsInOnlyAfterReactivation()
    {
        const QString password = TestEnvironment::initialPasswords().cashier;
        const User cashier = userNamed("cashier");
        TestEnvironment::wait(accounts().deactivateUser(m_adminId, cashier));
        QVERIFY(!TestEnvironment::wait(m_env->auth().login("cashier", password)));
        TestEnvironment::wait(accounts().activateUser(m_adminId, cashier));
        QVERIFY(TestEnvironment::wait(m_env->auth().login("cashier", password)));
        QCOMPARE(m_env->auth().currentUser()->username, QStringLiteral("cashier"));
    }

    void deactivationDatesTakeTheNewestRowOfEachAccount()
    {
        const QDateTime first(QDate(2025, 3, 1), QTime(9, 0));
        const QDateTime newest(QDate(2025, 4, 2), QTime(10, 30));
        auto log = [&](const QString& action, const QString& module, const QString& details,
                       const QDateTime& at) {
            m_env->exec("INSERT INTO activity_logs (user_id, action, module, details, timestamp) VALUES (?, "
                        "?, ?, ?, ?)",
                        {m_adminId, action, module, details, at.toSecsSinceEpoch()});
        };
        log("Deactivate User", "Users", "Deactivated user: cashier", newest);
        log("Deactivate User", "Users", "Deactivated user: cashier", first); // older, written later
        log("Deactivate User", "Users", "Deactivated user: stockmanager", first);
        // Rows that only look alike do not count.
        log("Activate User", "Users", "Deactivated user: admin", newest);
        log("Deactivate User", "Settings", "Deactivated user: admin", newest);
        log("Deactivate User", "Users", "deactivated user: admin", newest);

        const QList<DeactivationDate> dates =
            TestEnvironment::wait(m_env->db().run([](Connection& c) { return Ops::deactivationDates(c); }));
        QCOMPARE(dates.size(), 2);
        QCOMPARE(dates[0].username, QStringLiteral("cashier"));
        QCOMPARE(dates[0].deactivatedAt, newest);
        QCOMPARE(dates[1].username, QStringLiteral("stockmanager"));
        QCOMPARE(dates[1].deactivatedAt, first);
    }

    void deactivationDatesFollowTheActivityLog()
    {
        QList<QList<DeactivationDate>> deliveries;
        QObject context;
        accounts().watchDeactivationDates().listen(
            &context, [&](const QList<DeactivationDate>& d) { deliveries << d; });
        QTRY_VERIFY(deliveries.size() == 1);
        QVERIFY(deliveries[0].isEmpty());
        TestEnvironment::wait(accounts().deactivateUser(m_adminId, userNamed("cashier")));
        QTRY_VERIFY(deliveries.size() == 2);
        QCOMPARE(deliveries[1].size(), 1);
        QCOMPARE(deliveries[1][0].username, QStringLiteral("cashier"));
    }
};

QTEST_GUILESS_MAIN(UserAccountsTest)
#include "user_accounts_test.moc"
