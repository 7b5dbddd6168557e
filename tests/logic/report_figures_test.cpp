// The reports' figures, texts and export rows, computed from records without a window.
#include "documents/export_names.h"
#include "logic/report_figures.h"
#include "logic/stock_figures.h"
#include "support/report_reference.h"
#include "util/formatting.h"

#include <QTest>

// Lets QFETCH and addColumn carry a list of amounts, the column type that averageSale uses.
Q_DECLARE_METATYPE(QList<double>)

namespace {

// Builds a local date and time. The hour, minute and second default to 0, so at(2025, 3, 1) is the
// midnight that the daily totals are compared with.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// Makes an undiscounted cash sale: the total and the final amount are equal, so a test about
// discounts has to set the fields apart itself. Without a customer the name stays nullopt, which
// the tables show as "Walk-in".
Sale sale(qint64 id, const QDateTime& when, double amount, std::optional<QString> customer = std::nullopt)
{
    Sale s;
    s.id = id;
    // The id is added to a fixed number, so sale 1 gets RCP1736848800001 and sale 25 gets
    // RCP1736848800025. The expected rows further down spell these out, so a change to the number
    // has to be made there too.
    s.receiptNumber = QStringLiteral("RCP%1").arg(1736848800000 + id);
    s.totalAmount = amount;
    s.finalAmount = amount;
    s.paymentMethod = QStringLiteral("Cash");
    s.customerName = std::move(customer);
    s.cashierId = 1;
    s.saleDate = when;
    return s;
}

// Makes a sold item from its line total; the unit price is worked back from it, for example 1,500
// for 3 units gives 500. The quantity must not be 0, or the unit price is no longer a finite
// number.
SaleItem item(qint64 id, qint64 saleId, qint64 drugId, const QString& name, qint64 quantity, double total)
{
    SaleItem i;
    i.id = id;
    i.saleId = saleId;
    i.drugId = drugId;
    i.drugName = name;
    i.batchNumber = QStringLiteral("B");
    i.quantity = quantity;
    i.unitPrice = total / double(quantity);
    i.totalPrice = total;
    return i;
}

// The name and batch follow from the id, so drug 15 is "Drug 15" in batch "B15". The buying price
// is half the selling price, which lets a stock value show which of the two it was computed from.
Drug drug(qint64 id, qint64 quantity, qint64 reorderLevel, const QDateTime& expiry, double price = 100,
          qint64 category = 1)
{
    Drug d;
    d.id = id;
    d.name = QStringLiteral("Drug %1").arg(id);
    d.batchNumber = QStringLiteral("B%1").arg(id);
    d.categoryId = category;
    d.buyingPrice = price / 2;
    d.sellingPrice = price;
    d.quantity = quantity;
    d.reorderLevel = reorderLevel;
    d.expiryDate = expiry;
    return d;
}

DrugCategory category(qint64 id, const QString& name)
{
    DrugCategory c;
    c.id = id;
    c.name = name;
    return c;
}

// The action is the same for each entry, which is why the expected cells of activityCells all read
// "Update User". Passing nullopt as details makes an entry without any, which is not the same as
// one with empty text.
ActivityLog log(qint64 id, qint64 userId, const QDateTime& when,
                const QString& module = QStringLiteral("Users"),
                std::optional<QString> details = QStringLiteral("Done"))
{
    ActivityLog l;
    l.id = id;
    l.userId = userId;
    l.action = QStringLiteral("Update User");
    l.module = module;
    l.details = std::move(details);
    l.timestamp = when;
    return l;
}

User user(qint64 id, const QString& name, bool active = true)
{
    User u;
    u.id = id;
    u.username = name;
    u.isActive = active;
    return u;
}

// Works only for a cell holding text: std::get throws std::bad_variant_access for a cell that
// holds a number, such as the amount column of a workbook.
QString text(const ReportCell& cell)
{
    return std::get<QString>(cell);
}

} // namespace

// The tests build records with the helpers above, have ReportReference sum them up, and pass the
// result to Figures, whose cards, cells and export rows are compared as exact texts and numbers.
// Qt Test runs a function once for each row that its _data function adds.
class ReportFiguresTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---- shared ----

    void axisLabels_data()
    {
        // The two labels differ in what happens to the part below a thousand: one rounds it, the
        // other drops it.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("rounded");
        QTest::addColumn<QString>("wholePart");
        QTest::newRow("zero") << 0.0 << "0k"
                              << "0k";
        // 12,500 is 12.5 thousand: rounding gives 13k, dropping the fraction gives 12k.
        QTest::newRow("half up") << 12500.0 << "13k"
                                 << "12k";
        QTest::newRow("below half") << 499.0 << "0k"
                                    << "0k";
        QTest::newRow("whole") << 50000.0 << "50k"
                               << "50k";
        QTest::newRow("no separator") << 1500000.0 << "1500k"
                                      << "1500k";
        // Both work symmetrically around zero: -12.5 rounds away from zero to -13 and is cut
        // towards zero to -12. A plain floor would give -13 for the second label as well.
        QTest::newRow("negative") << -12500.0 << "-13k"
                                  << "-12k";
        // -0.4 thousand comes to zero in both labels, and the text must then carry no minus sign:
        // "0k", not "-0k".
        QTest::newRow("small negative") << -400.0 << "0k"
                                        << "0k";
    }
    void axisLabels()
    {
        QFETCH(double, value);
        QFETCH(QString, rounded);
        QFETCH(QString, wholePart);
        QCOMPARE(Figures::thousandsLabel(value), rounded);
        QCOMPARE(Figures::wholeThousandsLabel(value), wholePart);
    }

    void niceAxisTopGivesWholeThousandTicks()
    {
        // With nothing to show, the axis still runs to 4,000, so its height is not zero and its
        // four steps are whole thousands.
        QCOMPARE(Figures::niceAxisTop(0), 4000.0);
        QCOMPARE(Figures::niceAxisTop(3000), 4000.0);
        // 72,000 fits under four steps of 20,000, giving 80,000. With 6 as the second argument the
        // top is 100,000, which is five such steps.
        QCOMPARE(Figures::niceAxisTop(72000), 80000.0);
        QCOMPARE(Figures::niceAxisTop(72000, 6), 100000.0);
        QCOMPARE(Figures::niceAxisTop(1234567), 2000000.0);
        // These values check two properties and no exact top. 4,001 lies just above the smallest
        // top: a quarter of the top must be whole thousands, so the next one possible is 8,000.
        for (double largest : {1.0, 999.0, 4001.0, 38000.0, 9.9e6}) {
            const double top = Figures::niceAxisTop(largest);
            QVERIFY(top >= largest);
            QCOMPARE(std::fmod(top / 4, 1000.0), 0.0);
        }
    }

    // The highest bar reaches well up the chart: the axis top is the closest tidy figure above it.
    void axisFitsTheHighestBar_data()
    {
        // The tick count includes the line at zero, so the axis has one step fewer than ticks.
        // 4,100 gets a top of 5,000 with 6 ticks, which is five steps of 1,000.
        QTest::addColumn<double>("largest");
        QTest::addColumn<double>("top");
        QTest::addColumn<int>("ticks");
        QTest::newRow("nothing") << 0.0 << 4000.0 << 5;
        QTest::newRow("small") << 3500.0 << 4000.0 << 5;
        QTest::newRow("just over the floor") << 4100.0 << 5000.0 << 6;
        QTest::newRow("half of the old top") << 41000.0 << 50000.0 << 6;
        // The number of steps varies to stay close to the bar: six steps of 20,000 make 120,000
        // here, while 41,000 gets five steps of 10,000.
        QTest::newRow("a busy day") << 117000.0 << 120000.0 << 7;
        // A bar may touch the top: a figure that is already tidy gets no extra step above it.
        QTest::newRow("round figure") << 80000.0 << 80000.0 << 5;
        // Five steps of 250,000. niceAxisTop goes up to 2,000,000 for the same figure, because it
        // keeps to its four steps.
        QTest::newRow("millions") << 1234567.0 << 1250000.0 << 6;
    }
    void axisFitsTheHighestBar()
    {
        QFETCH(double, largest);
        QFETCH(double, top);
        QFETCH(int, ticks);
        const Figures::AxisScale scale = Figures::fittedAxis(largest);
        QCOMPARE(scale, (Figures::AxisScale{top, ticks}));
        QCOMPARE(std::fmod(scale.top / (scale.ticks - 1), 1000.0), 0.0); // whole thousands on every line
    }

    void exportNames_data()
    {
        // The kind travels as an int and is cast back to ReportKind in the test, so the enum needs
        // no metatype declaration of its own.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("names"); // sheet, dialog, file, PDF title, job
        // The names do not follow one pattern: this file name keeps its space and the dialog title
        // does not name the report, whereas the other kinds have file names without spaces. In all
        // four the job name is the file name without ".xlsx".
        QTest::newRow("sales") << int(ReportKind::SalesOverview)
                               << QStringList{"Sales Report", "Save Excel Report",
                                              "Sales Report_20250114.xlsx", "Sales Report",
                                              "Sales Report_20250114"};
        QTest::newRow("profit") << int(ReportKind::ProfitLoss)
                                << QStringList{"Profit & Loss", "Save Profit & Loss Report",
                                               "ProfitLoss_20250114.xlsx", "Profit & Loss Report",
                                               "ProfitLoss_20250114"};
        QTest::newRow("stock") << int(ReportKind::StockAnalysis)
                               << QStringList{"Stock Report", "Save Stock Report",
                                              "StockReport_20250114.xlsx", "Stock Analysis Report",
                                              "StockReport_20250114"};
        QTest::newRow("best sellers")
            << int(ReportKind::BestSellers)
            << QStringList{"Best Sellers", "Save Best Sellers Report", "BestSellers_20250114.xlsx",
                           "Best Sellers Report", "BestSellers_20250114"};
    }
    void exportNames()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, names);
        // The date goes into the names as yyyyMMdd, so 14 January 2025 becomes 20250114.
        const auto n = ExportNames::of(ReportKind(kind), QDate(2025, 1, 14));
        // The list must keep the column's order of sheet, dialog, file, PDF title and job, since
        // the names are compared by position.
        QCOMPARE((QStringList{n.sheetName, n.saveDialogTitle, n.fileName, n.pdfTitle, n.jobName}), names);
    }

    // ---- sales overview ----

    void noSalesIsAnOrdinaryState()
    {
        // An empty period must give zeros and empty tables. The average is the delicate one, since
        // it would otherwise divide 0 by 0.
        const SalesSummary summary = ReportReference::salesSummary({});
        const auto cards = Figures::salesCards(summary);
        QCOMPARE(cards.totalSales, QStringLiteral("UGX 0"));
        QCOMPARE(cards.transactions, QStringLiteral("0"));
        QCOMPARE(cards.averageSale, QStringLiteral("UGX 0"));
        QVERIFY(Figures::salesTrendPoints(summary).isEmpty());
        QVERIFY(summary.latestSales.isEmpty());
        // The header is there even without rows, so an empty export still has its column titles.
        // The workbook names the currency in the header because its amount cells are bare numbers.
        QCOMPARE(Figures::salesWorkbook({}).header,
                 QStringList({"Receipt #", "Date", "Customer", "Payment", "Amount (UGX)"}));
        QVERIFY(Figures::salesWorkbook({}).rows.isEmpty());
        // The PDF header says just "Amount", as each of its cells carries "UGX" in its text.
        QCOMPARE(Figures::salesPdf({}).header,
                 QStringList({"Receipt #", "Date", "Customer", "Payment", "Amount"}));
        QVERIFY(Figures::salesPdf({}).rows.isEmpty());
    }

    void averageSale_data()
    {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QString>("average");
        // 5 over 2 sales is 2.5 and shows as 3. Rounding halves to the even number would give 2,
        // so this row tells the two ways apart.
        QTest::newRow("2.5 goes up") << QList<double>{2, 3} << "UGX 3";
        QTest::newRow("2.4 goes down") << QList<double>{2.4} << "UGX 2";
        QTest::newRow("a third") << QList<double>{1, 2, 2} << "UGX 2";
        // 3,001 over 2 sales is 1,500.5, which goes up to 1,501 and gets its thousands separator
        // after the rounding.
        QTest::newRow("thousands") << QList<double>{1000, 2001} << "UGX 1,501";
    }
    void averageSale()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(QString, average);
        QList<Sale> sales;
        for (double amount : amounts)
            sales.append(sale(sales.size() + 1, at(2025, 3, 1, 9), amount));
        QCOMPARE(Figures::salesCards(ReportReference::salesSummary(sales)).averageSale, average);
    }

    void dailyTotalsMakeOnePointPerDayWithSales()
    {
        // The sales are out of date order on purpose, and the last is one second before midnight,
        // so the test covers both the sorting of days and the end of a day.
        const QList<Sale> sales{sale(1, at(2025, 3, 3, 9), 1000), sale(2, at(2025, 3, 1, 9), 700),
                                sale(3, at(2025, 3, 1, 17, 30), 800), sale(4, at(2025, 3, 3, 23, 59, 59), 1)};
        const SalesSummary summary = ReportReference::salesSummary(sales);
        QCOMPARE(summary.count, 4);
        QCOMPARE(summary.total, 2501.0);
        // Each total is keyed by the midnight that starts its day, earliest first: 700 + 800 on 1
        // March and 1,000 + 1 on 3 March.
        QCOMPARE(summary.daily, (QList<DailyTotal>{{at(2025, 3, 1), 1500}, {at(2025, 3, 3), 1001}}));
        const QList<QPointF> points = Figures::salesTrendPoints(summary);
        QCOMPARE(points.size(), 2); // 2 March has no point
        // The x value is the day's local midnight in milliseconds since the epoch, so the gap
        // between two points matches the real distance in time.
        QCOMPARE(points[0], QPointF(double(at(2025, 3, 1).toMSecsSinceEpoch()), 1500));
        QCOMPARE(points[1], QPointF(double(at(2025, 3, 3).toMSecsSinceEpoch()), 1001));
    }

    void tableShowsTheTenLatestNewestFirstWhileExportsHoldAll()
    {
        QList<Sale> sales;
        // One sale a minute from 08:01 on, in ascending order. Only the second has a customer
        // name, so the same list covers both the name and the "Walk-in" text.
        for (int i = 1; i <= 25; ++i)
            sales.append(sale(i, at(2025, 3, 1, 8).addSecs(60 * i), 1000,
                              i == 2 ? std::optional<QString>("Amina") : std::nullopt));
        const SalesSummary summary = ReportReference::salesSummary(sales);
        // Sales 16 to 25, turned round so that sale 25 comes first.
        QList<Sale> latest = sales.mid(15);
        std::reverse(latest.begin(), latest.end());
        QCOMPARE(summary.latestSales, latest);
        QCOMPARE(Figures::recentTransactionsHeader(),
                 QStringList({"Receipt #", "Date & Time", "Customer", "Payment", "Amount"}));
        QCOMPARE(Figures::recentTransactionCells(sales[0]),
                 QStringList({"RCP1736848800001", "01/03/2025 08:01", "Walk-in", "Cash", "UGX 1,000"}));
        QCOMPARE(Figures::recentTransactionCells(sales[1])[2], QStringLiteral("Amina"));

        // The export keeps the order of the list it is given, oldest first here, unlike the table
        // on screen. Its amount is a number that a spreadsheet can sum up, and its date has no
        // time.
        const ReportTable workbook = Figures::salesWorkbook(sales);
        QCOMPARE(workbook.rows.size(), 25);
        QCOMPARE(workbook.rows[0],
                 (ReportRow{QStringLiteral("RCP1736848800001"), QStringLiteral("01/03/2025"),
                            QStringLiteral("Walk-in"), QStringLiteral("Cash"), 1000.0}));
        QCOMPARE(text(workbook.rows[1][2]), QStringLiteral("Amina"));
        const ReportTable pdf = Figures::salesPdf(sales);
        QCOMPARE(pdf.rows.size(), 25);
        // Sale 25 is the last row. The amount is finished text here, where the workbook has the
        // number 1000.0.
        QCOMPARE(pdf.rows[24],
                 (ReportRow{QStringLiteral("RCP1736848800025"), QStringLiteral("01/03/2025"),
                            QStringLiteral("Walk-in"), QStringLiteral("Cash"), QStringLiteral("UGX 1,000")}));
    }

    // The tables on screen follow the "Date Format" setting; the exports keep their fixed format.
    void screenTablesFollowTheDateFormatWhileExportsKeepTheirs()
    {
        // One moment is used for the sale and the movement, so all three screen tables should show
        // the same text.
        const QDateTime moment = at(2025, 3, 1, 8, 1);
        MovementLine line;
        line.movement.movementDate = moment;
        line.movement.movementType = QStringLiteral("OUT");
        line.drugName = QStringLiteral("Drug 1");
        const QList<Sale> sales{sale(1, moment, 1000)};

        // The format is shared state that outlasts this call, so it has to be set back before the
        // function ends.
        Fmt::showDatesAs(QStringLiteral("YYYY-MM-DD"));
        const QString shown = QStringLiteral("2025-03-01 08:01");
        const QStringList onScreen{Figures::recentTransactionCells(sales[0])[1],
                                   StockFigures::movementCells(line)[0],
                                   StockFigures::stockCardCells(line)[0]};
        // The exports are built while the other format is still in force; built after the reset,
        // they would show DD/MM/YYYY whether or not they followed the setting.
        const QStringList exported{text(Figures::salesWorkbook(sales).rows[0][1]),
                                   text(StockFigures::movementsWorkbook({line}).rows[0][0])};
        // The reset comes before the comparisons because a failing QCOMPARE returns from the
        // function at once. After it, the format would stay changed and the tests that expect
        // 01/03/2025 on screen would fail too.
        Fmt::showDatesAs(QStringLiteral("DD/MM/YYYY"));
        QCOMPARE(onScreen, QStringList({shown, shown, shown}));
        QCOMPARE(exported, QStringList({QStringLiteral("01/03/2025"), QStringLiteral("01/03/2025 08:01")}));
    }

    void largeCountsHaveNoSeparatorWhileAmountsDo()
    {
        // 1,500 is the point of this test: a count large enough for a separator, if one were used.
        // The amounts add up to 1,500,000.
        QList<Sale> sales;
        for (int i = 1; i <= 1500; ++i)
            sales.append(sale(i, at(2025, 3, 1).addSecs(i), 1000));
        const auto cards = Figures::salesCards(ReportReference::salesSummary(sales));
        QCOMPARE(cards.transactions, QStringLiteral("1500"));
        QCOMPARE(cards.totalSales, QStringLiteral("UGX 1,500,000"));
    }

    // ---- profit and loss ----

    void profitCountsItemTotalsAtTodaysBuyingPrices()
    {
        Drug bought = drug(1, 10, 5, at(2026, 1, 1));
        // Replaces the helper's buying price of 50, so that the expected cost is 3 x 300.
        bought.buyingPrice = 300;
        // The helper sets both amounts to 9,500; the next two lines turn that into 10,000 before a
        // discount of 500.
        Sale discounted = sale(1, at(2025, 3, 1), 9500);
        discounted.totalAmount = 10000;
        discounted.discount = 500; // on the whole sale
        const QList<Sale> period{discounted};
        // Drug 99 is missing from the drugs passed in, which is how a deleted drug looks here: its
        // item still has a name and a total, but there is no buying price to look up.
        const QList<SaleItem> items{item(1, 1, 1, "Amoxil", 3, 1500), item(2, 1, 99, "Withdrawn", 1, 8500),
                                    item(3, 2, 1, "Amoxil", 5, 2500)}; // sale 2 is outside the period
        const ProfitBase base = ReportReference::profitBase(period, items, {bought});
        // 1,500 + 8,500 from the two items of sale 1. The 2,500 of sale 2 stays out, because that
        // sale is not in the list of the period.
        QCOMPARE(base.revenue, 10000.0); // before the discount
        QCOMPARE(base.discounts, 500.0);
        // 3 units at 300. The item of drug 99 adds nothing to the cost, so its revenue has to be
        // kept apart or it would look like pure profit.
        QCOMPARE(base.cost, 900.0);
        QCOMPARE(base.unknownCostRevenue, 8500.0); // the deleted drug's item has no cost
    }

    // Profit is what the sales took in after their discounts, less the cost of the items whose
    // cost is known; the revenue of items of deleted drugs is shown apart and never counted as
    // profit.
    void profitFigures_data()
    {
        // The rows fill ProfitBase by position: revenue, cost, discounts, revenue at unknown cost.
        // Fields left out are 0.
        QTest::addColumn<ProfitBase>("base");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<double>("profit");
        QTest::addColumn<double>("margin");
        QTest::addColumn<bool>("loss");
        QTest::newRow("no sales") << ProfitBase{} << QStringList{"UGX 0", "UGX 0", "UGX 0", "0.0%"} << 0.0
                                  << 0.0 << false;
        QTest::newRow("a third") << ProfitBase{3000, 2000}
                                 << QStringList{"UGX 3,000", "UGX 2,000", "UGX 1,000", "33.3%"} << 1000.0
                                 << 1000.0 / 3000.0 * 100 << false;
        QTest::newRow("a loss") << ProfitBase{10000, 12000}
                                << QStringList{"UGX 10,000", "UGX 12,000", "UGX -2,000", "-20.0%"} << -2000.0
                                << -20.0 << true;
        // With no revenue to divide by, the margin is given as 0, while the loss of 500 still
        // shows and still counts as a loss.
        QTest::newRow("cost without revenue")
            << ProfitBase{0, 500} << QStringList{"UGX 0", "UGX 500", "UGX -500", "0.0%"} << -500.0 << 0.0
            << true;
        // 3,000 - 500 leaves 2,500 taken in; less the cost of 2,000 that is a profit of 500, and
        // the margin is measured against the 2,500, not the 3,000.
        QTest::newRow("discounts come off the profit")
            << ProfitBase{3000, 2000, 500} << QStringList{"UGX 2,500", "UGX 2,000", "UGX 500", "20.0%"}
            << 500.0 << 20.0 << false;
        // 9,500 was taken in, but 8,500 of the revenue has no known cost. The profit is 9,500 -
        // 8,500 - 900 = 100, and the margin is taken of the remaining 1,000, hence 10%. The first
        // card still shows the full 9,500.
        QTest::newRow("a deleted drug's items are no profit")
            << ProfitBase{10000, 900, 500, 8500} << QStringList{"UGX 9,500", "UGX 900", "UGX 100", "10.0%"}
            << 100.0 << 10.0 << false;
        // 0 was taken in and 1,000 is at unknown cost, so the margin would be measured against
        // -1,000. Dividing -1,000 by that would claim a margin of 100% on a loss, so it is 0
        // instead.
        QTest::newRow("discount above the costed revenue")
            << ProfitBase{1000, 0, 1000, 1000} << QStringList{"UGX 0", "UGX 0", "UGX -1,000", "0.0%"}
            << -1000.0 << 0.0 << true;
    }
    void profitFigures()
    {
        QFETCH(ProfitBase, base);
        QFETCH(QStringList, cards);
        QFETCH(double, profit);
        QFETCH(double, margin);
        QFETCH(bool, loss);
        const Figures::ProfitLoss pl = Figures::profitLoss(base);
        const double net = base.revenue - base.discounts;
        QCOMPARE(pl.netRevenue, net);
        QCOMPARE(pl.profit, profit);
        const auto c = Figures::profitCards(pl);
        QCOMPARE((QStringList{c.totalRevenue, c.totalCost, c.netProfit, c.profitMargin}), cards);
        QCOMPARE(pl.margin, margin);
        QCOMPARE(pl.isLoss(), loss);
        // The third bar is the size of the result without its sign, so a loss of 2,000 is a bar of
        // 2,000; isLoss() tells the two apart.
        QCOMPARE(Figures::profitBars(pl), (QList<double>{net, base.cost, std::fabs(profit)}));

        // The workbook's first rows keep their order; the new figures follow them.
        const ReportTable workbook = Figures::profitLossWorkbook(pl);
        QCOMPARE(workbook.header, QStringList({"Metric", "Value (UGX)"}));
        // The workbook has all eight rows in every case, with 0 where there is nothing to report,
        // and keeps the values as numbers. Revenue is the figure before discounts, unlike the
        // first card.
        QCOMPARE(workbook.rows,
                 (QList<ReportRow>{{QStringLiteral("Revenue"), base.revenue},
                                   {QStringLiteral("Cost"), base.cost},
                                   {QStringLiteral("Net Profit"), profit},
                                   {QStringLiteral("Profit Margin (%)"), margin},
                                   {QStringLiteral("Discounts"), base.discounts},
                                   {QStringLiteral("Net Revenue"), net},
                                   {QStringLiteral("Revenue at Unknown Cost"), base.unknownCostRevenue},
                                   {QStringLiteral("Cost Basis"), QStringLiteral("Current buying prices")}}));
        // In the PDF the discounts appear as a negative amount, so the lines read as a sum from
        // revenue down to net revenue.
        QList<QPair<QString, QString>> expected{{"Revenue:", Fmt::money(base.revenue)},
                                                {"Discounts:", Fmt::money(-base.discounts)},
                                                {"Net Revenue:", cards[0]},
                                                {"Cost (at current buying prices):", cards[1]}};
        // Unlike in the workbook, this line appears only when there is such revenue, and it stands
        // before the net profit it was taken out of.
        if (base.unknownCostRevenue != 0)
            expected.append(
                {"Revenue at unknown cost (drugs since deleted):", Fmt::money(base.unknownCostRevenue)});
        expected.append({"Net Profit:", cards[2]});
        expected.append({"Profit Margin:", cards[3]});
        QCOMPARE(Figures::profitLossPdfLines(pl), expected);
    }

    // ---- stock analysis ----

    void stockStatus_data()
    {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("reorderLevel");
        QTest::addColumn<qint64>("expiryInSeconds");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("daysLeft");
        // Typed as qint64 so that products such as 90 * day match the column's type, which
        // addColumn fixes and the stream operator checks.
        const qint64 day = 24 * 3600;
        // The reorder level itself already counts as low: 10 of 10 is "Low Stock", 11 is "OK".
        QTest::newRow("at the reorder level")
            << qint64(10) << qint64(10) << 90 * day << "Low Stock" << qint64(90);
        QTest::newRow("one above") << qint64(11) << qint64(10) << 90 * day << "OK" << qint64(90);
        QTest::newRow("out of stock") << qint64(0) << qint64(10) << 90 * day << "Out of Stock" << qint64(90);
        // 0 is also at the reorder level here, but an empty stock is named as such before the
        // level is looked at.
        QTest::newRow("out of stock, reorder 0")
            << qint64(0) << qint64(0) << 90 * day << "Out of Stock" << qint64(90);
        // The expiry part is added to whatever the stock part says. A date that has passed reads
        // "Expiring" too; there is no text of its own for it.
        QTest::newRow("expired yesterday")
            << qint64(0) << qint64(10) << -day << "Out of Stock | Expiring" << qint64(-1);
        // Only whole days count, so 30 days and 20 hours are 30 days and still within the limit.
        // The next row, at 31 days, is the first one outside.
        QTest::newRow("30 days 20 hours")
            << qint64(50) << qint64(10) << 30 * day + 20 * 3600 << "OK | Expiring" << qint64(30);
        QTest::newRow("exactly 31 days") << qint64(50) << qint64(10) << 31 * day << "OK" << qint64(31);
        QTest::newRow("36 hours ahead")
            << qint64(5) << qint64(10) << 36 * 3600LL << "Low Stock | Expiring" << qint64(1);
        // Days are cut towards zero on both sides of now: 12 hours ago is 0 days, and 36 hours ago
        // is -1, just as 36 hours ahead is 1.
        QTest::newRow("12 hours ago")
            << qint64(50) << qint64(10) << -12 * 3600LL << "OK | Expiring" << qint64(0);
        QTest::newRow("36 hours ago")
            << qint64(50) << qint64(10) << -36 * 3600LL << "OK | Expiring" << qint64(-1);
    }
    void stockStatus()
    {
        QFETCH(qint64, quantity);
        QFETCH(qint64, reorderLevel);
        QFETCH(qint64, expiryInSeconds);
        QFETCH(QString, status);
        QFETCH(qint64, daysLeft);
        // A fixed "now" at noon is passed to each call, so the results do not depend on the day
        // the test runs.
        const QDateTime now = at(2025, 1, 14, 12);
        const Drug d = drug(1, quantity, reorderLevel, at(2025, 1, 14, 12).addSecs(expiryInSeconds));
        QCOMPARE(Ops::daysToExpiry(d.expiryDate, now), daysLeft);
        QCOMPARE(Figures::stockStatus(d, now), status);
        // Cell 5 is the status column. Both exports must show the same text as stockStatus,
        // computed for the same moment.
        QCOMPARE(Figures::stockWorkbook({d}, now).rows[0][5], ReportCell(status));
        QCOMPARE(Figures::stockPdf({d}, now).rows[0][5], ReportCell(status));
        const StockOverview overview = ReportReference::stockOverview({d}, now);
        // Drugs that are out of stock are part of the low stock count, although their status text
        // differs.
        QCOMPARE(overview.lowStockCount, quantity <= reorderLevel ? 1 : 0);
        QCOMPARE(overview.expiringCount, status.endsWith("Expiring") ? 1 : 0);
    }

    void stockCardsTableAndExports()
    {
        const QDateTime now = at(2025, 1, 14, 12);
        QList<Drug> drugs;
        // Drugs 1 to 12 have 0 to 11 units, below the reorder level of 20; drugs 13 to 15 have 100
        // and are fine. The categories go round as 2, 3, 1.
        for (int i = 1; i <= 15; ++i)
            drugs.append(drug(i, i <= 12 ? i - 1 : 100, 20, now.addDays(200), 250.5, 1 + i % 3));
        drugs.append(drug(16, 4, 10, now.addDays(10), 100, 77)); // no such category; low and expiring
        const StockOverview overview = ReportReference::stockOverview(drugs, now);
        QCOMPARE(overview.drugCount, 16);
        // The twelve low drugs and drug 16, which has 4 units against a level of 10.
        QCOMPARE(overview.lowStockCount, 13);
        QCOMPARE(overview.expiringCount, 1);
        // Ten of the 13 low drugs are kept, in the order of the input. They are not picked by the
        // smallest stock: drug 16 with 4 units is left out while drug 10 with 9 is in.
        QCOMPARE(overview.criticalItems.size(), 10);
        QCOMPARE(overview.criticalItems.first().id, 1);
        QCOMPARE(overview.criticalItems.last().id, 10);
        const auto cards = Figures::stockCards(overview);
        // The stock is valued at selling prices; at the helper's buying prices the total would be
        // half of this.
        QCOMPARE((QStringList{cards.totalItems, cards.stockValue, cards.lowStock, cards.expiringSoon}),
                 QStringList({"16", "UGX 92,083", "13", "1"})); // 66 x 250.5 + 300 x 250.5 + 4 x 100
        QCOMPARE(Figures::criticalItemsHeader(),
                 QStringList({"Drug Name", "Batch No.", "Current Stock", "Reorder Level", "Status"}));
        QCOMPARE(Figures::criticalItemCells(overview.criticalItems[0]),
                 QStringList({"Drug 1", "B1", "0", "20", "Out of Stock"}));
        QCOMPARE(Figures::criticalItemCells(overview.criticalItems[1])[4], QStringLiteral("Low Stock"));

        const QList<DrugCategory> categories{category(1, "Antibiotics"), category(2, "Analgesics"),
                                             category(3, "Vitamins"), category(4, "Empty")};
        // The slices follow the order of the categories passed in. Drug 16 belongs to none of
        // them, so it has no slice and the percentages add up to less than 100.
        const auto slices = Figures::categorySlices(overview, categories);
        QCOMPARE(slices.size(), 4);
        QCOMPARE(slices[0].count, 5);                       // ids 3, 6, 9, 12, 15
        QCOMPARE(slices[0].label, QStringLiteral("31.3%")); // of all 16 rows, the orphan included
        QCOMPARE(slices[3].count, 0);
        QCOMPARE(slices[3].label, QStringLiteral("0.0%"));
        QCOMPARE(slices[3].name, QStringLiteral("Empty"));

        const ReportTable workbook = Figures::stockWorkbook(drugs, now);
        QCOMPARE(workbook.header,
                 QStringList({"Drug Name", "Batch", "Quantity", "Value (UGX)", "Expiry Date", "Status"}));
        QCOMPARE(workbook.rows.size(), 16); // every drug, the OK ones too
        // 100 x 250.5 is 25,050, and 200 days after 14 January 2025 is 2 August. Quantity and
        // value are numbers in the workbook and texts in the PDF.
        QCOMPARE(workbook.rows[14], (ReportRow{QStringLiteral("Drug 15"), QStringLiteral("B15"), qint64(100),
                                               25050.0, QStringLiteral("02/08/2025"), QStringLiteral("OK")}));
        const ReportTable pdf = Figures::stockPdf(drugs, now);
        QCOMPARE(pdf.header,
                 QStringList({"Drug Name", "Batch", "Quantity", "Value", "Expiry Date", "Status"}));
        QCOMPARE(pdf.rows[14], (ReportRow{QStringLiteral("Drug 15"), QStringLiteral("B15"),
                                          QStringLiteral("100"), QStringLiteral("UGX 25,050"),
                                          QStringLiteral("02/08/2025"), QStringLiteral("OK")}));
        QCOMPARE(ExportNames::generatedLine(at(2025, 1, 14, 9, 5)),
                 QStringLiteral("Generated: 14/01/2025 09:05"));
    }

    void noDrugsAtAll()
    {
        // The moment does not matter without drugs; what is tested is that zero totals give "0"
        // and "UGX 0", and that a share of no drugs is 0.0%, not a division by zero.
        const StockOverview overview = ReportReference::stockOverview({}, at(2025, 1, 14));
        const auto cards = Figures::stockCards(overview);
        QCOMPARE((QStringList{cards.totalItems, cards.stockValue, cards.lowStock, cards.expiringSoon}),
                 QStringList({"0", "UGX 0", "0", "0"}));
        const auto slices = Figures::categorySlices(overview, {category(1, "A"), category(2, "B")});
        QCOMPARE(slices.size(), 2); // the legend still lists every category
        QCOMPARE(slices[1].label, QStringLiteral("0.0%"));
        QVERIFY(Figures::stockWorkbook({}, at(2025, 1, 14)).rows.isEmpty());
        QVERIFY(Figures::stockPdf({}, at(2025, 1, 14)).rows.isEmpty());
    }

    void categoryColoursRepeatEveryTen()
    {
        // The index wraps after ten, so 10 gives the colour of 0. Within the ten, 2 and 7 are the
        // same, so a colour alone does not identify a category.
        QCOMPARE(Figures::categoryColor(0), QColor::fromRgba(0xFF2E7D32));
        QCOMPARE(Figures::categoryColor(10), Figures::categoryColor(0));
        QCOMPARE(Figures::categoryColor(2), QColor::fromRgba(0xFFFF9800));
        QCOMPARE(Figures::categoryColor(7), Figures::categoryColor(2));
        QCOMPARE(Figures::categoryColor(9), QColor::fromRgba(0xFF3F51B5));
    }

    // ---- best sellers ----

    void rankingByRevenue()
    {
        // Both sales have an amount of 0: the ranking takes its revenue from the items, and the
        // sales only decide which items belong to the period.
        const QList<Sale> period{sale(1, at(2025, 3, 1), 0), sale(2, at(2025, 3, 2), 0)};
        // Items are put together by drug name, not by id: drugs 2 and 4 become one row of 1 + 2
        // units and 1,500 + 3,000. "Tie Late" stands before "Tie Early" in the list although its
        // sale is a day later, so ties go by the position of the item, not by the date.
        const QList<SaleItem> items{item(1, 1, 1, "Bulk Vitamin", 50, 5000),
                                    item(2, 1, 2, "Paracetamol 500mg", 1, 1500),
                                    item(3, 2, 3, "Insulin", 2, 6000),
                                    item(4, 2, 4, "Paracetamol 500mg", 2, 3000), // another batch row
                                    item(5, 2, 5, "Tie Late", 1, 700),
                                    item(6, 1, 6, "Tie Early", 1, 700),
                                    item(7, 3, 3, "Insulin", 9, 99000)}; // sale 3 is not in the period
        const QList<BestSeller> ranking = ReportReference::bestSellers(period, items);
        QCOMPARE(ranking,
                 (QList<BestSeller>{{"Insulin", 2, 6000},
                                    {"Bulk Vitamin", 50, 5000},
                                    {"Paracetamol 500mg", 3, 4500},
                                    {"Tie Late", 1, 700},
                                    {"Tie Early", 1, 700}})); // equal revenue: first occurrence first
        // 6,000 + 5,000 + 4,500 + 700 + 700.
        QCOMPARE(Figures::totalRevenue(ranking), 16900.0);

        const auto cards = Figures::podium(ranking);
        QCOMPARE(cards.size(), 3);
        QCOMPARE(cards[0].title, QStringLiteral("🥇 Top Seller"));
        QCOMPARE(cards[0].revenue, QStringLiteral("UGX 6,000"));
        QCOMPARE(cards[0].color, QColor::fromRgba(0xFFFF9800));
        QCOMPARE(cards[1].title, QStringLiteral("🥈 Runner Up"));
        QCOMPARE(cards[1].color, QColor::fromRgba(0xFF9E9E9E));
        QCOMPARE(cards[2].title, QStringLiteral("🥉 Third Place"));
        QCOMPARE(cards[2].color, QColor(205, 127, 50));
        // With fewer than three drugs there are fewer cards, and no empty places.
        QCOMPARE(Figures::podium(ranking.mid(0, 2)).size(), 2);
        QCOMPARE(Figures::rankingHeader(),
                 QStringList({"Rank", "Drug Name", "Units Sold", "Revenue", "% of Total"}));
        // The rank is passed in counting from 1, and the share is measured against the given
        // total: 6,000 of 16,900 is 35.5%.
        QCOMPARE(Figures::rankingCells(1, ranking[0], 16900),
                 QStringList({"1", "Insulin", "2", "UGX 6,000", "35.5%"}));
    }

    void rankingShowsTwentyOfMore()
    {
        QList<SaleItem> items;
        // Drug i brings 1,000 x i, so the ranking is the reverse of the input: drug 25 comes
        // first, and 6 is the last within the top twenty.
        for (int i = 1; i <= 25; ++i)
            items.append(item(i, 1, i, QStringLiteral("Drug %1").arg(i), i, 1000.0 * i));
        const QList<BestSeller> ranking = ReportReference::bestSellers({sale(1, at(2025, 3, 1), 0)}, items);
        QCOMPARE(ranking.size(), 25);
        const double total = Figures::totalRevenue(ranking);
        QCOMPARE(total, 325000.0);
        // Measured against the top twenty alone, which make 310,000, the share would read 8.1%.
        // The total must therefore come from the full ranking.
        QCOMPARE(Figures::rankingCells(1, ranking[0], total)[4], QStringLiteral("7.7%")); // 25,000 of all 25
        const ReportTable workbook = Figures::bestSellersWorkbook(ranking);
        QCOMPARE(workbook.header, QStringList({"Rank", "Drug Name", "Units Sold", "Revenue (UGX)"}));
        // The ranking itself keeps all 25 drugs; the limit of twenty is applied when the export
        // table is built.
        QCOMPARE(workbook.rows.size(), 20);
        QCOMPARE(workbook.rows[0], (ReportRow{qint64(1), QStringLiteral("Drug 25"), qint64(25), 25000.0}));
        QCOMPARE(workbook.rows[19][0], ReportCell(qint64(20)));
        const ReportTable pdf = Figures::bestSellersPdf(ranking);
        // This PDF header keeps "(UGX)" like the workbook's, unlike the sales PDF, though its
        // cells carry the currency as well.
        QCOMPARE(pdf.header, QStringList({"Rank", "Drug Name", "Units Sold", "Revenue (UGX)"}));
        QCOMPARE(pdf.rows.size(), 20);
        QCOMPARE(pdf.rows[0], (ReportRow{QStringLiteral("1"), QStringLiteral("Drug 25"), QStringLiteral("25"),
                                         QStringLiteral("UGX 25,000")}));
    }

    void noItemsNoPodium()
    {
        // A sale without items yields no ranking, and so neither cards nor rows.
        const QList<BestSeller> ranking = ReportReference::bestSellers({sale(1, at(2025, 3, 1), 0)}, {});
        QVERIFY(ranking.isEmpty());
        QVERIFY(Figures::podium(ranking).isEmpty());
        QVERIFY(Figures::bestSellersWorkbook(ranking).rows.isEmpty());
        QVERIFY(Figures::bestSellersPdf(ranking).rows.isEmpty());
        // A total of 0 must give 0.0% and not the result of dividing 0 by 0.
        QCOMPARE(Figures::rankingCells(1, {"X", 1, 0}, 0)[4], QStringLiteral("0.0%"));
    }

    // ---- activity log ----

    void activityShowsTheFiftyNewest()
    {
        QList<ActivityLog> logs; // newest first, as the live query delivers them
        // Every third entry belongs to user 99, who is not in the list of users. Of the others,
        // even ids belong to user 1 and odd ids to user 2.
        for (int i = 80; i >= 1; --i)
            logs.append(log(i, i % 3 == 0 ? 99 : 1 + i % 2, at(2025, 1, 1).addSecs(60 * i)));
        const QList<ActivityRow> rows =
            ReportReference::activityRows(logs, {user(1, "admin"), user(2, "cashier", false)});
        QCOMPARE(rows.size(), 50);
        QCOMPARE(rows.first().log.id, 80);
        // Ids 80 down to 31 make the fifty.
        QCOMPARE(rows.last().log.id, 31);
        QCOMPARE(Figures::activityCells(rows[0])[1], QStringLiteral("admin"));
        // The row keeps a missing user as an optional without a value; the word "Unknown" is put
        // in only when the cells are made.
        QCOMPARE(rows[1].username, std::optional<QString>("cashier")); // id 79: deactivated, still named
        QCOMPARE(Figures::activityCells(rows[2])[1], QStringLiteral("Unknown")); // id 78: user 99 is gone
        QVERIFY(ReportReference::activityRows({}, {}).isEmpty());
    }

    void activityCells_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QVariant>("details"); // null: none
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QColor>("color");
        QTest::newRow("settings, grey")
            << "Settings" << QVariant("Saved")
            << QStringList{"05/01 14:32", "admin", "Update User", "Settings", "Saved"}
            << QColor::fromRgba(0xFF9E9E9E);
        // No details at all show as a dash, while the next row's empty text stays empty. The
        // QVariant column exists to keep these two cases apart.
        QTest::newRow("no details") << "Users" << QVariant()
                                    << QStringList{"05/01 14:32", "admin", "Update User", "Users", "-"}
                                    << QColor::fromRgba(0xFF2196F3);
        QTest::newRow("empty details")
            << "Authentication" << QVariant("")
            << QStringList{"05/01 14:32", "admin", "Update User", "Authentication", ""}
            << QColor::fromRgba(0xFFFF9800);
        // Module names are matched with their case. A name that is not recognised gets the same
        // grey as "Settings".
        QTest::newRow("lower case is another module")
            << "users" << QVariant("x") << QStringList{"05/01 14:32", "admin", "Update User", "users", "x"}
            << QColor::fromRgba(0xFF9E9E9E);
        QTest::newRow("sales") << "Sales" << QVariant("x")
                               << QStringList{"05/01 14:32", "admin", "Update User", "Sales", "x"}
                               << QColor::fromRgba(0xFF4CAF50);
        QTest::newRow("inventory") << "Inventory" << QVariant("x")
                                   << QStringList{"05/01 14:32", "admin", "Update User", "Inventory", "x"}
                                   << QColor::fromRgba(0xFF1976D2);
    }
    void activityCells()
    {
        QFETCH(QString, module);
        QFETCH(QVariant, details);
        QFETCH(QStringList, cells);
        QFETCH(QColor, color);
        // The cells show this as "05/01 14:32": the seconds are dropped, not rounded up, and the
        // year is left out. A null variant becomes nullopt; an empty text is not null and is
        // passed on as it is.
        const ActivityLog entry = log(1, 1, at(2023, 1, 5, 14, 32, 40), module,
                                      details.isNull() ? std::nullopt : std::optional(details.toString()));
        const QList<ActivityRow> rows = ReportReference::activityRows({entry}, {user(1, "admin")});
        QCOMPARE(Figures::activityCells(rows[0]), cells);
        QCOMPARE(Figures::moduleColor(module), color);
        QCOMPARE(Figures::activityHeader(), QStringList({"Time", "User", "Action", "Module", "Details"}));
    }
};

QTEST_GUILESS_MAIN(ReportFiguresTest)
#include "report_figures_test.moc"
