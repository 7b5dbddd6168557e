// Several tills on one PostgreSQL server: what one connection writes reaches the others, a file
// moves onto a server whole or not at all, and a server's backup is a file of the application's own
// format that restores onto the server. Runs in the suite's server run only.
#include "database/app_database.h"
#include "database/backup_operations.h"
#include "database/data_transfer.h"
#include "database/database_check.h"
#include "database/migrations.h"
#include "database/schema.h"
#include "support/drug_fixtures.h"
#include "support/sale_fixtures.h"
#include "support/server_schema.h"
#include "support/test_environment.h"

#include <QFile>
#include <QTest>

namespace {

const QString insertDrug = QStringLiteral(
    "INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, expiry_date, "
    "supplier) VALUES (?, 1, 'B1', 100, 150, 5, 2000000000, 'Acme')");

QList<qint64> countsOf(Connection& c)
{
    QList<qint64> counts;
    for (const TableInfo& table : Migrations::dataTables())
        counts << c.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table.name)).toLongLong();
    return counts;
}

QList<qint64> rowCounts(AppDatabase& db)
{
    return TestEnvironment::wait(db.run(countsOf));
}

// The rows of a file, read on the worker of db (statements never run on the test's thread).
QList<qint64> fileRowCounts(AppDatabase& db, const QString& path)
{
    return TestEnvironment::wait(db.run([path](Connection&) {
        Connection file([path] { return path; });
        return countsOf(file);
    }));
}

// Deliveries of one live list, and its length after the last.
struct Listener {
    int deliveries = 0;
    qsizetype size = 0;
};

template <class T> void listen(LiveQuery<T> query, QObject* owner, Listener& listener)
{
    query.listen(owner, [&listener](const QList<T>& rows) {
        ++listener.deliveries;
        listener.size = rows.size();
    });
}

} // namespace

class ServerModeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!ServerSchema::wanted())
            QSKIP("runs in the server run (QUORVEL_TEST_SERVER=1)");
    }

    // Announced once per committed transaction, to the other connections, and never after a
    // rollback: the order of announcements is the order of commits, so once a later write is
    // heard, an earlier one would have been heard too.
    void writesOnOneConnectionReachTheOthers()
    {
        TestEnvironment env;
        env.seed();
        AppDatabase otherTill(AppDatabase::openServer(env.serverUrl()));
        QObject owner;
        Listener drugs;
        Listener users;
        listen(env.db().watchAllDrugs(), &owner, drugs);
        listen(env.db().watchAllUsers(), &owner, users);
        QTRY_VERIFY(drugs.deliveries == 1 && users.deliveries == 1);

        TestEnvironment::wait(
            otherTill.run([](Connection& c) { c.execute(insertDrug, {QStringLiteral("Amoxil")}); }));
        QTRY_COMPARE(drugs.size, 1);
        QCOMPARE(drugs.deliveries, 2);

        // Three rows in one transaction: one announcement.
        TestEnvironment::wait(otherTill.transaction([](Connection& c) {
            for (const char* name : {"Panadol", "Zinnat", "Flagyl"})
                c.execute(insertDrug, {QString::fromLatin1(name)});
        }));
        QTRY_COMPARE(drugs.size, 4);
        QCOMPARE(drugs.deliveries, 3);

        // Rolled back: nothing stored, nothing announced.
        QVERIFY(!failureOf([&] {
                     TestEnvironment::wait(otherTill.transaction([](Connection& c) {
                         c.execute(insertDrug, {QStringLiteral("Never")});
                         throw DatabaseError(QStringLiteral("the cashier cancelled"));
                     }));
                 }).isEmpty());
        TestEnvironment::wait(otherTill.run([](Connection& c) {
            c.execute(QStringLiteral("UPDATE users SET full_name = ? WHERE username = 'cashier'"),
                      {QStringLiteral("Ama Mensah")});
        }));
        QTRY_COMPARE(users.deliveries, 2);
        QCOMPARE(drugs.deliveries, 3);
        QCOMPARE(drugs.size, 4);
    }

    // The file's rows, ids and values arrive on the server in one transaction; the server's next
    // ids follow them; a server that holds data is refused and keeps it.
    void aFileMovesOntoAnEmptyServerOnly()
    {
        TestEnvironment file(TestEnvironment::Backing::File);
        file.seed();
        const Drug amoxil = DrugFixtures::addDrug(file, {.name = QStringLiteral("Amoxil"), .quantity = 30});
        const Drug gone = DrugFixtures::addDrug(file, {.name = QStringLiteral("Gone")});
        SaleFixtures::recordSale(file, {.lines = {{amoxil.id, 2, 1500}, {gone.id, 1, 900}}, .discount = 100});
        TestEnvironment::wait(file.db().deleteDrug(gone.id)); // items of a deleted drug move too
        const QList<qint64> expected = rowCounts(file.db());

        ServerSchema target;
        const qint64 copied = Transfer::migrateFile(file.databaseFile(), target.url());
        qint64 sum = 0;
        for (qint64 n : expected)
            sum += n;
        QCOMPARE(copied, sum);

        AppDatabase server(AppDatabase::openServer(target.url()));
        QCOMPARE(rowCounts(server), expected);
        const std::optional<Drug> moved = TestEnvironment::wait(server.getDrugById(amoxil.id));
        QVERIFY(moved);
        QCOMPARE(moved->name, amoxil.name);
        QCOMPARE(moved->quantity, 28);
        QCOMPARE(moved->sellingPrice, amoxil.sellingPrice);
        QCOMPARE(moved->expiryDate, amoxil.expiryDate);
        // Its supplier record came along.
        auto supplierOf = [&](AppDatabase& db) {
            return TestEnvironment::wait(db.run([id = amoxil.id](Connection& c) {
                return c
                    .scalar(
                        QStringLiteral("SELECT s.name FROM drugs d JOIN suppliers s ON s.id = d.supplier_id "
                                       "WHERE d.id = ?"),
                        {id})
                    .toString();
            }));
        };
        QCOMPARE(supplierOf(server), supplierOf(file.db()));
        QCOMPARE(supplierOf(server), QStringLiteral("Acme Supplies"));
        const qint64 largestId = TestEnvironment::wait(server.run([](Connection& c) {
            return c.scalar(QStringLiteral("SELECT MAX(id) FROM drugs")).toLongLong();
        }));
        const Drug next =
            TestEnvironment::wait(server.createDrug(DrugsCompanion{.name = QStringLiteral("Zinnat"),
                                                                   .categoryId = 1,
                                                                   .batchNumber = QStringLiteral("Z1"),
                                                                   .buyingPrice = 10.0,
                                                                   .sellingPrice = 15.0,
                                                                   .quantity = 3,
                                                                   .expiryDate = amoxil.expiryDate,
                                                                   .supplier = QStringLiteral("Acme")}));
        QCOMPARE(next.id, qMax(largestId, gone.id) + 1);

        const QList<qint64> before = rowCounts(server);
        const QString refusal = failureOf([&] { Transfer::migrateFile(file.databaseFile(), target.url()); });
        QVERIFY2(refusal.contains(QLatin1String("already holds data")), qPrintable(refusal));
        QCOMPARE(rowCounts(server), before);
    }

    // "Create Backup" on a server writes a file that passes the backup check; "Restore from Backup"
    // puts it back in one transaction and keeps what was there as a file; a file that is no
    // backup changes nothing.
    void aServerBacksUpToAFileAndRestoresFromIt()
    {
        TestEnvironment env;
        env.seed();
        DrugFixtures::addDrug(env, {.name = QStringLiteral("Amoxil")});
        const QList<qint64> atBackup = rowCounts(env.db());
        const QString backup = env.root() + QStringLiteral("/backup.db");
        TestEnvironment::wait(env.db().run([&](Connection& c) { Ops::backupDatabase(c, backup); }));
        QCOMPARE(DatabaseCheck::checkDatabaseFile(backup), QString());

        DrugFixtures::addDrug(env, {.name = QStringLiteral("Panadol")});
        const QList<qint64> beforeRestore = rowCounts(env.db());
        QObject owner;
        Listener drugs;
        listen(env.db().watchAllDrugs(), &owner, drugs);
        QTRY_COMPARE(drugs.size, 2);

        // A till that never made a backup has no backup folder yet: the restore makes it.
        const QString former = env.root() + QStringLiteral("/QuorvelPharmacyBackups/former.db");
        TestEnvironment::wait(
            env.db().replaceFile([&](Connection& c) { Ops::restoreDatabase(c, backup, former); }));
        QCOMPARE(rowCounts(env.db()), atBackup);
        QTRY_COMPARE(drugs.size, 1);
        QCOMPARE(DatabaseCheck::checkDatabaseStructure(former), QString());
        QCOMPARE(fileRowCounts(env.db(), former), beforeRestore);

        const QString garbage = env.root() + QStringLiteral("/garbage.db");
        QFile out(garbage);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("not a database at all");
        out.close();
        const QString refusal = failureOf([&] {
            TestEnvironment::wait(
                env.db().replaceFile([&](Connection& c) { Ops::restoreDatabase(c, garbage, former); }));
        });
        QVERIFY(!refusal.isEmpty());
        QCOMPARE(rowCounts(env.db()), atBackup);
    }

    // A row stored without its moment gets the whole seconds of the transaction's start, cut as the
    // file cuts them: rounded up, a sale could lie a second after the moment a report reads up to.
    void theMomentOfAnInsertIsCutToTheSecond()
    {
        TestEnvironment env;
        env.seed();
        // Ten transactions: a rounding default would show in about half of them.
        for (int attempt = 0; attempt < 10; ++attempt) {
            const auto [stored, milliseconds] = TestEnvironment::wait(env.db().transaction([](Connection& c) {
                c.execute(QStringLiteral(
                    "INSERT INTO activity_logs (user_id, action, module) VALUES (1, 'Probe', 'Test')"));
                const qint64 at =
                    c.scalar(QStringLiteral("SELECT timestamp FROM activity_logs WHERE action = 'Probe'"))
                        .toLongLong();
                const qint64 ms =
                    c
                        .scalar(QStringLiteral(
                            "SELECT CAST(FLOOR(EXTRACT(EPOCH FROM CURRENT_TIMESTAMP) * 1000) AS BIGINT)"))
                        .toLongLong();
                c.execute(QStringLiteral("DELETE FROM activity_logs WHERE action = 'Probe'"));
                return std::pair(at, ms);
            }));
            QCOMPARE(stored, milliseconds / 1000);
            QTest::qSleep(97); // another fraction of a second next time
        }
    }

    // A server that cannot be reached is said so, without the address's password; a connection
    // lost on the way fails the one action with a clear message, and the next one works again,
    // with every live list read anew (what the others wrote meanwhile went unheard).
    void anUnreachableServerIsSaidSoAndALostOneComesBack()
    {
        AppDatabase nowhere(
            AppDatabase::openServer(QStringLiteral("postgresql://till:s3cret@127.0.0.1:1/pharmacy")));
        const QString unreachable = failureOf([&] { TestEnvironment::wait(nowhere.getAllUsers()); });
        QVERIFY2(unreachable.startsWith(
                     QLatin1String("Cannot reach the database server at postgresql://till:***@")),
                 qPrintable(unreachable));
        QVERIFY(!unreachable.contains(QLatin1String("s3cret")));

        TestEnvironment env;
        env.seed();
        QObject owner;
        Listener drugs;
        listen(env.db().watchAllDrugs(), &owner, drugs);
        QTRY_COMPARE(drugs.deliveries, 1);
        const qint64 backend = env.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        ServerSchema::run(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
        // Written by another till while this one is cut off.
        AppDatabase otherTill(AppDatabase::openServer(env.serverUrl()));
        TestEnvironment::wait(
            otherTill.run([](Connection& c) { c.execute(insertDrug, {QStringLiteral("Amoxil")}); }));

        // The lost connection may be noticed by the idle worker first; then the action works at once.
        const QString lost = failureOf([&] { env.count(QStringLiteral("users")); });
        QVERIFY2(lost.isEmpty() || lost.startsWith(QLatin1String("The database server cannot be reached")),
                 qPrintable(lost));
        QCOMPARE(env.count(QStringLiteral("drugs")), 1);
        QTRY_COMPARE(drugs.size, 1);
    }

    // A till whose connection was lost connects again by itself once the server answers, and its
    // lists follow what the other tills wrote meanwhile, without waiting for its own next action.
    void aLostConnectionComesBackByItselfAndTheListsFollow()
    {
        TestEnvironment env;
        env.seed();
        QObject owner;
        Listener drugs;
        listen(env.db().watchAllDrugs(), &owner, drugs);
        QTRY_COMPARE(drugs.deliveries, 1);
        const qint64 backend = env.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        ServerSchema::run(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
        AppDatabase otherTill(AppDatabase::openServer(env.serverUrl()));
        TestEnvironment::wait(
            otherTill.run([](Connection& c) { c.execute(insertDrug, {QStringLiteral("Amoxil")}); }));
        QTRY_COMPARE_WITH_TIMEOUT(drugs.size, 1, 10000); // nothing asked of this till meanwhile
    }
};

QTEST_GUILESS_MAIN(ServerModeTest)
#include "server_mode_test.moc"
