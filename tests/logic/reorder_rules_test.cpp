// How much to order: consumption over the months a drug was in stock, stock that expires before an
// order can arrive, what is on order, and the supplier's packs; and the stock-out days of a period.
#include "logic/reorder_rules.h"

#include <QTest>
#include <array>

using ReorderRules::Settings;

namespace {

// The window of three months before this day is 01/01/2026 to 31/03/2026; day n of it is first + n.
const QDate today(2026, 4, 1);
const QDate first = ReorderRules::windowStart(today, 3);

struct Facts {
    qint64 stockNow = 50;
    QList<ReorderDrug::Batch> batches; // default: all of stockNow, expiring in a year
    QList<QPair<int, qint64>> changes; // (day of the window, signed units) at noon
    std::array<qint64, 3> soldPerMonth{100, 100, 100};
    int stockedFromDay = -400; // the first batch entered, as a day of the window
    qint64 onOrder = 0;
    qint64 packSize = 1;
};

ReorderDrug drugOf(const Facts& f)
{
    ReorderDrug d;
    d.name = QStringLiteral("Amoxil 500mg");
    d.drugId = 7;
    d.supplierId = 1;
    d.unitCost = 120;
    d.stockNow = f.stockNow;
    d.batches = f.batches.isEmpty() ? QList<ReorderDrug::Batch>{{f.stockNow, today.addDays(365)}} : f.batches;
    for (const auto& [day, units] : f.changes)
        d.changes.append({QDateTime(first.addDays(day), QTime(12, 0)), units});
    for (int m = 0; m < int(f.soldPerMonth.size()); ++m)
        if (f.soldPerMonth[m] > 0)
            d.sold.append({first.addDays(m * 30 + 9), f.soldPerMonth[m]});
    d.firstStocked = first.addDays(f.stockedFromDay);
    d.onOrder = f.onOrder;
    d.packSize = f.packSize;
    return d;
}

Supplier supplier(qint64 leadTimeDays)
{
    Supplier s;
    s.id = 1;
    s.name = QStringLiteral("Abacus Pharma");
    s.leadTimeDays = leadTimeDays;
    return s;
}

} // namespace

Q_DECLARE_METATYPE(Facts)

class ReorderRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two months of cover, a supplier delivering within 7 days.
    void suggestionsWeighConsumptionStockAndOrders_data()
    {
        QTest::addColumn<Facts>("facts");
        QTest::addColumn<double>("perMonth");
        QTest::addColumn<int>("monthsCounted");
        QTest::addColumn<bool>("estimated");
        QTest::addColumn<qint64>("quantity");

        QTest::newRow("steady") << Facts{} << 100.0 << 3 << false << qint64(150);
        // Out of stock from day 35 to a delivery on day 40: February is left out (all three would
        // average 80 and suggest 110).
        Facts stockOut;
        stockOut.changes = {{35, -30}, {40, 50}};
        stockOut.soldPerMonth = {100, 40, 100};
        QTest::newRow("a stock-out month left out") << stockOut << 100.0 << 2 << false << qint64(150);
        // 100 of the 150 units expire in 5 days, before an order placed today can arrive.
        Facts expiring;
        expiring.stockNow = 150;
        expiring.batches = {{100, today.addDays(5)}, {50, today.addDays(200)}};
        QTest::newRow("stock expiring within the lead time")
            << expiring << 100.0 << 3 << false << qint64(150);
        Facts expiringLater = expiring;
        expiringLater.batches = {{100, today.addDays(8)}, {50, today.addDays(200)}};
        QTest::newRow("stock expiring after the lead time")
            << expiringLater << 100.0 << 3 << false << qint64(50);
        Facts packs;
        packs.packSize = 24;
        QTest::newRow("rounded up to the pack")
            << packs << 100.0 << 3 << false << qint64(168); // 7 x 24 for 150
        Facts exactPacks = packs;
        exactPacks.stockNow = 56;
        QTest::newRow("a need of whole packs") << exactPacks << 100.0 << 3 << false << qint64(144);
        Facts onOrder;
        onOrder.onOrder = 120;
        QTest::newRow("stock on order") << onOrder << 100.0 << 3 << false << qint64(30);
        Facts enough;
        enough.stockNow = 400;
        QTest::newRow("enough stock") << enough << 100.0 << 3 << false << qint64(0);
        // First stocked on day 60: only March measures.
        Facts newDrug;
        newDrug.stockedFromDay = 60;
        newDrug.soldPerMonth = {0, 0, 90};
        QTest::newRow("stocked for the last month only") << newDrug << 90.0 << 1 << false << qint64(130);
        // A night at 0 in every month: 84 days in stock throughout sold 252 units.
        Facts everyMonth;
        everyMonth.changes = {{10, -50}, {11, 50}, {40, -50}, {41, 50}, {70, -50}, {71, 50}};
        everyMonth.soldPerMonth = {84, 84, 84};
        QTest::newRow("a stock-out every month") << everyMonth << 90.0 << 0 << true << qint64(130);
    }
    void suggestionsWeighConsumptionStockAndOrders()
    {
        QFETCH(Facts, facts);
        QFETCH(double, perMonth);
        QFETCH(int, monthsCounted);
        QFETCH(bool, estimated);
        QFETCH(qint64, quantity);
        const ReorderRules::Suggestion s =
            ReorderRules::suggest(drugOf(facts), {{1, supplier(7)}}, Settings{3, 2}, today);
        QCOMPARE(s.consumption.perMonth, perMonth);
        QCOMPARE(s.consumption.monthsCounted, monthsCounted);
        QCOMPARE(s.consumption.estimated, estimated);
        QCOMPARE(s.quantity, quantity);
        QCOMPARE(s.quantity % facts.packSize, 0);
        QCOMPARE(s.onOrder, facts.onOrder);
        QCOMPARE(*s.monthsOfStock, double(facts.stockNow) / perMonth);
    }

    // Day by day: the stock-out days of February counted where the stock stood at 0.
    void monthsCountTheirStockOutDays()
    {
        Facts facts;
        facts.changes = {{35, -30}, {40, 50}};
        const QList<ReorderRules::Month> months = ReorderRules::months(drugOf(facts), today, 3);
        QCOMPARE(months.size(), 3);
        QCOMPARE(months[0].first, QDate(2026, 1, 1));
        QCOMPARE(months[2].last, today.addDays(-1));
        QCOMPARE(months[1].stockOutDays, 6); // day 35 to day 40: at 0 at some moment of each
        QCOMPARE(months[1].inStockDays, 24);
        QVERIFY(months[0].counts() && !months[1].counts() && months[2].counts());
    }

    // The list: only what needs ordering, by supplier (none last), then by name.
    void suggestionsAreGroupedBySupplier()
    {
        ReorderDrug a = drugOf({});
        a.name = "Zinnat";
        ReorderDrug b = drugOf({});
        b.name = "Amoxil";
        b.supplierId = 2;
        ReorderDrug c = drugOf({});
        c.name = "Panadol";
        c.supplierId.reset();
        ReorderDrug d = drugOf({.stockNow = 900});
        Supplier other = supplier(7);
        other.id = 2;
        other.name = "Zed Medical";
        const QList<ReorderRules::Suggestion> list =
            ReorderRules::suggestions({a, b, c, d}, {supplier(7), other}, Settings{}, today);
        QStringList order;
        for (const ReorderRules::Suggestion& s : list)
            order << s.supplierName + "/" + s.drugName;
        QCOMPARE(order, (QStringList{"Abacus Pharma/Zinnat", "Zed Medical/Amoxil", "No supplier/Panadol"}));
    }

    // The stock-out days of a period: runs of days, the latest, drugs never out left out.
    void stockOutDaysOfAPeriod()
    {
        StockHistory history;
        history.drugs = {{"Amoxil", 10, QDate(2025, 1, 1), 0}, {"Panadol", 5, QDate(2025, 1, 1), 0}};
        history.drugOfBatch = {{1, 0}, {2, 1}};
        const QDate from(2026, 3, 1), to(2026, 3, 31);
        // Amoxil: out on 3-4 March (sold out at noon, delivered the next afternoon) and from the
        // 20th to the 22nd; the changes sum to 0, so it started the month at its stock now.
        const QList<std::tuple<int, QDateTime, qint64>> changes{
            {0, QDateTime(QDate(2026, 3, 3), QTime(12, 0)), -10},
            {0, QDateTime(QDate(2026, 3, 4), QTime(15, 0)), 10},
            {0, QDateTime(QDate(2026, 3, 20), QTime(9, 0)), -10},
            {0, QDateTime(QDate(2026, 3, 22), QTime(9, 0)), 10}};
        history.drugs[0].changeSince = 0;
        const QList<ReorderRules::StockOuts> outs =
            ReorderRules::stockOuts(history, from, to, [&](const auto& visit) {
                for (const auto& [drug, at, units] : changes)
                    visit(drug, at, units);
            });
        QCOMPARE(outs.size(), 1);
        QCOMPARE(outs[0].drugName, QString("Amoxil"));
        QCOMPARE(outs[0].days, 5);
        QCOMPARE(outs[0].episodes, 2);
        QCOMPARE(outs[0].lastDay, QDate(2026, 3, 22));
        QCOMPARE(outs[0].stockNow, 10);
    }
};

QTEST_APPLESS_MAIN(ReorderRulesTest)
#include "reorder_rules_test.moc"
