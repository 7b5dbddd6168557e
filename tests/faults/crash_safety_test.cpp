// A sale survives a crash whole or not at all: a child process sells (and edits drugs) over a real
// file and is killed with SIGKILL at random moments; after every kill the file must be sound.
//
// Cycles: QUORVEL_CRASH_CYCLES (default 25). A soak run: QUORVEL_CRASH_CYCLES=500.
#include "database/app_database.h"
#include "database/operations_sales.h"
#include "platform/folders.h"
#include "services/startup.h"
#include "util/futures.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int drugCount = 12;
constexpr qint64 initialStock = 1000000;

AppDatabase* openDatabase(const QString& documents)
{
    return new AppDatabase(AppDatabase::openConnection([documents] { return documents; }));
}

// The child: sells forever. Each sale's customer name records how many lines it has, so the
// parent can tell a complete sale from a partial one.
int runChild(const QString& documents)
{
    std::unique_ptr<AppDatabase> db(openDatabase(documents));
    QRandomGenerator random(quint32(QCoreApplication::applicationPid()));
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (qint64 n = 0;; ++n) {
        if (n % 7 == 3) {
            const qint64 id = 1 + random.bounded(drugCount);
            futures::waitFor(db->updateDrug(DrugsCompanion{.sellingPrice = double(100 + random.bounded(900)),
                                                           .supplier = QStringLiteral("Supplier %1").arg(n)},
                                            id));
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
        draft.sale = SalesCompanion{.receiptNumber = QStringLiteral("RCP-%1-%2").arg(QCoreApplication::applicationPid()).arg(n),
                                    .totalAmount = total,
                                    .discount = 0.0,
                                    .finalAmount = total,
                                    .paymentMethod = QStringLiteral("Cash"),
                                    .customerName = std::optional(QStringLiteral("lines=%1").arg(lines)),
                                    .cashierId = 2};
        futures::waitFor(recordSale(*db, draft));
    }
}

QList<QVariantList> rows(sqlite3* db, const char* sql)
{
    QList<QVariantList> out;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)));
        out << row;
    }
    sqlite3_finalize(statement);
    return out;
}

QString firstValue(sqlite3* db, const char* sql)
{
    const auto r = rows(db, sql);
    return r.isEmpty() ? QString() : r[0][0].toString();
}

} // namespace

class CrashSafetyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedMidSaleLeavesWholeSalesOnly()
    {
        QTemporaryDir home;
        const QString documents = home.filePath("Documents");
        {
            std::unique_ptr<AppDatabase> db(openDatabase(documents));
            seedDatabase(*db, InitialPasswords::defaults());
            for (int i = 1; i <= drugCount; ++i)
                futures::waitFor(db->createDrug(DrugsCompanion{.name = QStringLiteral("Drug %1").arg(i),
                                                               .categoryId = 1,
                                                               .batchNumber = QStringLiteral("B%1").arg(i),
                                                               .buyingPrice = 100.0,
                                                               .sellingPrice = 250.0,
                                                               .quantity = initialStock,
                                                               .expiryDate = QDateTime::currentDateTime().addYears(2),
                                                               .supplier = QStringLiteral("Acme")}));
        }
        const int cycles = qEnvironmentVariableIntValue("QUORVEL_CRASH_CYCLES") > 0
                               ? qEnvironmentVariableIntValue("QUORVEL_CRASH_CYCLES")
                               : 25;
        const QString file = QDir(documents).filePath(AppDatabase::fileName);
        QRandomGenerator random(20261215);
        qint64 lastSales = 0;
        for (int cycle = 0; cycle < cycles; ++cycle) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {"--child", documents});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead(10000));
            QTest::qWait(20 + int(random.bounded(250)));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(10000));

            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK); // replays a hot journal
            QCOMPARE(firstValue(db, "PRAGMA integrity_check"), QStringLiteral("ok"));
            // Every stored sale has exactly the lines it was recorded with, and the totals agree.
            QCOMPARE(firstValue(db, "SELECT COUNT(*) FROM sales s WHERE CAST(substr(s.customer_name, 7) AS INTEGER) <> "
                                    "(SELECT COUNT(*) FROM sale_items i WHERE i.sale_id = s.id) OR s.total_amount <> "
                                    "(SELECT SUM(total_price) FROM sale_items i WHERE i.sale_id = s.id)"),
                     QStringLiteral("0"));
            QCOMPARE(firstValue(db, "SELECT COUNT(*) FROM sale_items WHERE sale_id NOT IN (SELECT id FROM sales)"),
                     QStringLiteral("0"));
            // One movement per item, and every drug's stock is its start less what was sold.
            QCOMPARE(firstValue(db, "SELECT (SELECT COUNT(*) FROM sale_items) - (SELECT COUNT(*) FROM stock_movements)"),
                     QStringLiteral("0"));
            const QByteArray stockCheck =
                QStringLiteral("SELECT COUNT(*) FROM drugs d WHERE d.quantity <> %1 - "
                               "(SELECT COALESCE(SUM(quantity), 0) FROM sale_items i WHERE i.drug_id = d.id)")
                    .arg(initialStock)
                    .toUtf8();
            QCOMPARE(firstValue(db, stockCheck.constData()), QStringLiteral("0"));
            QCOMPARE(firstValue(db, "SELECT COUNT(*) FROM sales s WHERE (SELECT COUNT(*) FROM stock_movements m "
                                    "WHERE m.reason = 'Sale #' || s.id) <> (SELECT COUNT(*) FROM sale_items i "
                                    "WHERE i.sale_id = s.id)"),
                     QStringLiteral("0"));
            lastSales = firstValue(db, "SELECT COUNT(*) FROM sales").toLongLong();
            sqlite3_close(db);
        }
        QVERIFY2(lastSales > 0, "the child never completed a sale");

        // The next start opens the file normally.
        std::unique_ptr<AppDatabase> db(openDatabase(documents));
        seedDatabase(*db, InitialPasswords::defaults());
        QCOMPARE(futures::waitFor(db->getAllUsers()).size(), 3);
    }
};

int main(int argc, char* argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    CrashSafetyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "crash_safety_test.moc"
