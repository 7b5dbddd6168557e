// Two tills, two processes, one database file: both sell the last units of the same batch at once.
#include "database/stock_rules.h"
#include "support/test_environment.h"

#include <QProcess>
#include <QTest>
#include <algorithm>
#include <memory>
#include <tuple>

namespace {

// The new id is read back in a second statement as the highest one in the table, so this only
// works while nothing else is inserting drugs. Both calls below therefore come before the tills
// are started. The drug goes into category 1.
qint64 addDrug(TestEnvironment& env, const QString& name, qint64 stock)
{
    env.exec("INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
             "expiry_date, supplier) VALUES (?, 1, ?, 50, 100, ?, 1900000000, 'Acme')",
             {name, QString(name + QStringLiteral("-B1")), stock});
    return env.scalar("SELECT MAX(id) FROM drugs").toLongLong();
}

template <class Record> QList<Record> rows(TestEnvironment& env, const QString& sql)
{
    return TestEnvironment::wait(env.db().run([sql](Connection& c) { return c.select<Record>(sql); }));
}

} // namespace

// Starts two child processes, holds them at a common start line, lets them sell against the same
// two drugs and then checks the database they leave behind. What the tills report about themselves
// is compared with the rows, and the rows with each other.
class ConcurrentTillsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every sale is stored whole or refused whole; the stock never goes below zero and the trail
    // of movements adds up, whichever till got the lock first each time.
    void twoTillsSellTheLastUnitsOfOneBatch()
    {
        constexpr qint64 startStock = 40;
        constexpr qint64 plentyStock = 1000;
        // Thirty attempts ask for 10 * (1 + 2 + 3) = 60 units, so both tills together ask for 120
        // of the 40 in stock and some sales have to be refused. The plentiful drug loses one unit
        // per stored sale, at most 60 of its 1000, so it never causes a refusal.
        constexpr int attempts = 30; // per till, asking 1, 2, 3, 1, ... units: far more than the batch holds
        TestEnvironment env;
        env.seed();
        const qint64 scarce = addDrug(env, "Amoxil", startStock);
        const qint64 plenty = addDrug(env, "Panadol", plentyStock);

        std::vector<std::unique_ptr<QProcess>> tills;
        for (int i = 0; i < 2; ++i) {
            auto& till = tills.emplace_back(std::make_unique<QProcess>());
            till->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            till->start(QStringLiteral(TILL_PROCESS),
                        {env.onServer() ? env.serverUrl() : env.documentsDir(), QString::number(scarce),
                         QString::number(plenty), QString::number(attempts)});
            QVERIFY(till->waitForStarted(60000));
        }
        for (auto& till : tills) {
            // Output can arrive in pieces, so the wait is repeated until a whole line is there.
            while (!till->canReadLine())
                QVERIFY2(till->waitForReadyRead(120000), "a till did not open the file");
            QCOMPARE(till->readLine(), QByteArray("ready\n"));
        }
        // Sent only once both tills have reported ready; otherwise the first could finish selling
        // while the second was still starting, and the two would not compete.
        for (auto& till : tills)
            till->write("go\n");

        int stored = 0;
        int refused = 0;
        for (auto& till : tills) {
            QVERIFY(till->waitForFinished(600000));
            QCOMPARE(till->exitStatus(), QProcess::NormalExit);
            QCOMPARE(till->exitCode(), 0);
            // After its "ready" line a till prints two numbers, the stored and the refused sales,
            // which must account for every attempt.
            const QList<QByteArray> counts = till->readAll().trimmed().split(' ');
            QCOMPARE(counts.size(), 2);
            QCOMPARE(counts[0].toInt() + counts[1].toInt(), attempts);
            stored += counts[0].toInt();
            refused += counts[1].toInt();
        }
        QVERIFY(stored > 0);
        QVERIFY(refused > 0);

        // Only the stored sales left rows, each with both of its lines.
        QCOMPARE(env.count("sales"), stored);
        QCOMPARE(env.count("sale_items"), 2 * stored);
        // The total alone would also fit one sale with a single line and another with three, so
        // each sale is counted by itself.
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM sales s WHERE (SELECT COUNT(*) FROM sale_items i "
                            "WHERE i.sale_id = s.id) != 2")
                     .toLongLong(),
                 0);
        const qint64 scarceSold =
            env.scalar("SELECT COALESCE(SUM(quantity), 0) FROM sale_items WHERE drug_id = ?", {scarce})
                .toLongLong();
        const qint64 scarceLeft =
            env.scalar("SELECT quantity FROM drugs WHERE id = ?", {scarce}).toLongLong();
        QVERIFY(scarceLeft >= 0);
        QCOMPARE(scarceLeft, startStock - scarceSold);
        QCOMPARE(env.scalar("SELECT quantity FROM drugs WHERE id = ?", {plenty}).toLongLong(),
                 plentyStock - stored);

        // One "OUT" movement per stored line, and for each drug one unbroken chain of stock levels.
        QList<std::tuple<qint64, qint64, QString>> lines; // drug, quantity, reason
        for (const SaleItem& item : rows<SaleItem>(env, "SELECT * FROM sale_items ORDER BY id"))
            lines.append({item.drugId, item.quantity, StockRules::Reason::sale(item.saleId)});
        QList<std::tuple<qint64, qint64, QString>> moved;
        // Replays the movements from the opening stock: if the first takes 2 of 40 it must record
        // 40 and 38, and the next one for that drug must start at 38. Two tills working from the
        // same old level would break the chain.
        QHash<qint64, qint64> level{{scarce, startStock}, {plenty, plentyStock}};
        for (const StockMovement& m : rows<StockMovement>(env, "SELECT * FROM stock_movements ORDER BY id")) {
            QCOMPARE(m.movementType, StockRules::MovementType::out);
            QCOMPARE(m.previousStock, level.value(m.drugId));
            QCOMPARE(m.newStock, m.previousStock - m.quantity);
            level[m.drugId] = m.newStock;
            moved.append({m.drugId, m.quantity, m.reason.value_or(QString())});
        }
        // Lines and movements are matched as sorted lists, so their order does not matter but a
        // missing or doubled entry still shows.
        std::sort(lines.begin(), lines.end());
        std::sort(moved.begin(), moved.end());
        QCOMPARE(moved, lines);
        QCOMPARE(level.value(scarce), scarceLeft);
    }
};

QTEST_GUILESS_MAIN(ConcurrentTillsTest)
#include "concurrent_tills_test.moc"
