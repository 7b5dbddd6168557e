// The server's address: every form libpq reads is a server (never a file), and no text shown or
// logged carries its password.
#include "database/app_database.h"
#include "database/server_address.h"
#include "support/test_environment.h"

#include <QDir>
#include <QTest>

class ServerAddressTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyFormIsAServerAndShownWithoutItsPassword_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shown"); // empty: refused as unreadable
        QTest::addColumn<QString>("password");
        QTest::newRow("url") << "postgresql://till:s3cret@server:5432/pharmacy"
                             << "postgresql://till:***@server:5432/pharmacy"
                             << "s3cret";
        QTest::newRow("capital scheme") << "POSTGRESQL://till:s3cret@server/pharmacy"
                                        << "postgresql://till:***@server/pharmacy"
                                        << "s3cret";
        QTest::newRow("short scheme") << "Postgres://server/pharmacy?sslmode=verify-full"
                                      << "postgresql://server/pharmacy?sslmode=verify-full"
                                      << "";
        QTest::newRow("password in the query") << "postgresql://server/pharmacy?user=till&password=s3cret"
                                               << "postgresql://till:***@server/pharmacy"
                                               << "s3cret";
        QTest::newRow("percent-encoded @") << "postgresql://till:p%40ss@server/pharmacy"
                                           << "postgresql://till:***@server/pharmacy"
                                           << "p@ss";
        QTest::newRow("keywords") << "host=backoffice password=s3cret dbname=pharmacy user=till"
                                  << "postgresql://till:***@backoffice/pharmacy"
                                  << "s3cret";
        QTest::newRow("quoted keyword") << "host=backoffice password='s3 cret' dbname=pharmacy"
                                        << "postgresql://:***@backoffice/pharmacy"
                                        << "s3 cret";
        // libpq cannot read these; its own message would quote the password.
        QTest::newRow("bare percent") << "postgresql://till:50%off@server/pharmacy"
                                      << ""
                                      << "50%off";
        QTest::newRow("unknown keyword") << "host=server passwrd=s3cret dbname=pharmacy"
                                         << ""
                                         << "s3cret";
    }
    void everyFormIsAServerAndShownWithoutItsPassword()
    {
        QFETCH(QString, address);
        QFETCH(QString, shown);
        QFETCH(QString, password);
        QVERIFY(ServerAddress::isServerAddress(address));
        QString problem;
        const std::optional<ServerAddress> parsed = ServerAddress::parse(address, &problem);
        QCOMPARE(parsed.has_value(), !shown.isEmpty());
        QCOMPARE(ServerAddress::redact(address), shown.isEmpty() ? "(an unreadable server address)" : shown);
        if (!password.isEmpty()) {
            QVERIFY(!ServerAddress::redact(address).contains(password));
            QVERIFY2(!problem.contains(password), qPrintable(problem));
        }
        if (parsed && !password.isEmpty()) {
            QCOMPARE(QString::fromUtf8(parsed->value("password")), password);
            const QString echoed = "connection to server failed: password " + password + " or " +
                                   QString::fromUtf8(QUrl::toPercentEncoding(password)) + " refused";
            QVERIFY(!parsed->scrub(echoed).contains(password));
            // The keyword form carries everything, the password included, for the connection only.
            QCOMPARE(ServerAddress::parse(parsed->toKeywords())->settings(), parsed->settings());
        }
    }

    void aFileIsNoServer()
    {
        QVERIFY(!ServerAddress::isServerAddress(QStringLiteral("/home/till/Documents/quorvel_pharmacy.db")));
        QVERIFY(!ServerAddress::isServerAddress(QStringLiteral("/home/a=b/Documents/quorvel_pharmacy.db")));
        QVERIFY(!ServerAddress::parse(QStringLiteral("/home/till/Documents/quorvel_pharmacy.db")));
    }

    // An address given to the application is a server's, reached or not: never a file made in its
    // name (which would split the tills), and its password never in the error.
    void anUnreachableAddressMakesNoFileAndHidesItsPassword_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("keywords")
            << "host=127.0.0.1 port=1 password=s3cret dbname=pharmacy connect_timeout=2";
        QTest::newRow("capital scheme") << "POSTGRESQL://till:s3cret@127.0.0.1:1/pharmacy?connect_timeout=2";
        QTest::newRow("unreadable") << "postgresql://till:s3cret%@127.0.0.1:1/pharmacy";
    }
    void anUnreachableAddressMakesNoFileAndHidesItsPassword()
    {
        QFETCH(QString, address);
        QTemporaryDir here;
        const QString before = QDir::currentPath();
        QDir::setCurrent(here.path());
        QString error;
        {
            AppDatabase database(AppDatabase::openServer(address));
            error = failureOf(
                [&] { TestEnvironment::wait(database.run([](Connection& c) { c.ensureOpen(); })); });
        }
        QDir::setCurrent(before);
        QVERIFY(!error.isEmpty());
        QVERIFY2(!error.contains(QLatin1String("s3cret")), qPrintable(error));
        QCOMPARE(QDir(here.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(ServerAddressTest)
#include "server_address_test.moc"
