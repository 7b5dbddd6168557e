// The role of one till, as scripts/till-role.sql grants it: the counter's work goes through (signing
// in, selling, voiding, a delivery, an account, a setting), while changing the activity log or any
// table's shape is refused by the server. Runs in the suite's server run only.
#include "database/app_database.h"
#include "database/operations_corrections.h"
#include "database/operations_sales.h"
#include "database/operations_stock.h"
#include "database/user_accounts.h"
#include "support/drug_fixtures.h"
#include "support/sale_fixtures.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QUrl>

class TillRoleTest : public QObject {
    Q_OBJECT
    QString m_role;

    // The script as psql would run it for this role and schema.
    static QString grants(const QString& role, const QString& schema)
    {
        QFile script(QStringLiteral(TILL_ROLE_SQL));
        if (!script.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", TILL_ROLE_SQL);
        QString sql = QString::fromUtf8(script.readAll());
        sql.replace(QLatin1String(":\"till\""), QLatin1Char('"') + role + QLatin1Char('"'));
        sql.replace(QLatin1String(":\"schema\""), QLatin1Char('"') + schema + QLatin1Char('"'));
        return sql;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!ServerSchema::wanted())
            QSKIP("runs in the server run (QUORVEL_TEST_SERVER=1)");
        m_role = QStringLiteral("till_%1").arg(QCoreApplication::applicationPid());
        ServerSchema::run(QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN").arg(m_role));
    }
    void cleanupTestCase()
    {
        if (!m_role.isEmpty())
            ServerSchema::run(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(m_role));
    }

    void aTillDoesItsWorkAndNoMore()
    {
        TestEnvironment env; // the owner: makes the tables
        env.seed();
        const Drug drug = DrugFixtures::addDrug(env, {.name = QStringLiteral("Amoxil"), .quantity = 50});
        const qint64 admin = SaleFixtures::userId(env, QStringLiteral("admin"));
        const qint64 cashier = SaleFixtures::userId(env, QStringLiteral("cashier"));
        ServerSchema::run(grants(m_role, env.scalar(QStringLiteral("SELECT current_schema()")).toString()));

        QUrl address(env.serverUrl());
        address.setUserName(m_role);
        AppDatabase till(AppDatabase::openServer(address.toString(QUrl::FullyEncoded)));

        using Outcome = SignInGuard::Check::Outcome;
        QCOMPARE(
            TestEnvironment::wait(till.signIn(QStringLiteral("cashier"), QStringLiteral("wrong"))).outcome,
            Outcome::Refused);
        QCOMPARE(TestEnvironment::wait(
                     till.signIn(QStringLiteral("cashier"), TestEnvironment::initialPasswords().cashier))
                     .outcome,
                 Outcome::Accepted);
        const Sale sale = TestEnvironment::wait(
            recordSale(till, SaleFixtures::draftOf(env, {.lines = {{.drugId = drug.id, .quantity = 2}},
                                                         .cashierId = cashier})));
        TestEnvironment::wait(till.transaction([&](Connection& c) {
            return Ops::voidSale(c, sale.id, QStringLiteral("Wrong drug"), admin,
                                 QDateTime::currentDateTime());
        }));
        TestEnvironment::wait(till.transaction([&](Connection& c) {
            return Ops::receiveDelivery(c, {QStringLiteral("INV-7"), {{.drugId = drug.id, .quantity = 5}}},
                                        admin);
        }));
        QVERIFY(TestEnvironment::wait(UserAccounts(till).addUser(
            admin, {QStringLiteral("nurse"), AppDatabase::hashPassword(QStringLiteral("Nurse-2027")),
                    QStringLiteral("Nurse"), QStringLiteral("nurse@example.com"),
                    QStringLiteral("0772000111"), QStringLiteral("Cashier")})));
        TestEnvironment::wait(till.setSetting(QStringLiteral("company_name"),
                                              QStringLiteral("Kampala Chemists"), QStringLiteral("string")));
        QCOMPARE(
            env.scalar(QStringLiteral("SELECT quantity FROM drugs WHERE id = ?"), {drug.id}).toLongLong(),
            55);

        // What the till may not do, each refused by the server whatever the application asks.
        const QStringList refused{
            QStringLiteral("UPDATE activity_logs SET details = 'nothing happened'"),
            QStringLiteral("DELETE FROM activity_logs"),
            QStringLiteral("TRUNCATE activity_logs"),
            QStringLiteral("DELETE FROM schema_migrations"),
            QStringLiteral("CREATE TABLE copied_users (username TEXT)"),
            QStringLiteral("ALTER TABLE users ADD COLUMN note TEXT"),
            QStringLiteral("DROP TABLE sales"),
        };
        for (const QString& statement : refused) {
            const QString failure = failureOf([&] {
                TestEnvironment::wait(till.run([statement](Connection& c) { c.execute(statement); }));
            });
            QVERIFY2(failure.contains(QLatin1String("permission denied")) ||
                         failure.contains(QLatin1String("must be owner")),
                     qPrintable(statement + QStringLiteral(": ") + failure));
        }
        QVERIFY(env.count(QStringLiteral("activity_logs")) > 0);
    }
};

QTEST_GUILESS_MAIN(TillRoleTest)
#include "till_role_test.moc"
