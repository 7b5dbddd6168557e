// The period index finds a period's sales, items and stock movements by bisection over the row ids
// where the dates follow the ids, scans where they do not, and finds the rows it has not checked yet
// by the database's own indexes: whatever the order of the file and however much of it is checked,
// every period read gives exactly the figures of the full scan, the newest rows included.
#include "database/migrations.h"
#include "database/operations.h"
#include "database/operations_history.h"
#include "database/operations_reports.h"
#include "database/period_index.h"
#include "database/stock_queries.h"
#include "database/stock_rules.h"
#include "support/test_environment.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

const QDateTime origin(QDate(2025, 1, 1), QTime(8, 0));

// How the sales of a case are dated, in insert order: runs of `count` sales, the first at `fromHour`
// hours after the origin and each next one `stepSeconds` later (a negative step goes back in time
// at every row; a step of 0 puts them all on one second).
struct Run {
    int count;
    int fromHour;
    int stepSeconds;
};

// What happens to the file after the index has read it (or part of it).
enum class After { Nothing, UpdateBreaksOrder, InsertGoingBack, DeleteSome, InsertInOrder };

struct Case {
    QList<Run> runs;
    bool randomDates = false;
    bool itemsOutOfOrder = false;
    int checkedRows = -1; // rows the index has checked before the reads (which then run in a
                          // transaction, where a read leaves the rest unchecked); -1: all
    After after = After::Nothing;
    bool columnIndexes = true; // false: a database of a version before the indexes on the dates
};

// Checks the whole index (or only its first rows) before the reads.
void check(Connection& c, int rows)
{
    c.periods().reset();
    if (rows < 0) {
        while (c.periods().checkSome(c)) {
        }
        return;
    }
    c.periods().salesByDate().checkSome(c, rows);
    c.periods().itemsBySale().checkSome(c, rows);
    c.periods().movementsByDate().checkSome(c, rows);
}

qint64 addSale(Connection& c, const QDateTime& when, double amount, bool cancelled)
{
    static int receipt = 0;
    c.execute(
        "INSERT INTO sales (receipt_number, total_amount, discount, final_amount, payment_method, "
        "cashier_id, "
        "sale_date, is_cancelled) VALUES (?, ?, 0, ?, 'Cash', 2, ?, ?)",
        {QStringLiteral("P%1").arg(++receipt), amount, amount, toEpochSeconds(when), cancelled ? 1 : 0});
    return c.lastInsertRowId();
}

// An item with its stock movement, dated with its sale: mostly OUT, some IN and adjustments, by
// three users.
void addItem(Connection& c, qint64 saleId, int drug, int quantity, double total)
{
    c.execute("INSERT INTO sale_items (sale_id, drug_id, drug_name, batch_number, quantity, unit_price, "
              "total_price) "
              "VALUES (?, ?, ?, 'B', ?, 1, ?)",
              {saleId, drug, QStringLiteral("Drug %1").arg(drug), quantity, total});
    const qint64 item = c.lastInsertRowId();
    const QString type = item % 5 == 0   ? StockRules::MovementType::in
                         : item % 7 == 0 ? StockRules::MovementType::adjustment
                                         : StockRules::MovementType::out;
    c.execute("INSERT INTO stock_movements (drug_id, movement_type, quantity, previous_stock, new_stock, "
              "user_id, movement_date) SELECT ?, ?, ?, 50, 49, ?, sale_date FROM sales WHERE id = ?",
              {drug, type, item % 7 == 0 ? -quantity : quantity, 1 + item % 3, saleId});
}

// Builds the case's sales (with items and a few cancelled sales); gives their dates in id order.
void build(Connection& c, const Case& spec)
{
    QRandomGenerator random(7);
    for (int d = 1; d <= 8; ++d)
        c.execute(
            "INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
            "expiry_date, supplier) VALUES (?, ?, ?, ?, 100, 50, 0, 'Acme')",
            {QStringLiteral("Drug %1").arg(d), 1 + d % 2, QStringLiteral("B%1").arg(d), 10.0 * d});
    QList<QPair<qint64, int>> items; // sale id, drug
    int n = 0;
    for (const Run& run : spec.runs) {
        for (int i = 0; i < run.count; ++i, ++n) {
            const QDateTime when =
                spec.randomDates ? origin.addSecs(random.bounded(30 * 24 * 3600))
                                 : origin.addSecs(qint64(run.fromHour) * 3600 + qint64(i) * run.stepSeconds);
            const qint64 sale = addSale(c, when, 0.25 * (1 + n % 400), n % 13 == 0);
            for (int line = 0; line <= n % 3; ++line)
                items.append({sale, 1 + (n + line) % 9}); // drug 9 does not exist: revenue without cost
        }
    }
    if (spec.itemsOutOfOrder) {
        // A file merged from two tills: the second half of the items was written first.
        const qsizetype half = items.size() / 2;
        items = items.mid(half) + items.first(half);
    }
    for (const auto& [sale, drug] : std::as_const(items))
        addItem(c, sale, drug, 1 + drug % 3, 1.5 * drug);
}

void alter(Connection& c, After after)
{
    switch (after) {
    case After::Nothing:
        break;
    case After::UpdateBreaksOrder:
        // A date moved far back in the middle of an ordered stretch.
        c.execute("UPDATE sales SET sale_date = ? WHERE id = 150", {toEpochSeconds(origin.addDays(-20))});
        c.execute("UPDATE sales SET sale_date = ? WHERE id = 40", {toEpochSeconds(origin.addDays(90))});
        c.execute("UPDATE stock_movements SET movement_date = ? WHERE id = 222",
                  {toEpochSeconds(origin.addDays(-20))});
        c.execute("UPDATE drugs SET buying_price = 77.5 WHERE id = 3"); // the kept prices follow
        break;
    case After::InsertGoingBack:
        // The clock was set back before these sales.
        for (int i = 0; i < 5; ++i) {
            const qint64 sale = addSale(c, origin.addSecs(3600 * (10 + i)), 7.5, false);
            addItem(c, sale, 2, 1, 3);
        }
        break;
    case After::DeleteSome:
        c.execute("DELETE FROM sales WHERE id % 7 = 3 OR id BETWEEN 100 AND 180");
        c.execute("DELETE FROM stock_movements WHERE id % 5 = 1 OR id BETWEEN 300 AND 420");
        c.execute("DELETE FROM drugs WHERE id = 4"); // its items lose their cost
        break;
    case After::InsertInOrder:
        for (int i = 0; i < 5; ++i) {
            const qint64 sale = addSale(c, origin.addDays(200).addSecs(60 * i), 2.5, false);
            addItem(c, sale, 3, 2, 9);
        }
        break;
    }
}

// What a database of a version before the indexes on the dates lacks.
void dropColumnIndexes(Connection& c)
{
    for (const char* index : {Migrations::salesByDate, Migrations::itemsBySale, Migrations::movementsByDate})
        c.execute(QStringLiteral("DROP INDEX %1").arg(QString::fromLatin1(index)));
}

// The rows of the table that lie in the ranges.
qint64 rowsIn(Connection& c, const QString& table, const IdRanges& ranges)
{
    qint64 rows = 0;
    for (const IdRange& r : ranges)
        rows += c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id >= ? AND id <= ?").arg(table),
                         {r.first, r.last})
                    .toLongLong();
    return rows;
}

// Every period read, with the index or with the full scan.
struct Figures {
    SalesSummary summary;
    QList<qint64> saleIds;
    qint64 count = 0;
    ProfitBase profit;
    QList<BestSeller> ranking;
    DashboardSales dashboard;
    QList<MovementsReport> movements; // no filter, then each filter alone
    QList<MovementLine> movementLines;
    SaleHistoryTotals historyTotals;
    QList<QList<SaleHistoryRow>> historyPages; // newest first, then a later page by amount

    bool operator==(const Figures&) const = default;
};

Figures read(Connection& c, const QDateTime& start, const QDateTime& end)
{
    Figures f;
    f.summary = Ops::salesSummary(c, start, end, 25);
    for (const Sale& sale : Ops::salesBetween(c, start, end))
        f.saleIds.append(sale.id);
    f.count = Ops::countSalesBetween(c, start, end);
    f.profit = Ops::profitBase(c, start, end);
    f.ranking = Ops::bestSellers(c, start, end);
    f.dashboard = Ops::dashboardSales(c, end);
    for (const MovementFilter& filter :
         {MovementFilter{}, MovementFilter{StockRules::MovementType::out, {}, {}}, MovementFilter{{}, 2, {}},
          MovementFilter{{}, {}, 3}})
        f.movements.append(Ops::movementsReport(c, start, end, filter, 25));
    f.movementLines = Ops::movementsBetween(c, start, end, {});
    const SaleHistoryFilter history{start, end, {}};
    f.historyTotals = Ops::saleHistoryTotals(c, history);
    f.historyPages = {Ops::saleHistoryPage(c, history, {}, 0, 30),
                      Ops::saleHistoryPage(c, history, {SaleHistoryColumn::Amount, false}, 5, 30)};
    return f;
}

} // namespace

Q_DECLARE_METATYPE(Case)

class PeriodIndexTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameFiguresAsTheFullScan_data()
    {
        QTest::addColumn<Case>("spec");
        QTest::addColumn<int>("ordered"); // ordered stretches of the sales once checked; -1: not checked
        // Sales every 20 minutes for eleven days.
        const Run day{800, 0, 1200};
        QTest::newRow("dates follow the ids") << Case{{day}} << 1;
        QTest::newRow("clock set back once") << Case{{{400, 0, 1200}, {400, 24, 1200}}} << 2;
        QTest::newRow("three stretches going back and forth")
            << Case{{{300, 100, 900}, {300, 0, 900}, {300, 50, 900}}} << 3;
        QTest::newRow("a few rows going back in the middle")
            << Case{{{300, 0, 1200}, {20, 10, 1200}, {300, 120, 1200}}} << 2;
        QTest::newRow("every row going back") << Case{{{500, 300, -700}}} << -1;
        QTest::newRow("no order at all") << Case{{{700, 0, 0}}, true} << -1;
        QTest::newRow("all on one second") << Case{{{300, 5, 0}}} << 1;
        QTest::newRow("items written out of order") << Case{{day}, false, true} << 1;
        // Rows not checked yet are found by the database's index on the column, or scanned without it.
        QTest::newRow("half checked, the rest by the dates' index")
            << Case{{{300, 0, 1200}, {300, 10, 1200}}, false, false, 250} << -1;
        QTest::newRow("half checked, the rest scanned")
            << Case{{{300, 0, 1200}, {300, 10, 1200}}, false, false, 250, After::Nothing, false} << -1;
        QTest::newRow("nothing checked yet") << Case{{day}, false, false, 0} << -1;
        QTest::newRow("nothing checked yet, clock set back")
            << Case{{{400, 0, 1200}, {400, 24, 1200}}, false, false, 0} << -1;
        QTest::newRow("nothing checked yet, no order at all") << Case{{{700, 0, 0}}, true, false, 0} << -1;
        QTest::newRow("nothing checked yet, items written out of order") << Case{{day}, false, true, 0} << -1;
        QTest::newRow("nothing checked yet, a few rows going back in the middle")
            << Case{{{300, 0, 1200}, {20, 10, 1200}, {300, 120, 1200}}, false, false, 0} << -1;
        QTest::newRow("nothing checked yet, deleted sales")
            << Case{{day}, false, false, 0, After::DeleteSome} << -1;
        QTest::newRow("nothing checked yet, no index on the dates")
            << Case{{{400, 0, 1200}, {400, 24, 1200}}, false, false, 0, After::Nothing, false} << -1;
        QTest::newRow("an update breaks the order after the check")
            << Case{{day}, false, false, -1, After::UpdateBreaksOrder} << -1;
        QTest::newRow("new sales going back after the check")
            << Case{{day}, false, false, -1, After::InsertGoingBack} << 2;
        QTest::newRow("new sales in order after the check")
            << Case{{day}, false, false, -1, After::InsertInOrder} << 1;
        QTest::newRow("deleted sales") << Case{{day}, false, false, -1, After::DeleteSome} << 1;
    }
    void sameFiguresAsTheFullScan()
    {
        QFETCH(Case, spec);
        QFETCH(int, ordered);
        TestEnvironment env;
        TestEnvironment::wait(env.db().transaction([&](Connection& c) {
            build(c, spec);
            if (!spec.columnIndexes)
                dropColumnIndexes(c);
        }));
        TestEnvironment::wait(env.db().run([&](Connection& c) {
            check(c, -1);
            c.periods().buyingPrices(c); // kept from now on: the writes below must reach them
        }));
        // Written as its own job, so that the worker notes the changed rows as after any write.
        TestEnvironment::wait(env.db().transaction([&](Connection& c) { alter(c, spec.after); }));

        const QList<QPair<QDateTime, QDateTime>> periods{
            {origin.addDays(-400), origin.addDays(400)},                 // everything
            {origin.addDays(3), origin.addDays(5).addSecs(-1)},          // two days inside
            {origin.addSecs(11 * 3600), origin.addSecs(30 * 3600)},      // where stretches overlap
            {origin.addSecs(24 * 3600), origin.addSecs(24 * 3600)},      // one second, on a sale
            {origin.addDays(-30), origin.addDays(-1)},                   // before the first sale
            {origin.addDays(9), origin.addDays(9).addSecs(20 * 60 - 1)}, // a single sale's slot
            {origin.addDays(199), origin.addDays(201)},                  // the far end
        };
        // One job: the worker's own background check cannot complete a partial one in between.
        const auto [results, stretches] = TestEnvironment::wait(env.db().run([&](Connection& c) {
            const bool partly = spec.checkedRows >= 0;
            if (partly) {
                check(c, spec.checkedRows);
                c.execute(QStringLiteral("BEGIN"));
            }
            QList<QPair<Figures, Figures>> out;
            for (const auto& [start, end] : periods) {
                const Figures indexed = read(c, start, end);
                c.periods().setEnabled(false);
                out.append({indexed, read(c, start, end)});
                c.periods().setEnabled(true);
            }
            if (partly)
                c.execute(QStringLiteral("ROLLBACK"));
            return std::pair(out, c.periods().salesByDate().orderedStretches());
        }));
        for (qsizetype i = 0; i < results.size(); ++i)
            QVERIFY2(results[i].first == results[i].second, qPrintable(QStringLiteral("period %1").arg(i)));
        if (ordered >= 0)
            QCOMPARE(stretches, ordered);
    }

    void checksInTheBackgroundAndAfterEachWrite()
    {
        TestEnvironment env;
        TestEnvironment::wait(env.db().transaction([](Connection& c) { build(c, Case{{{600, 0, 600}}}); }));
        // The worker checks when it has nothing else to do.
        QVERIFY(QTest::qWaitFor([&] {
            return TestEnvironment::wait(env.db().run([](Connection& c) {
                return c.periods().salesByDate().isChecked() && c.periods().itemsBySale().isChecked();
            }));
        }));
        // A day's read then looks at that day's few rows only (of 600 sales and about 1200 movements).
        const auto [looked, movementsLooked] = TestEnvironment::wait(env.db().run([](Connection& c) {
            const qint64 from = toEpochSeconds(origin.addDays(2)), to = toEpochSeconds(origin.addDays(3));
            return std::pair(
                rowsIn(c, QStringLiteral("sales"), c.periods().sales(c, from, to)),
                rowsIn(c, QStringLiteral("stock_movements"), c.periods().movements(c, from, to)));
        }));
        QVERIFY2(looked >= 144 && looked <= 146,
                 qPrintable(QString::number(looked))); // 24 h of a sale every 10 min
        QVERIFY2(movementsLooked >= 280 && movementsLooked <= 300,
                 qPrintable(QString::number(movementsLooked)));
        // A sale recorded with the clock set back splits the ids in two stretches at once.
        env.exec("INSERT INTO sales (receipt_number, total_amount, final_amount, payment_method, cashier_id, "
                 "sale_date) "
                 "VALUES ('late', 1, 1, 'Cash', 1, ?)",
                 {toEpochSeconds(origin.addDays(-1))});
        QCOMPARE(TestEnvironment::wait(env.db().run([](Connection& c) {
                     return c.periods().salesByDate().orderedStretches() +
                            c.periods().salesByDate().scannedStretches();
                 })),
                 2);
        // A file closed (a restore puts another in its place) is checked afresh; a read checks its
        // few hundred rows first.
        const auto [checkedAfterClose, checkedAfterRead] =
            TestEnvironment::wait(env.db().run([](Connection& c) {
                c.close();
                c.ensureOpen();
                const bool known =
                    c.periods().salesByDate().isChecked() || c.periods().salesByDate().orderedStretches() > 0;
                Ops::countSalesBetween(c, origin.addDays(2), origin.addDays(3));
                return std::pair(known, c.periods().salesByDate().isChecked() &&
                                            c.periods().salesByDate().orderedStretches() == 2);
            }));
        QCOMPARE(checkedAfterClose, false);
        QCOMPARE(checkedAfterRead, true);
        // A sale that another process wrote, unseen by this connection, is checked by the next read,
        // which then finds it in an ordered stretch.
        TestEnvironment::wait(env.db().run([](Connection& c) {
            c.execute("INSERT INTO sales (receipt_number, total_amount, final_amount, payment_method, "
                      "cashier_id, sale_date) VALUES ('other', 1, 1, 'Cash', 1, ?)",
                      {toEpochSeconds(origin.addDays(30))});
            c.forgetChanges();
        }));
        const IdRanges later = TestEnvironment::wait(env.db().run([](Connection& c) {
            return c.periods().sales(c, toEpochSeconds(origin.addDays(29)),
                                     toEpochSeconds(origin.addDays(31)));
        }));
        QCOMPARE(later.size(), 1);
        QVERIFY(later.front().ordered);
    }

    // Before the check has run (a file just opened), a day's read looks at that day's rows by the
    // database's indexes on the dates and on the items' sale; without them it scans everything.
    void findsRowsNotCheckedYetByTheDatabasesIndexes()
    {
        TestEnvironment env;
        TestEnvironment::wait(env.db().transaction([](Connection& c) { build(c, Case{{{600, 0, 600}}}); }));
        auto looked = [&] {
            return TestEnvironment::wait(env.db().run([](Connection& c) {
                c.periods().reset();
                c.execute(QStringLiteral("BEGIN")); // a read in a transaction checks nothing itself
                const qint64 from = toEpochSeconds(origin.addDays(2)), to = toEpochSeconds(origin.addDays(3));
                const IdRanges sales = c.periods().sales(c, from, to);
                const QList<qint64> rows{
                    rowsIn(c, QStringLiteral("sales"), sales),
                    rowsIn(c, QStringLiteral("sale_items"), c.periods().itemsOf(c, sales)),
                    rowsIn(c, QStringLiteral("stock_movements"), c.periods().movements(c, from, to))};
                c.execute(QStringLiteral("ROLLBACK"));
                return rows;
            }));
        };
        // 24 h of a sale every 10 min, one to three items (and movements) each.
        const QList<qint64> indexed = looked();
        QVERIFY2(indexed[0] >= 144 && indexed[0] <= 146, qPrintable(QString::number(indexed[0])));
        QVERIFY2(indexed[1] >= 280 && indexed[1] <= 300, qPrintable(QString::number(indexed[1])));
        QVERIFY2(indexed[2] >= 280 && indexed[2] <= 300, qPrintable(QString::number(indexed[2])));
        TestEnvironment::wait(env.db().run(dropColumnIndexes));
        const qint64 items = env.scalar("SELECT COUNT(*) FROM sale_items").toLongLong();
        QCOMPARE(looked(), (QList<qint64>{600, items, items}));
    }
};

QTEST_GUILESS_MAIN(PeriodIndexTest)
#include "period_index_test.moc"
