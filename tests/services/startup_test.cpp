// Seeding at every start: what a first start creates and what later starts repair or leave alone.
#include "database/company_defaults.h"
#include "database/seeding.h"
#include "services/startup.h"
#include "support/test_environment.h"
#include "util/clock.h"
#include "util/console.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Captures the console lines of one scope.
class ConsoleCapture {
public:
    // The sink keeps a pointer to this object, so the capture must stay where it was built for as
    // long as the sink is set.
    ConsoleCapture()
    {
        Console::setSink([this](const QString& line) { lines << line; });
    }
    // The sink is replaced in the destructor body, which runs before the members are destroyed, so
    // no later console line can reach a dead list.
    ~ConsoleCapture() { Console::setSink({}); }
    QStringList lines;
};

// Returns the first column of each row as text, in the order the query gives. Callers join several
// fields with || to fit one column and add ORDER BY where they compare whole lists.
QStringList column(TestEnvironment& env, const QString& sql)
{
    // The SQL text is captured by value, so the job holds its own copy however it is scheduled.
    // The list is built inside the job and handed out as its result.
    return TestEnvironment::wait(env.db().run([sql](Connection& c) {
        QStringList out;
        c.forEachRow(sql, {}, nullptr, [&](const Row& r) { out << r.value(0).toString(); });
        return out;
    }));
}

} // namespace

// Each call to env.seed() plays one program start. Tests of later starts seed once, alter rows
// with plain SQL, then seed the same environment again and check what was repaired, overwritten or
// left alone. Console lines are part of the expected result, so the capture is created just before
// the start under test.
class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartSeedsEverything()
    {
        TestEnvironment env;
        ConsoleCapture console;
        // Creating the environment must not create the database; the file appears only with the
        // first seeding.
        QVERIFY(!QFile::exists(env.databaseFile()));
        env.seed();
        QVERIFY(QFile::exists(env.databaseFile()));
        const InitialPasswords p = TestEnvironment::initialPasswords();
        QCOMPARE(
            column(env,
                   "SELECT id || ':' || username || ':' || role || ':' || is_active FROM users ORDER BY id"),
            (QStringList{"1:admin:Admin:1", "2:cashier:Cashier:1", "3:stockmanager:Stock Manager:1"}));
        const QStringList hashes = column(env, "SELECT password FROM users ORDER BY id");
        QCOMPARE(hashes.size(), 3);
        // The column holds hashes, so the passwords are checked through matches instead of by
        // comparing text.
        QVERIFY(PasswordHash::matches(hashes[0], p.admin));
        QVERIFY(PasswordHash::matches(hashes[1], p.cashier));
        QVERIFY(PasswordHash::matches(hashes[2], p.stockManager));
        QCOMPARE(column(env, "SELECT full_name || '|' || phone FROM users ORDER BY id"),
                 (QStringList{"System Administrator|+256700000000", "Kelmo Cashier|+233240000002",
                              "Ravia Stock Manager|+233240000003"}));
        // The count reaches 3 only if all three accounts meet both conditions. A NULL email would
        // make the length test NULL and drop its row.
        QVERIFY(
            env.scalar(
                   "SELECT COUNT(*) FROM users WHERE last_login IS NULL AND length(email) BETWEEN 5 AND 100")
                .toInt() == 3);
        QStringList categories;
        // Ids start at 1 while the list index starts at 0. The second arg fills both %2 places, so
        // the name appears as the name and again at the head of the description.
        for (int i = 0; i < Seeding::defaultCategoryNames().size(); ++i)
            categories
                << QStringLiteral("%1:%2:%2 medicines").arg(i + 1).arg(Seeding::defaultCategoryNames()[i]);
        QCOMPARE(
            column(env, "SELECT id || ':' || name || ':' || description FROM drug_categories ORDER BY id"),
            categories);
        QCOMPARE(column(env, "SELECT key || '=' || value || ':' || type FROM settings ORDER BY id"),
                 (QStringList{"currency=UGX:string", "lowStockThreshold=10:int", "expiryWarningDays=30:int",
                              "companyName=Quorvel Pharmacy Ltd:string",
                              "companyAddress=Kampala, Uganda:string", "companyPhone=+256 XXX XXX XXX:string",
                              "companyEmail=" + CompanyDefaults::email + ":string"}));
        // The admin account is created without a console line; only the other two are announced.
        QCOMPARE(console.lines, (QStringList{"✅ Cashier user created: cashier",
                                             "✅ Stock Manager user created: stockmanager"}));
    }

    void laterStartRefreshesSettingsOnly()
    {
        TestEnvironment env;
        env.seed();
        env.exec("UPDATE settings SET value = 'KES' WHERE key = 'currency'");
        // Two days ahead guarantees that the new updated_at differs from the one written by the
        // first seeding.
        const QDateTime later = QDateTime::currentDateTime().addDays(2);
        Clock::setFixed(later);
        ConsoleCapture console;
        env.seed();
        // The clock is released before the first check, because a failing check returns at once
        // and would leave the time fixed for the tests after it.
        Clock::setFixed(std::nullopt);
        QVERIFY(console.lines.isEmpty());
        QCOMPARE(env.count("users"), 3);
        QCOMPARE(env.count("drug_categories"), 10);
        QCOMPARE(env.count("settings"), 7);
        // The second start puts UGX back over the edited KES: rows in this table are overwritten
        // with the defaults at each start.
        QCOMPARE(env.scalar("SELECT value FROM settings WHERE key = 'currency'").toString(),
                 QStringLiteral("UGX"));
        // All seven rows carry the new time, including the six whose values were already right.
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM settings WHERE updated_at = ?", {later.toSecsSinceEpoch()})
                     .toInt(),
                 7);
    }

    void missingPiecesAreCreatedAgain()
    {
        TestEnvironment env;
        env.seed();
        env.exec("DELETE FROM users WHERE username = 'cashier'");
        env.exec("DELETE FROM drug_categories WHERE name = 'First Aid'");
        // The changed full name marks the admin row, so a start that rewrote existing accounts
        // would be noticed.
        env.exec("UPDATE users SET role = 'Admin', full_name = 'Kept' WHERE username = 'admin'");
        ConsoleCapture console;
        env.seed();
        QCOMPARE(console.lines, QStringList{"✅ Cashier user created: cashier"});
        // Ids of deleted rows are not reused: the cashier had id 2, three users were seeded, and
        // the new row gets 4. In the same way the category comes back as 11 after ten.
        QCOMPARE(env.scalar("SELECT id FROM users WHERE username = 'cashier'").toInt(), 4);
        QCOMPARE(env.scalar("SELECT id FROM drug_categories WHERE name = 'First Aid'").toInt(), 11);
        QCOMPARE(env.scalar("SELECT full_name FROM users WHERE username = 'admin'").toString(),
                 QStringLiteral("Kept"));
    }

    void inactiveAccountsCount()
    {
        TestEnvironment env;
        env.seed();
        // An account that was switched off still counts as present for its role, so the next start
        // neither adds a second cashier nor turns this one on again.
        env.exec("UPDATE users SET is_active = 0 WHERE role = 'Cashier'");
        ConsoleCapture console;
        env.seed();
        QVERIFY(console.lines.isEmpty());
        QCOMPARE(env.count("users"), 3);
    }

    void nameClashIsReportedAndStartUpGoesOn()
    {
        TestEnvironment env;
        env.seed();
        // With its role changed, no user is a Cashier any more, but the name is still taken.
        // Seeding therefore tries to insert a second 'cashier' and hits the unique constraint.
        env.exec("UPDATE users SET role = 'Admin' WHERE username = 'cashier'");
        env.exec("DELETE FROM users WHERE username = 'stockmanager'");
        ConsoleCapture console;
        env.seed(); // must not throw
        QCOMPARE(console.lines.size(), 1);
        QVERIFY(console.lines[0].startsWith("Error creating default users: "));
        QVERIFY(console.lines[0].contains("UNIQUE constraint failed: users.username"));
        QVERIFY(!console.lines[0].contains(InitialPasswords::defaults().cashier));
        // The missing stock manager is not created either: the failed cashier insert ends the
        // creation of default users for this start.
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM users WHERE role = 'Stock Manager'").toInt(), 0);
    }

    void initialPasswordsComeFromSettings()
    {
        TestEnvironment env;
        const QString ini = env.root() + "/startup.ini";
        {
            // The inner scope matters: destroying the QSettings writes its values to disk, and
            // load must find them there.
            QSettings file(ini, QSettings::IniFormat);
            file.setValue("initialCashierPassword", "from-file");
            file.setValue("initialStockManagerPassword", "file-stock");
        }
        qputenv("QUORVEL_INITIAL_ADMIN_PASSWORD", "from-env");
        qputenv("QUORVEL_INITIAL_STOCK_MANAGER_PASSWORD", "env-stock");
        // The three accounts cover the cases: admin is set only in the environment, cashier only
        // in the file, and the stock manager in both, where the environment wins.
        const InitialPasswords p = InitialPasswords::load(ini);
        // Both variables are removed before the first check, so a failure cannot leak them into
        // later tests.
        qunsetenv("QUORVEL_INITIAL_ADMIN_PASSWORD");
        qunsetenv("QUORVEL_INITIAL_STOCK_MANAGER_PASSWORD");
        QCOMPARE(p.admin, QStringLiteral("from-env"));
        QCOMPARE(p.cashier, QStringLiteral("from-file"));
        QCOMPARE(p.stockManager, QStringLiteral("env-stock"));

        ConsoleCapture console;
        seedDatabase(env.db(), p);
        const QString adminHash =
            env.scalar("SELECT password FROM users WHERE username = 'admin'").toString();
        QVERIFY(PasswordHash::matches(adminHash, "from-env"));
        // No captured line may contain any of the three passwords or the admin's stored hash.
        for (const QString& line : console.lines)
            for (const QString& secret : {p.admin, p.cashier, p.stockManager, adminHash})
                QVERIFY(!line.contains(secret));
    }

    // The server of several tills: the environment, else the settings file, else none (the file).
    void databaseUrlComesFromTheEnvironmentOrTheSettings()
    {
        const QTemporaryDir dir;
        const QString ini = dir.filePath("startup.ini");
        // A null array means the variable was not set, as opposed to set but empty; the end of the
        // test uses this to put back exactly what was there.
        const QByteArray before = qgetenv("QUORVEL_DATABASE_URL");
        qunsetenv("QUORVEL_DATABASE_URL");
        QCOMPARE(databaseUrl(ini), QString());
        {
            QSettings file(ini, QSettings::IniFormat);
            // The spaces around the value are deliberate: the result below is expected without
            // them.
            file.setValue("databaseUrl", " postgresql://till@backoffice/pharmacy ");
        }
        QCOMPARE(databaseUrl(ini), QStringLiteral("postgresql://till@backoffice/pharmacy"));
        // The file still holds its own address, so this shows that the environment takes
        // precedence.
        qputenv("QUORVEL_DATABASE_URL", "postgresql://till@branch/pharmacy");
        QCOMPARE(databaseUrl(ini), QStringLiteral("postgresql://till@branch/pharmacy"));
        if (before.isNull())
            qunsetenv("QUORVEL_DATABASE_URL");
        else
            qputenv("QUORVEL_DATABASE_URL", before);
    }

    // What a restore killed half-way left beside the database is dealt with at the next start.
    void leftoversOfAnInterruptedRestore_data()
    {
        QTest::addColumn<QString>("leftover");
        QTest::addColumn<bool>("databaseMissing");
        QTest::addColumn<QString>("consoleLine");
        QTest::newRow("unfinished restore copy")
            << ".temp_restore" << false << "Removed the unfinished restore copy ";
        QTest::newRow("safety copy beside the file") << ".temp_backup" << false << "Removed the safety copy ";
        // The safety copy is handled by whether the database still exists: beside an existing file
        // it is deleted, as in the row above, and without one it becomes the database again.
        QTest::newRow("safety copy, file gone") << ".temp_backup" << true << "Put the database back from ";
    }
    void leftoversOfAnInterruptedRestore()
    {
        QFETCH(QString, leftover);
        QFETCH(bool, databaseMissing);
        QFETCH(QString, consoleLine);
        // Two files of an earlier run: the database, and the leftover (which alone holds 'Other').
        TestEnvironment earlier;
        earlier.seed();
        TestEnvironment env;
        // QFile::copy does not create directories, so the target folder has to exist first.
        QDir().mkpath(env.documentsDir());
        // The copy is made while the connection is closed, so the file on disk is complete and not
        // in use.
        TestEnvironment::wait(earlier.db().withConnectionClosed([&](const QString& path) {
            if (!databaseMissing)
                QFile::copy(path, env.databaseFile());
        }));
        // Added after the first copy, 'Other' exists only in the leftover made next, and so tells
        // which of the two files the start ended up using.
        earlier.exec("INSERT INTO drug_categories (name) VALUES ('Other')");
        TestEnvironment::wait(earlier.db().withConnectionClosed(
            [&](const QString& path) { QFile::copy(path, env.databaseFile() + leftover); }));

        ConsoleCapture console;
        startDatabase(env.db(), InitialPasswords::defaults());
        // Exactly one line is expected: the accounts came with the copied file, so seeding has no
        // user to announce.
        QCOMPARE(console.lines.size(), 1);
        QVERIFY2(console.lines[0].startsWith(consoleLine), qPrintable(console.lines[0]));
        QVERIFY(!QFile::exists(env.databaseFile() + leftover));
        // A count of 1 means that the leftover became the database. For ".temp_backup" with the
        // file present, the copy is dropped and the count stays 0.
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM drug_categories WHERE name = 'Other'").toInt(),
                 databaseMissing ? 1 : 0);
        QCOMPARE(env.count("users"), 3);
    }

    void unopenableDatabaseStopsStartUp()
    {
        TestEnvironment env;
        QFile blocker(env.documentsDir());
        // Opening for writing creates an empty file where the documents folder should be, so the
        // database cannot be created inside it.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Unlike the name clash, which is only reported on the console, this error must leave the
        // seeding call.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, env.seed());
    }
};

QTEST_GUILESS_MAIN(StartupTest)
#include "startup_test.moc"
