// Crashes at any moment lose nothing that was reported done and leave nothing half-done: a child
// process sells (and edits drugs, and backs up), restores backups, or seeds a new file, and is
// killed with SIGKILL at random moments; after every kill the file must be sound.
//
// Cycles per case: QUORVEL_CRASH_CYCLES (default 25). A soak run: QUORVEL_CRASH_CYCLES=500.
#include "database/app_database.h"
#include "database/backup_operations.h"
#include "database/operations_sales.h"
#include "database/stock_rules.h"
#include "platform/folders.h"
#include "services/backup_service.h"
#include "services/startup.h"
#include "util/console.h"
#include "util/futures.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int drugCount = 12;
constexpr qint64 initialStock = 1000000;

int cycles()
{
    const int n = qEnvironmentVariableIntValue("QUORVEL_CRASH_CYCLES");
    return n > 0 ? n : 25;
}

std::unique_ptr<AppDatabase> openDatabase(const QString& documents)
{
    return std::make_unique<AppDatabase>(AppDatabase::openConnection([documents] { return documents; }));
}

void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Sells forever and says "sale <id>" once each sale is committed. Each sale's customer name
// records how many lines it has, so the parent can tell a complete sale from a partial one.
// Every few sales a drug is edited, and a backup is made (and "backup" said).
int runSeller(const QString& documents, const QString& downloads)
{
    auto db = openDatabase(documents);
    FixedFolders folders(documents, downloads);
    QRandomGenerator random{quint32(QCoreApplication::applicationPid())};
    say("ready");
    for (qint64 n = 0;; ++n) {
        if (n % 7 == 3) {
            const qint64 id = 1 + random.bounded(drugCount);
            Futures::waitFor(db->updateDrug(DrugsCompanion{.sellingPrice = double(100 + random.bounded(900)),
                                                           .supplier = QStringLiteral("Supplier %1").arg(n)},
                                            id));
            continue;
        }
        if (n % 12 == 5) {
            BackupService service(*db, folders);
            Futures::waitFor(service.createBackup());
            say("backup");
            continue;
        }
        SaleDraft draft;
        const int lines = 1 + random.bounded(5);
        double total = 0;
        for (int i = 0; i < lines; ++i) {
            const qint64 quantity = 1 + random.bounded(3);
            const double price = 250.0;
            draft.items.append({.drugId = 1 + random.bounded(drugCount),
                                .drugName = QStringLiteral("Drug"),
                                .batchNumber = QStringLiteral("B"),
                                .quantity = quantity,
                                .unitPrice = price,
                                .totalPrice = quantity * price});
            total += quantity * price;
        }
        draft.sale = SalesCompanion{
            .receiptNumber = QStringLiteral("RCP-%1-%2").arg(QCoreApplication::applicationPid()).arg(n),
            .totalAmount = total,
            .discount = 0.0,
            .finalAmount = total,
            .paymentMethod = QStringLiteral("Cash"),
            .customerName = std::optional(QStringLiteral("lines=%1").arg(lines)),
            .cashierId = 2};
        const Sale sale = Futures::waitFor(recordSale(*db, draft));
        say("sale " + QByteArray::number(sale.id));
    }
}

// Restores the two given backups in turn, forever.
int runRestorer(const QString& documents, const QString& downloads, const QStringList& backups)
{
    auto db = openDatabase(documents);
    FixedFolders folders(documents, downloads);
    BackupService service(*db, folders);
    say("ready");
    for (qint64 n = 0;; ++n) {
        Futures::waitFor(service.restoreBackup(backups[int(n % backups.size())]));
        say("restored");
    }
}

// Seeds a new file, as a first start does.
int runSeeder(const QString& documents)
{
    auto db = openDatabase(documents);
    say("ready");
    seedDatabase(*db, InitialPasswords::defaults());
    say("seeded");
    for (;;)
        QThread::sleep(1);
}

// A read-only view of a file, for the checks after a kill. Opening replays a hot journal.
class Inspector {
public:
    explicit Inspector(const QString& file)
    {
        if (sqlite3_open(file.toUtf8().constData(), &m_db) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~Inspector() { sqlite3_close(m_db); }
    bool isOpen() const { return m_db != nullptr; }

    QString value(const QString& sql) const
    {
        sqlite3_stmt* statement = nullptr;
        QString out = QStringLiteral("<error>");
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW)
                out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            else if (rc == SQLITE_DONE)
                out.clear();
        }
        if (out == QStringLiteral("<error>"))
            out += QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(statement);
        return out;
    }
    bool exec(const QString& sql) const
    {
        return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3* m_db = nullptr;
};

// Every check is one set-based statement, so that a file of thousands of sales is checked in
// milliseconds. Gives the first broken rule, or an empty text.
QString brokenSaleRule(const Inspector& db)
{
    if (const QString integrity = db.value("PRAGMA integrity_check"); integrity != "ok")
        return "integrity: " + integrity;
    const QList<QPair<QString, QString>> rules{
        // Every stored sale has exactly the lines it was recorded with, the totals agree, and it has
        // one movement per line.
        {"whole sales",
         "WITH items AS (SELECT sale_id, COUNT(*) AS n, SUM(total_price) AS total FROM sale_items GROUP BY "
         "sale_id), "
         "moves AS (SELECT reason, COUNT(*) AS n FROM stock_movements GROUP BY reason) "
         "SELECT COUNT(*) FROM sales s LEFT JOIN items i ON i.sale_id = s.id "
         "LEFT JOIN moves m ON m.reason = '" +
             StockRules::Reason::sale(0).chopped(1) +
             "' || s.id "
             "WHERE COALESCE(i.n, 0) <> CAST(substr(s.customer_name, 7) AS INTEGER) "
             "OR COALESCE(i.total, 0) <> s.total_amount OR COALESCE(m.n, 0) <> COALESCE(i.n, 0)"},
        {"orphan items",
         "SELECT COUNT(*) FROM sale_items i LEFT JOIN sales s ON s.id = i.sale_id WHERE s.id IS NULL"},
        {"one movement per item",
         "SELECT (SELECT COUNT(*) FROM sale_items) - (SELECT COUNT(*) FROM stock_movements)"},
        // Every drug's stock is its start less what was sold.
        {"stock",
         QStringLiteral(
             "SELECT COUNT(*) FROM drugs d LEFT JOIN (SELECT drug_id, SUM(quantity) AS sold FROM sale_items "
             "GROUP BY drug_id) s ON s.drug_id = d.id WHERE d.quantity <> %1 - COALESCE(s.sold, 0)")
             .arg(initialStock)},
    };
    for (const auto& [name, sql] : rules)
        if (const QString broken = db.value(sql); broken != "0")
            return name + ": " + broken;
    return {};
}

// The sale ids that a child said were committed.
QList<qint64> reportedSales(const QByteArray& output)
{
    QList<qint64> ids;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("sale "))
            ids << line.mid(5).toLongLong();
    return ids;
}

// Gives how many of the ids are missing from the file's sales.
qint64 missingSales(const Inspector& db, const QList<qint64>& ids)
{
    db.exec("CREATE TEMP TABLE IF NOT EXISTS reported (id INTEGER PRIMARY KEY)");
    db.exec("DELETE FROM temp.reported");
    QStringList values;
    for (qint64 id : ids)
        values << QStringLiteral("(%1)").arg(id);
    for (qsizetype at = 0; at < values.size(); at += 500)
        db.exec("INSERT OR IGNORE INTO temp.reported VALUES " + values.mid(at, 500).join(','));
    return db
        .value("SELECT COUNT(*) FROM temp.reported r LEFT JOIN sales s ON s.id = r.id WHERE s.id IS NULL")
        .toLongLong();
}

// Starts the child in the given mode, waits until it is under way and kills it after a random
// moment; gives everything it printed.
QByteArray runAndKill(const QStringList& arguments, QRandomGenerator& random, int maxDelayMs)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted() || !child.waitForReadyRead(20000))
        return "child did not start: " + child.readAllStandardError();
    QTest::qWait(int(random.bounded(maxDelayMs)));
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(10000);
    return child.readAllStandardOutput();
}

QString marker(const Inspector& db)
{
    return db.value("SELECT group_concat(name) FROM drug_categories WHERE name LIKE 'Marker %'");
}

} // namespace

class CrashSafetyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedMidSaleKeepsEveryReportedSaleWhole()
    {
        QTemporaryDir home;
        const QString documents = home.filePath("Documents");
        const QString downloads = home.filePath("Downloads");
        {
            auto db = openDatabase(documents);
            seedDatabase(*db, InitialPasswords::defaults());
            for (int i = 1; i <= drugCount; ++i)
                Futures::waitFor(
                    db->createDrug(DrugsCompanion{.name = QStringLiteral("Drug %1").arg(i),
                                                  .categoryId = 1,
                                                  .batchNumber = QStringLiteral("B%1").arg(i),
                                                  .buyingPrice = 100.0,
                                                  .sellingPrice = 250.0,
                                                  .quantity = initialStock,
                                                  .expiryDate = QDateTime::currentDateTime().addYears(2),
                                                  .supplier = QStringLiteral("Acme")}));
        }
        const QString file = QDir(documents).filePath(AppDatabase::fileName);
        const QDir backups(QDir(downloads).filePath(BackupService::backupFolderName()));
        QRandomGenerator random(20261215);
        QList<qint64> reported;
        qint64 backupsMade = 0;
        for (int cycle = 0; cycle < cycles(); ++cycle) {
            const QByteArray output = runAndKill({"--sell", documents, downloads}, random, 270);
            QVERIFY2(output.startsWith("ready"), output.constData());
            reported << reportedSales(output);
            backupsMade += output.count("backup\n");

            const Inspector db(file);
            QVERIFY(db.isOpen());
            const QString broken = brokenSaleRule(db);
            QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("cycle %1: %2").arg(cycle).arg(broken)));
            QCOMPARE(missingSales(db, reported), 0);

            // The newest backup, possibly made as the child died, is whole and sound.
            const QStringList names = backups.entryList({"pharmacy_backup_*.db"}, QDir::Files, QDir::Name);
            if (!names.isEmpty()) {
                const QString newest = backups.filePath(names.last());
                QCOMPARE(BackupService::checkBackupFile(newest), QString());
                QCOMPARE(brokenSaleRule(Inspector(newest)), QString());
            }
        }
        QVERIFY2(!reported.isEmpty(), "the child never completed a sale");
        qInfo("%d kills, %lld sales reported and found, %lld backups made", cycles(), qint64(reported.size()),
              backupsMade);

        // The next start opens the file normally.
        auto db = openDatabase(documents);
        seedDatabase(*db, InitialPasswords::defaults());
        QCOMPARE(Futures::waitFor(db->getAllUsers()).size(), 3);
    }

    // A restore killed at any moment leaves the former database or the restored one, never a mix,
    // and the next start clears what the restore left behind.
    void killedMidRestoreLeavesOneWholeDatabase()
    {
        QTemporaryDir home;
        const QString documents = home.filePath("Documents");
        const QString downloads = home.filePath("Downloads");
        QStringList sources;
        {
            auto db = openDatabase(documents);
            seedDatabase(*db, InitialPasswords::defaults());
            for (const QString name : {"A", "B"}) {
                Futures::waitFor(db->run([name](Connection& c) {
                    c.execute("DELETE FROM drug_categories WHERE name LIKE 'Marker %'");
                    c.execute("INSERT INTO drug_categories (name) VALUES (?)", {QVariant("Marker " + name)});
                    // Big enough that a copy takes a while.
                    c.execute("INSERT INTO activity_logs (user_id, action, module, details) "
                              "VALUES (1, 'Padding', 'Test', hex(randomblob(300000)))");
                }));
                const QString path = home.filePath(QStringLiteral("source_%1.db").arg(name));
                Futures::waitFor(db->run([path](Connection& c) { Ops::backupDatabase(c, path); }));
                sources << path;
            }
        }
        const QString file = QDir(documents).filePath(AppDatabase::fileName);
        QRandomGenerator random(20261216);
        qint64 restores = 0;
        int cleared = 0;
        for (int cycle = 0; cycle < cycles(); ++cycle) {
            const QByteArray output =
                runAndKill(QStringList{"--restore", documents, downloads} + sources, random, 300);
            QVERIFY2(output.startsWith("ready"), output.constData());
            restores += output.count("restored");

            QStringList lines;
            Console::setSink([&lines](const QString& line) { lines << line; });
            {
                auto db = openDatabase(documents);
                const StartupOutcome outcome = startDatabase(*db, InitialPasswords::defaults());
                QCOMPARE(outcome.readOnlyReason, QString());
            }
            Console::setSink({});
            cleared += lines.filter("unfinished restore").isEmpty() ? 0 : 1;
            QCOMPARE(QDir(documents).entryList(QDir::Files | QDir::Hidden),
                     QStringList{AppDatabase::fileName});
            const Inspector db(file);
            QCOMPARE(db.value("PRAGMA integrity_check"), QStringLiteral("ok"));
            const QString found = marker(db);
            QVERIFY2(found == "Marker A" || found == "Marker B", qPrintable(found));
            QCOMPARE(db.value("PRAGMA journal_mode"), QStringLiteral("delete"));
            QDir(QDir(downloads).filePath(BackupService::backupFolderName())).removeRecursively();
        }
        qInfo("%d kills, %lld restores completed, %d unfinished restore copies cleared at the next start",
              cycles(), restores, cleared);
    }

    // Seeding a new file is one transaction: a kill leaves everything or nothing.
    void killedMidSeedingLeavesAllOrNothing()
    {
        QTemporaryDir home;
        const QString documents = home.filePath("Documents");
        const QString file = QDir(documents).filePath(AppDatabase::fileName);
        QRandomGenerator random(20261217);
        int beforeCommit = 0;
        for (int cycle = 0; cycle < cycles(); ++cycle) {
            QDir(documents).removeRecursively();
            const QByteArray output = runAndKill({"--seed", documents}, random, 80);
            QVERIFY2(output.startsWith("ready"), output.constData());
            if (!QFile::exists(file))
                continue;
            {
                const Inspector db(file);
                QVERIFY(db.isOpen());
                QCOMPARE(db.value("PRAGMA integrity_check"), QStringLiteral("ok"));
                const QString counts = db.value("SELECT (SELECT COUNT(*) FROM users) || '/' || "
                                                "(SELECT COUNT(*) FROM drug_categories) || '/' || "
                                                "(SELECT COUNT(*) FROM settings)");
                // No tables yet (the schema not created) reads as an error: nothing was seeded.
                const bool nothing = counts == "0/0/0" || counts.startsWith("<error>");
                QVERIFY2(nothing || counts == "3/10/7", qPrintable(counts));
                beforeCommit += nothing ? 1 : 0;
            }
            auto db = openDatabase(documents);
            seedDatabase(*db, InitialPasswords::defaults());
            QCOMPARE(Futures::waitFor(db->getAllUsers()).size(), 3);
        }
        qInfo("%d kills, %d before the seeding was committed", cycles(), beforeCommit);
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == "--sell")
        return runSeller(args[2], args[3]);
    if (args.size() >= 5 && args[1] == "--restore")
        return runRestorer(args[2], args[3], args.mid(4));
    if (args.size() == 3 && args[1] == "--seed")
        return runSeeder(args[2]);
    CrashSafetyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "crash_safety_test.moc"
