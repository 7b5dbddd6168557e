// A disk that fails one write or sync in the middle of an action: the action is refused with a
// clear message, the file stays consistent, and the application goes on working.
//
// Each action is tried with the 1st, 2nd, 3rd... write (or sync) failing until it gets through
// untouched. A new action is one row in actions_data() and one entry in action().
#include "database/operations_sales.h"
#include "database/operations_stock.h"
#include "database/stock_rules.h"
#include "services/backup_service.h"
#include "support/faulty_vfs.h"
#include "support/test_environment.h"

#include <QDir>
#include <QTest>
#include <functional>
#include <sqlite3.h>

namespace {

using FaultyVfs::Operation;

struct Action {
    // The files whose writes may fail (a part of their path).
    QString files;
    // Runs the action once; throws on failure.
    std::function<void(TestEnvironment&, int attempt)> run;
    // Whether the action's effect is in place (true) or absent (false), as the file says.
    std::function<bool(TestEnvironment&, int attempt)> isDone;
    // The text a refusal starts with.
    QString refusal;
};

SaleDraft sale(int attempt)
{
    SaleDraft draft;
    draft.items = {{.drugId = 1,
                    .drugName = "Amoxicillin",
                    .batchNumber = "B1",
                    .quantity = 2,
                    .unitPrice = 500.0,
                    .totalPrice = 1000.0},
                   {.drugId = 2,
                    .drugName = "Panadol",
                    .batchNumber = "B2",
                    .quantity = 1,
                    .unitPrice = 300.0,
                    .totalPrice = 300.0}};
    draft.sale = SalesCompanion{.receiptNumber = QStringLiteral("RCP-IO-%1").arg(attempt),
                                .totalAmount = 1300.0,
                                .discount = 0.0,
                                .finalAmount = 1300.0,
                                .paymentMethod = QStringLiteral("Cash"),
                                .cashierId = 2};
    return draft;
}

// Units for both batches and a new batch of the first drug, from one supplier document.
DeliveryDraft delivery(int attempt)
{
    const QString reference = QStringLiteral("IO-%1").arg(attempt);
    return {reference,
            {{.drugId = 1, .quantity = 30},
             {.drugId = 2, .quantity = 12},
             {.drugId = 1,
              .quantity = 5,
              .newBatch =
                  DeliveryLine::NewBatch{reference, QDateTime::fromSecsSinceEpoch(2000000000), 100, 500}}}};
}

QString backupFolder(TestEnvironment& env)
{
    return QDir(env.downloadsDir()).filePath(BackupService::backupFolderName());
}

Action action(const QString& name)
{
    if (name == "sale")
        return {AppDatabase::fileName,
                [](TestEnvironment& env, int attempt) {
                    TestEnvironment::wait(recordSale(env.db(), sale(attempt)));
                },
                [](TestEnvironment& env, int attempt) {
                    return env.scalar("SELECT COUNT(*) FROM sales WHERE receipt_number = ?",
                                      {QStringLiteral("RCP-IO-%1").arg(attempt)})
                               .toInt() == 1;
                },
                "disk I/O error"};
    if (name == "delivery")
        return {AppDatabase::fileName,
                [](TestEnvironment& env, int attempt) {
                    TestEnvironment::wait(receiveDelivery(env.db(), delivery(attempt), 1));
                },
                [](TestEnvironment& env, int attempt) {
                    return env.scalar("SELECT COUNT(*) FROM stock_movements WHERE reason = ?",
                                      {StockRules::Reason::delivery(QStringLiteral("IO-%1").arg(attempt))})
                               .toInt() == 3;
                },
                "disk I/O error"};
    if (name == "backup")
        return {BackupService::backupFolderName(),
                [](TestEnvironment& env, int attempt) {
                    BackupService service(env.db(), env.context().folders());
                    const QString path = TestEnvironment::wait(service.createBackup());
                    QFile::rename(
                        path, QDir(backupFolder(env)).filePath(QStringLiteral("attempt_%1.db").arg(attempt)));
                },
                [](TestEnvironment& env, int attempt) {
                    const QString path =
                        QDir(backupFolder(env)).filePath(QStringLiteral("attempt_%1.db").arg(attempt));
                    return QFile::exists(path) && BackupService::checkBackupFile(path).isEmpty();
                },
                "Failed to create backup: "};
    qFatal("unknown action %s", qPrintable(name));
}

// The sales, items, movements and stock agree with each other.
QString inconsistency(TestEnvironment& env)
{
    if (const QString integrity = env.scalar("PRAGMA integrity_check").toString(); integrity != "ok")
        return integrity;
    if (env.scalar("SELECT (SELECT COUNT(*) FROM sale_items) - (SELECT COUNT(*) FROM stock_movements WHERE "
                   "movement_type = 'OUT')")
            .toInt() != 0)
        return "items and movements differ";
    // The two batches the test starts with hold 1000 units; batches a delivery made start empty.
    if (env.scalar(
               "SELECT COUNT(*) FROM drugs d WHERE quantity <> CASE WHEN batch_number IN ('B1', 'B2') THEN "
               "1000 "
               "ELSE 0 END - (SELECT COALESCE(SUM(quantity), 0) FROM sale_items i WHERE i.drug_id = d.id) + "
               "(SELECT COALESCE(SUM(quantity), 0) FROM stock_movements m WHERE m.drug_id = d.id AND "
               "m.movement_type = 'IN')")
            .toInt() != 0)
        return "stock and movements differ";
    // A refused backup leaves no file behind, finished or not.
    const QStringList left = QDir(backupFolder(env)).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left)
        if (!name.startsWith("attempt_"))
            return "left behind: " + name;
    return {};
}

} // namespace

Q_DECLARE_METATYPE(FaultyVfs::Operation)

class IoFaultTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { FaultyVfs::install(); }
    void cleanup() { FaultyVfs::disarm(); }

    void refusedCleanly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("errorCode");
        QTest::newRow("sale, failed write") << "sale" << Operation::Write << SQLITE_IOERR_WRITE;
        QTest::newRow("sale, failed sync") << "sale" << Operation::Sync << SQLITE_IOERR_FSYNC;
        QTest::newRow("delivery, failed write") << "delivery" << Operation::Write << SQLITE_IOERR_WRITE;
        QTest::newRow("delivery, failed sync") << "delivery" << Operation::Sync << SQLITE_IOERR_FSYNC;
        QTest::newRow("backup, failed write") << "backup" << Operation::Write << SQLITE_IOERR_WRITE;
        QTest::newRow("backup, failed sync") << "backup" << Operation::Sync << SQLITE_IOERR_FSYNC;
        QTest::newRow("backup, full disk") << "backup" << Operation::Write << SQLITE_FULL;
    }
    void refusedCleanly()
    {
        QFETCH(QString, name);
        QFETCH(Operation, operation);
        QFETCH(int, errorCode);
        const Action subject = action(name);
        TestEnvironment env;
        env.seed();
        for (int id = 1; id <= 2; ++id)
            env.exec(
                "INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
                "expiry_date, supplier) VALUES (?, 1, ?, 100, 500, 1000, 2000000000, 'Acme')",
                {QStringLiteral("Drug %1").arg(id), QStringLiteral("B%1").arg(id)});
        int refusals = 0;
        for (int n = 1;; ++n) {
            QVERIFY2(n < 200, "the action never got through");
            const int attempt = 2 * n;
            FaultyVfs::failNth(operation, n, subject.files, errorCode);
            QString error;
            try {
                subject.run(env, attempt);
            } catch (const DatabaseError& e) {
                error = e.text();
            }
            const bool fired = FaultyVfs::fired();
            FaultyVfs::disarm();
            QVERIFY2(n > 1 || fired, "the action's first write or sync never reached the disk");
            QCOMPARE(inconsistency(env), QString());
            if (!fired) { // got through with every write and sync working
                QCOMPARE(error, QString());
                QVERIFY(subject.isDone(env, attempt));
                break;
            }
            ++refusals;
            QVERIFY2(error.startsWith(subject.refusal), qPrintable(error));
            QVERIFY2(!subject.isDone(env, attempt),
                     qPrintable(QStringLiteral("refused but done at %1").arg(n)));
            // And the application goes on working.
            subject.run(env, attempt + 1);
            QVERIFY(subject.isDone(env, attempt + 1));
            QCOMPARE(inconsistency(env), QString());
        }
        QVERIFY(refusals > 0);
    }
};

QTEST_GUILESS_MAIN(IoFaultTest)
#include "io_fault_test.moc"
