// The reports' and dashboard's database reads give exactly the figures of the row-by-row
// definitions, and follow the writes like every live query.
#include "database/operations_reports.h"
#include "database/operations_sales.h"
#include "database/report_queries.h"
#include "database/stock_rules.h"
#include "logic/dashboard_figures.h"
#include "logic/report_exports.h"
#include "logic/report_figures.h"
#include "logic/report_period.h"
#include "support/report_reference.h"
#include "support/test_environment.h"

#include <QRandomGenerator>
#include <QTest>

// Checks the aggregate reads by computing each result twice: once with the database functions and
// once from plain row lists kept in memory. A single generated database is filled before the
// tests, its tables are copied into lists, and the comparisons filter those lists and pass them to
// the reference functions. The two tests with figures worked out by hand use databases of their
// own, since they need exact amounts or exact delivery counts. The shared lists are read once and
// not refreshed, so a test that writes to the shared database has to come after those that compare
// the written table with its list.
Q_DECLARE_METATYPE(ReportPeriod)

namespace {

// The time defaults to midnight, so a call with a date alone gives the first second of that day,
// which the edge cases rely on.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// Wednesday afternoon; the data spread around it.
const QDateTime now = at(2025, 3, 12, 15, 20, 33).addMSecs(250);

// Amounts in quarters of a shilling add up exactly in any order, so the database's sums and the
// row-by-row sums must be equal to the last bit.
double quarters(QRandomGenerator& random, int max)
{
    // The bound is exclusive: the result runs from 0 to max - 0.25. With a max of 5000 the integer
    // drawn is 0 to 19999, giving 0 to 4999.75. Quarters are exact in binary, which is why sums do
    // not depend on the order of adding.
    return random.bounded(4 * max) / 4.0;
}

void insertSale(Connection& c, const QDateTime& when, double amount, bool cancelled = false)
{
    // The counter is shared by all databases of the process, so receipt numbers do not restart in
    // a new environment and stay distinct within each one.
    static int receipt = 0;
    // The discount is 0 and the same amount is bound twice, so total_amount and final_amount are
    // equal. A case built with this helper cannot tell which of the two columns a read sums up.
    c.execute(
        "INSERT INTO sales (receipt_number, total_amount, discount, final_amount, payment_method, "
        "customer_name, cashier_id, sale_date, is_cancelled) VALUES (?, ?, 0, ?, 'Cash', NULL, 2, ?, ?)",
        {QStringLiteral("R%1").arg(++receipt), amount, amount, toEpochSeconds(when), cancelled ? 1 : 0});
}

// A pharmacy's few months: drugs with repeated names, some deleted; sales in nearly (not quite)
// date order, some cancelled, some on the very edges of days; items of existing and deleted drugs;
// activity rows with equal timestamps and users that are gone.
void fillDatabase(Connection& c)
{
    // The seed is fixed, so each run draws the same data and the size checks in the tests cannot
    // fail by chance. Adding, removing or reordering a draw changes all the values after it.
    QRandomGenerator random(20250312);
    const QStringList names{"Amoxil 250mg", "Panadol 500mg", "Insulin", "Coartem", "Zinc", "ORS", "Cipro"};
    for (int i = 1; i <= 40; ++i) {
        // The name index wraps at seven, so drugs 3, 10 and 17 are all Coartem. Each seventh drug
        // goes to category 99, the others to 1 to 10; the stock test looks for 99 in the overview.
        // Stock of 0 to 29 against reorder levels of 0 to 19 gives drugs on both sides of the low
        // stock rule, and expiry dates reach up to 100 days either way from now.
        c.execute(
            "INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
            "reorder_level, expiry_date, supplier) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Acme')",
            {names[i % names.size()], i % 7 == 0 ? 99 : 1 + i % 10, QStringLiteral("B%1").arg(i),
             quarters(random, 5000), quarters(random, 9000), random.bounded(30), random.bounded(20),
             toEpochSeconds(now.addSecs(random.bounded(200 * 24 * 3600) - 100 * 24 * 3600))});
    }
    QDateTime when = now.addDays(-75);
    for (int i = 1; i <= 400; ++i) {
        when = when.addSecs(random.bounded(5 * 3600 + 1800)); // about 18 days of sales
        // Each 17th sale is dated three days before the running date, which itself stays as it
        // was. Sale 18 continues from the undisturbed date, so a single row is out of order rather
        // than all those after it.
        const QDateTime saleDate = i % 17 == 0 ? when.addSecs(-3 * 24 * 3600) : when;
        // Each 11th sale is cancelled, 36 of the 400, so both the counted and the voided figures
        // have something to add up.
        insertSale(c, saleDate, quarters(random, 80000), i % 11 == 0);
        // The id must be taken before the items are inserted, because each of those inserts
        // replaces the last row id.
        const qint64 saleId = c.lastInsertRowId();
        for (int line = 0, lines = 1 + random.bounded(4); line < lines; ++line) {
            const int drugId = 1 + random.bounded(45); // 41 to 45 never existed
            const qint64 quantity = 1 + random.bounded(5);
            // The item carries its own copy of the name, by the same modulo as the drugs, so an
            // item of drug 45 is named Coartem though no such drug exists. The unit price is 0 and
            // the line's value stands in total_price alone, so revenue derived from the unit price
            // would come out as nothing.
            c.execute(
                "INSERT INTO sale_items (sale_id, drug_id, drug_name, batch_number, quantity, unit_price, "
                "total_price) VALUES (?, ?, ?, 'B', ?, 0, ?)",
                {saleId, drugId, names[drugId % names.size()], quantity, quarters(random, 20000)});
        }
        if (when > now.addDays(2))
            when = now.addDays(-70 + i % 60); // a few runs that start again further back
    }
    // The edges of days and months: the last and first second.
    for (const QDateTime& edge :
         {at(2025, 2, 28, 23, 59, 59), at(2025, 3, 1), at(2025, 3, 11), at(2025, 3, 12), at(2025, 3, 13),
          at(2025, 3, 9, 23, 59, 59), at(2025, 3, 10)})
        insertSale(c, edge, 1000);
    // Deleting after the sales are written leaves items that refer to drugs without a row, and 37
    // of the 40 drugs. Done earlier, it would leave the same orphans but change nothing in the
    // draws.
    c.execute("DELETE FROM drugs WHERE id IN (3, 8, 21)");
    // The times are whole minutes from 0 to 89 before now. With 120 rows for 90 possible values,
    // at least 30 rows repeat a time already used, so the order among equal timestamps matters to
    // the comparison.
    for (int i = 1; i <= 120; ++i)
        c.execute("INSERT INTO activity_logs (user_id, action, module, details, timestamp) "
                  "VALUES (?, 'Login', 'Authentication', NULL, ?)",
                  {1 + random.bounded(5), toEpochSeconds(now.addSecs(-60 * random.bounded(90)))});
}

// The delivery count tells a repeated delivery of equal rows from no delivery at all, which the
// rows alone could not show.
template <class T> struct Latest {
    int deliveries = 0;
    QList<T> rows;
};

// The callback keeps a reference to latest, so that object has to stay alive for as long as the
// query can still deliver.
template <class T> void follow(const LiveQuery<T>& query, QObject* owner, Latest<T>& latest)
{
    query.listen(owner, [&latest](const QList<T>& rows) {
        ++latest.deliveries;
        latest.rows = rows;
    });
}

qint64 addDrug(TestEnvironment& env, const QString& name, qint64 stock, double buyingPrice)
{
    // The reorder level is left to the column's default, on which the low stock checks of the live
    // test depend. A test that needs another level sets it with an update afterwards.
    env.exec("INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
             "expiry_date, supplier) VALUES (?, 1, 'B1', ?, 1000, ?, 1900000000, 'Acme')",
             {name, buyingPrice, stock});
    // The highest id is the new drug's only if no other drug is inserted between the two calls and
    // ids keep rising.
    return env.scalar("SELECT MAX(id) FROM drugs").toLongLong();
}

// Builds a sale of one line whose total is also the sale's total. The unit price is derived from
// it, 1500 for 3 giving 500, so the quantity must not be 0. No sale date is set here.
SaleDraft draftOf(qint64 drugId, const QString& name, qint64 quantity, double lineTotal,
                  const QString& receipt)
{
    SaleDraft draft;
    draft.sale.receiptNumber = receipt;
    draft.sale.totalAmount = lineTotal;
    draft.sale.discount = 0.0;
    draft.sale.finalAmount = lineTotal;
    draft.sale.paymentMethod = QStringLiteral("Cash");
    draft.sale.cashierId = 2;
    SaleItemsCompanion item;
    item.drugId = drugId;
    item.drugName = name;
    item.batchNumber = QStringLiteral("B1");
    item.quantity = quantity;
    item.unitPrice = lineTotal / double(quantity);
    item.totalPrice = lineTotal;
    draft.items = {item};
    return draft;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and that order matters here.
// dashboardAndReportsCountLowStockAlike adds five drugs to the shared database that m_drugs does
// not hold, so the exports and the stock overview, which are compared with m_drugs, have to be
// tested before it.
class ReportQueriesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        TestEnvironment::wait(m_env->db().run([](Connection& c) {
            // One explicit transaction around the whole filling makes well over a thousand inserts
            // a single commit instead of one each.
            c.execute("BEGIN");
            fillDatabase(c);
            c.execute("COMMIT");
        }));
        auto& db = m_env->db();
        // Row order is part of the later comparison: the period's sales are picked from this list
        // in id order and compared as a list with what the database read returns.
        m_sales = TestEnvironment::wait(
            db.run([](Connection& c) { return c.select<Sale>("SELECT * FROM sales ORDER BY id"); }));
        m_items = TestEnvironment::wait(
            db.run([](Connection& c) { return c.select<SaleItem>("SELECT * FROM sale_items ORDER BY id"); }));
        m_drugs = TestEnvironment::wait(db.run([](Connection& c) { return Ops::getAllDrugs(c); }));
        m_users = TestEnvironment::wait(db.getAllUsers());
        // The log is read with the application's own query, so rows with the same timestamp come
        // in the order that query gives them.
        m_logs = TestEnvironment::wait(
            db.run([](Connection& c) { return c.select<ActivityLog>(Sql::activityLogsNewestFirst); }));
    }
    void cleanupTestCase() { m_env.reset(); }

    void periodFiguresMatchTheRowByRowDefinitions_data()
    {
        QTest::addColumn<ReportPeriod>("period");
        // The presets come from the menu itself, so an entry added there is tested without a
        // change here. An entry for which forPreset gives no period is skipped.
        for (const auto& entry : ReportPeriods::menuEntries()) {
            if (const auto period = ReportPeriods::forPreset(entry.value, now))
                QTest::newRow(qPrintable(entry.label)) << *period;
        }
        QTest::newRow("initial") << ReportPeriod::initial(now);
        QTest::newRow("one day") << ReportPeriod::custom(QDate(2025, 3, 1), QDate(2025, 3, 1));
        QTest::newRow("everything") << ReportPeriod::custom(QDate(2020, 1, 1), QDate(2026, 1, 1));
        // The running date starts 75 days before now, in late December 2024, and the earliest
        // shift is three days back, so these two days hold no sale and the reads must agree on
        // empty results.
        QTest::newRow("nothing") << ReportPeriod::custom(QDate(2024, 1, 1), QDate(2024, 1, 2));
    }
    void periodFiguresMatchTheRowByRowDefinitions()
    {
        QFETCH(ReportPeriod, period);
        QList<Sale> periodSales;
        for (const Sale& sale : m_sales) {
            if (!sale.isCancelled && period.contains(sale.saleDate))
                periodSales.append(sale);
        }
        // All four reads run in one job on one connection, over the same bounds, so they describe
        // the same state of the data.
        const auto [summary, base, ranking, listed] =
            TestEnvironment::wait(m_env->db().run([period](Connection& c) {
                return std::tuple(Ops::salesSummary(c, period.start, period.end),
                                  Ops::profitBase(c, period.start, period.end),
                                  Ops::bestSellers(c, period.start, period.end),
                                  Ops::salesBetween(c, period.start, period.end));
            }));
        QCOMPARE(listed, periodSales);
        SalesSummary expected = ReportReference::salesSummary(periodSales);
        // The reference summary is given uncancelled sales only, so the voided count and total are
        // added here from the full list. A cancelled sale may appear in these two figures but not
        // in the count or the total.
        for (const Sale& sale : m_sales) {
            if (sale.isCancelled && period.contains(sale.saleDate)) {
                ++expected.voidedCount;
                expected.voidedTotal += sale.finalAmount;
            }
        }
        QCOMPARE(summary, expected);
        QCOMPARE(base, ReportReference::profitBase(periodSales, m_items, m_drugs));
        QCOMPARE(ranking, ReportReference::bestSellers(periodSales, m_items));
        // Two empty results would also compare equal, so the widest period must show real content:
        // more than 300 counted sales, fewer than all because of the cancelled ones, and a list of
        // latest sales that stops at 10.
        if (QByteArray(QTest::currentDataTag()) == "everything") { // the data are not trivial
            QVERIFY(summary.count > 300 && summary.count < m_sales.size());
            QCOMPARE(summary.latestSales.size(), 10);
            QVERIFY(summary.daily.size() > 10);
            QVERIFY(base.cost > 0 && base.revenue > base.cost);
            QVERIFY(ranking.size() >= 5);
        }
    }

    void exportsHoldEveryRecordOfTheMoment()
    {
        const ReportPeriod period = ReportPeriod::initial(now);
        QList<Sale> periodSales;
        for (const Sale& sale : m_sales) {
            if (!sale.isCancelled && period.contains(sale.saleDate))
                periodSales.append(sale);
        }
        AppDatabase& db = m_env->db();
        // Read a few rows at a time, as a long export reads them, whatever the slice size.
        for (int slice : {7, 5000}) {
            const ReportTable sales =
                ReportExports::readAll(*ReportExports::salesWorkbook(db, period, slice));
            // More than 10 rows also means that the slice of 7 is really exceeded.
            QVERIFY(sales.rows.size() > 10);
            QCOMPARE(sales, Figures::salesWorkbook(periodSales));
            QCOMPARE(ReportExports::readAll(*ReportExports::salesPdf(db, period, slice)),
                     Figures::salesPdf(periodSales));
            QCOMPARE(ReportExports::readAll(*ReportExports::stockWorkbook(db, now, slice)),
                     Figures::stockWorkbook(m_drugs, now));
            QCOMPARE(ReportExports::readAll(*ReportExports::stockPdf(db, now, slice)),
                     Figures::stockPdf(m_drugs, now));
        }
    }

    void monthEdgesHoldTheirLastSecond()
    {
        const auto lastMonth = *ReportPeriods::forPreset("Last Month", now);
        const auto thisMonth = *ReportPeriods::forPreset("This Month", now);
        // This goes through ReportQueries instead of calling the operation directly, so the bounds
        // are tested on the path that callers of that class use.
        const auto dates = [&](const ReportPeriod& p) {
            QList<QDateTime> out;
            for (const Sale& s :
                 TestEnvironment::wait(ReportQueries(m_env->db()).getSalesBetween(p.start, p.end)))
                out << s.saleDate;
            return out;
        };
        // For a moment in March, last month is February. The sale at 23:59:59 on the 28th must be
        // inside and the one a second later, at midnight on 1 March, must be outside and belong to
        // this month.
        QVERIFY(dates(lastMonth).contains(at(2025, 2, 28, 23, 59, 59)));
        QVERIFY(!dates(lastMonth).contains(at(2025, 3, 1)));
        QVERIFY(dates(thisMonth).contains(at(2025, 3, 1)));
    }

    void stockAndActivityMatchTheRowByRowDefinitions()
    {
        const auto [stock, activity] = TestEnvironment::wait(m_env->db().run(
            [](Connection& c) { return std::pair(Ops::stockOverview(c, now), Ops::recentActivity(c)); }));
        QCOMPARE(stock, ReportReference::stockOverview(m_drugs, now));
        // Guards against a comparison of empty figures, and requires that drugs of category 99 are
        // counted under that number.
        QVERIFY(stock.lowStockCount > 0 && stock.expiringCount > 0 && stock.drugsPerCategory.contains(99));
        QCOMPARE(activity, ReportReference::activityRows(m_logs, m_users));
        // The database holds at least 120 activity rows, so 50 shows that the list is cut off at
        // its limit.
        QCOMPARE(activity.size(), 50);
        // User ids are drawn from 1 to 5. A row whose user no longer has an entry must stay in the
        // list with an empty username rather than be dropped.
        QVERIFY(
            std::any_of(activity.begin(), activity.end(), [](const ActivityRow& r) { return !r.username; }));
    }

    // The dashboard's tile and the reports' card count low stock by one rule, so they never
    // differ on the same data.
    void dashboardAndReportsCountLowStockAlike()
    {
        TestEnvironment& env = *m_env;
        // By the rule that stock at or below the reorder level is low, 15/20, 5/10 and 40/50 count
        // while 11/10 and 3/0 do not. A fixed limit of 10 would instead pick 5 and 3, so a read
        // that ignored the drug's own level would give two of these five, not three.
        for (const auto& [stock, reorder] : {std::pair{15, 20}, {5, 10}, {11, 10}, {40, 50}, {3, 0}}) {
            const qint64 id = addDrug(env, QStringLiteral("Drug %1/%2").arg(stock).arg(reorder), stock, 100);
            env.exec("UPDATE drugs SET reorder_level = ? WHERE id = ?", {reorder, id});
        }
        const QDateTime at = QDateTime::currentDateTime();
        const auto [counts, overview] = TestEnvironment::wait(env.db().run([at](Connection& c) {
            return std::pair(Ops::dashboardCounts(c, at.addDays(30)), Ops::stockOverview(c, at));
        }));
        QCOMPARE(counts.lowStock, overview.lowStockCount);
        // The third count is written out in plain SQL, so the two operations cannot agree on a
        // shared wrong rule.
        QCOMPARE(counts.lowStock,
                 env.scalar("SELECT COUNT(*) FROM drugs WHERE quantity <= reorder_level").toLongLong());
    }

    void dashboardCountsAreTheSizesOfTheLists()
    {
        const QDateTime bound = now.addSecs(30 * 24 * 3600);
        const auto [counts, all, low, expiring] =
            TestEnvironment::wait(m_env->db().run([bound](Connection& c) {
                // The counts and the list of expiring drugs must get the same bound, and one job
                // reads them all, so no write can fall between a count and its list.
                return std::tuple(Ops::dashboardCounts(c, bound), c.select<Drug>(Sql::allDrugs),
                                  c.select<Drug>(Sql::lowStockDrugs),
                                  c.select<Drug>(Sql::expiringDrugs, {toEpochSeconds(bound)}));
            }));
        QCOMPARE(counts, (DashboardCounts{all.size(), low.size(), expiring.size()}));
        // Fewer expiring drugs than drugs in total shows that the bound really excludes some.
        QVERIFY(counts.lowStock > 0 && counts.expiring > 0 && counts.expiring < counts.drugs);
    }

    void dashboardMatchesTheRowByRowDefinition_data()
    {
        QTest::addColumn<QDateTime>("moment");
        // The moments sit on the borders of the figures: Monday midnight is the first second of a
        // week, Sunday night the last one, and on 1 March yesterday lies in the previous month.
        // Sales were placed on exactly these seconds, so a border off by one second changes a sum.
        QTest::newRow("wednesday") << now;
        QTest::newRow("monday midnight") << at(2025, 3, 10);
        QTest::newRow("sunday night") << at(2025, 3, 9, 23, 59, 59);
        QTest::newRow("first of the month") << at(2025, 3, 1, 12);
    }
    void dashboardMatchesTheRowByRowDefinition()
    {
        QFETCH(QDateTime, moment);
        const DashboardSales figures = TestEnvironment::wait(
            m_env->db().run([moment](Connection& c) { return Ops::dashboardSales(c, moment); }));
        QCOMPARE(figures, ReportReference::dashboardSales(m_sales, moment));
    }

    void dashboardWeekAndTrend()
    {
        TestEnvironment env;
        TestEnvironment::wait(env.db().run([](Connection& c) {
            insertSale(c, at(2025, 3, 9, 23, 59, 59), 700); // last week's Sunday
            insertSale(c, at(2025, 3, 10, 9), 1000);        // Monday
            insertSale(c, at(2025, 3, 11, 9), 1000);        // yesterday
            insertSale(c, at(2025, 3, 11, 18), 1500, true); // cancelled
            insertSale(c, at(2025, 3, 12), 120);            // today's first second: today's only
            insertSale(c, at(2025, 3, 12, 10), 1000);
            insertSale(c, at(2025, 3, 14, 10), 5000); // Friday, still ahead
        }));
        const DashboardSales figures =
            TestEnvironment::wait(env.db().run([](Connection& c) { return Ops::dashboardSales(c, now); }));
        // The array starts on Monday. Tuesday is 1000 because the cancelled 1500 is left out, and
        // Wednesday is 120 + 1000 = 1120. Sunday's 700 belongs to the week before, and Friday
        // stays 0 although a sale of 5000 is dated there, because it lies after the given moment.
        QCOMPARE(figures.week, (std::array<double, 7>{1000, 1000, 1120, 0, 0, 0, 0}));
        QCOMPARE(figures.today, 1120.0);
        QCOMPARE(figures.yesterday, 1000.0);
        QCOMPARE(figures.yesterdayCount, 1);
        // The trend compares today with yesterday: (1120 - 1000) / 1000 is 12 percent.
        QCOMPARE(DashboardFigures::trendText(figures), std::optional<QString>("+12%"));
        QCOMPARE(DashboardFigures::todaysSalesText(figures), QStringLiteral("UGX 1,120"));
    }

    // Uses a fresh database because the delivery counts are exact, and a write by another test's
    // data would add to them.
    void liveReadsFollowTheWrites()
    {
        TestEnvironment env;
        env.seed();
        const qint64 drugId = addDrug(env, "Amoxil", 11, 300);
        ReportQueries queries(env.db());
        // The sale below is dated by the database's own clock.
        const ReportPeriod period = ReportPeriod::initial(QDateTime::currentDateTime().addDays(1));
        QObject owner;
        Latest<SalesSummary> summary;
        Latest<ProfitBase> profit;
        Latest<BestSeller> ranking;
        Latest<StockOverview> stock;
        Latest<ActivityRow> activity;
        Latest<DashboardSales> dashboard;
        Latest<DashboardCounts> counts;
        follow(queries.watchDashboardCounts(QDateTime::currentDateTime()), &owner, counts);
        follow(queries.watchSalesSummary(period.start, period.end), &owner, summary);
        follow(queries.watchProfitBase(period.start, period.end), &owner, profit);
        follow(queries.watchBestSellers(period.start, period.end), &owner, ranking);
        follow(queries.watchStockOverview(), &owner, stock);
        follow(queries.watchRecentActivity(), &owner, activity);
        follow(queries.watchDashboardSales(QDateTime::currentDateTime()), &owner, dashboard);
        // The first delivery of every query must be in before the sale is written. Otherwise a
        // first read could already contain the sale, and the count of 2 expected below would not
        // be reached.
        QTRY_VERIFY(summary.deliveries && profit.deliveries && ranking.deliveries && stock.deliveries &&
                    activity.deliveries && dashboard.deliveries && counts.deliveries);
        // One drug with 11 in stock is above its reorder level of 10, so nothing is low yet.
        QCOMPARE(counts.rows.first(), (DashboardCounts{1, 0, 0}));
        // An empty period still delivers one row, a summary with default values, whereas the
        // ranking delivers no rows at all.
        QCOMPARE(summary.rows, QList<SalesSummary>{SalesSummary{}});
        QCOMPARE(stock.rows.first().lowStockCount, 0);
        QVERIFY(ranking.rows.isEmpty());

        // A sale: every sales-based figure and the stock follow, once; the activity log does not.
        TestEnvironment::wait(recordSale(env.db(), draftOf(drugId, "Amoxil", 3, 1500, "RCP1")));
        settle(env);
        // Recording a sale touches the sale, its items and the stock, yet each query may deliver
        // just once more: 1 for the first read and 1 for the whole sale.
        QCOMPARE(summary.deliveries, 2);
        QCOMPARE(summary.rows.first().count, 1);
        QCOMPARE(summary.rows.first().total, 1500.0);
        QCOMPARE(profit.deliveries, 2);
        // Revenue is the line total of 1500, cost is 3 units at the buying price of 300, so 900.
        QCOMPARE(profit.rows.first(), (ProfitBase{1500, 900}));
        QCOMPARE(ranking.rows, (QList<BestSeller>{{"Amoxil", 3, 1500}}));
        QCOMPARE(stock.deliveries, 2);
        QCOMPARE(stock.rows.first().lowStockCount, 1); // 8 left, reorder level 10
        QCOMPARE(dashboard.deliveries, 2);
        QCOMPARE(dashboard.rows.first().today, 1500.0);
        QCOMPARE(counts.rows.first(), (DashboardCounts{1, 1, 0})); // 8 left
        QCOMPARE(activity.deliveries, 1);

        // A later buying price raises the cost of past sales.
        DrugsCompanion price;
        price.buyingPrice = 400.0;
        TestEnvironment::wait(env.db().updateDrug(price, drugId));
        settle(env);
        // The cost is worked out from the drug's present buying price, not from one kept with the
        // sale: 3 at 400 is 1200, while the revenue stays 1500.
        QCOMPARE(profit.rows.first(), (ProfitBase{1500, 1200}));

        // Activity rows and renamed users show up in the log.
        ActivityLogsCompanion entry;
        entry.userId = 2;
        entry.action = QStringLiteral("Login");
        entry.module = QStringLiteral("Authentication");
        TestEnvironment::wait(env.db().logActivity(entry));
        settle(env);
        QCOMPARE(activity.rows.size(), 1);
        QCOMPARE(activity.rows.first().username, std::optional<QString>("cashier"));
        // This writes to the users table alone, so the new name arrives only if the activity query
        // also follows that table and reads the name from there.
        env.exec("UPDATE users SET username = 'cashier2' WHERE id = 2");
        settle(env);
        QCOMPARE(activity.rows.first().username, std::optional<QString>("cashier2"));
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    // Copies taken in initTestCase after the filling, used as input for the reference figures.
    // They do not follow later writes to the database.
    QList<Sale> m_sales;
    QList<SaleItem> m_items;
    QList<Drug> m_drugs;
    QList<User> m_users;
    QList<ActivityLog> m_logs;
};

QTEST_GUILESS_MAIN(ReportQueriesTest)
#include "report_queries_test.moc"
