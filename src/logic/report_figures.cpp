/*
 * Turns sale, drug, ranking and activity records, and totals already summed elsewhere, into the
 * numbers, texts, colours and table rows that the reports show and export. The functions keep no
 * state between calls apart from constant lookup tables, and where the time matters the caller
 * passes it in. Each export is built from a header and a row function whose cells must stay in the
 * same order. Workbook rows keep counts and amounts as numbers, while PDF rows turn every cell
 * into text first. Axis scaling and percentages are shared helpers at the top.
 */
#include "logic/report_figures.h"

#include "database/pack_levels.h"
#include "util/formatting.h"
#include "util/palette.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Figures {
namespace {

// Digits without decimals, exponent or separators. The zero test also catches negative zero, which
// rounding -400 / 1000 produces and which would otherwise print as "-0". Infinities and NaN read
// "0" as well.
QString wholeNumber(double value)
{
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    return QString::number(value, 'f', 0);
}

} // namespace

// ---- shared ----

QString thousandsLabel(double value)
{
    return wholeNumber(std::round(value / 1000)) + QLatin1Char('k');
}

// Cuts toward zero where thousandsLabel rounds, so 12,999 still gives "12k" and -1,500 gives
// "-1k".
QString wholeThousandsLabel(double value)
{
    return wholeNumber(std::trunc(value / 1000)) + QLatin1Char('k');
}

// Picks a step of 1, 2 or 5 times a power of ten and multiplies it by the number of intervals, one
// fewer than the ticks. For 30,000 and 5 ticks, each of the 4 intervals must cover 7,500; 5,000 is
// too small, so the step is 10,000 and the top 40,000.
double niceAxisTop(double largestValue, int ticks)
{
    // At least one interval, so that a tick count of 1 or less can't lead to a division by zero.
    const int intervals = std::max(1, ticks - 1);
    // Negative values count as 0, which leaves the step at its minimum of 1,000.
    const double wanted = std::max(largestValue, 0.0) / intervals;
    double step = 1000;
    // The break below leaves only the inner loop; this condition then ends the search, because
    // step has reached wanted.
    for (double power = 1000; step < wanted; power *= 10) {
        for (double factor : {1.0, 2.0, 5.0}) {
            step = factor * power;
            if (step >= wanted)
                break;
        }
    }
    return step * intervals;
}

// Tries the candidates in rising order, so the first that passes is the smallest. For 22,000 it
// passes over 10,000 and 20,000 and returns 25,000; for 2,200 it rejects 2,500, which is no whole
// number of thousands, and returns 5,000.
double tidyThousandsStep(double wanted)
{
    double step = 1000;
    // Testing the size alone is enough here: 5 times the power is always a whole number of
    // thousands, so an inner loop that ends without a break has only found steps that are too
    // small.
    for (double power = 1000; step < wanted; power *= 10) {
        for (double factor : {1.0, 2.0, 2.5, 5.0}) {
            step = factor * power;
            // 2.5 is a whole number of thousands only from 10,000 up.
            if (step >= wanted && std::fmod(step, 1000.0) == 0)
                break;
        }
    }
    return step;
}

// Compares the tops that 3 to 6 intervals would give and keeps the lowest. For 13,000 each count
// needs a step of 5,000, so the tops are 20,000, 25,000, 15,000 and 30,000 for 4, 5, 3 and 6
// intervals, and the result is 15,000 with 4 ticks.
AxisScale fittedAxis(double largestValue)
{
    AxisScale best;
    // Written as a negated "greater than" so that NaN, which fails every comparison, also gets the
    // default axis.
    if (!(largestValue > best.top))
        return best;
    // The default top of 4,000 is below the value by now, so no candidate could undercut it;
    // infinity lets the first finite one in.
    best.top = std::numeric_limits<double>::infinity();
    for (int intervals : {4, 5, 3, 6}) { // on equal tops the usual five lines win
        const double step = tidyThousandsStep(largestValue / intervals);
        // The strict comparison keeps the earlier candidate on a tie. For 30,000, both 3 and 6
        // intervals reach exactly 30,000, and 3 wins because it is tried first.
        if (step * intervals < best.top)
            best = {step * intervals, intervals + 1};
    }
    return best;
}

// The test on total avoids dividing by zero, as for an empty stock or ranking.
QString percentOf(double part, double total)
{
    return Fmt::percent(total > 0 ? part / total * 100 : 0.0);
}

// ---- sales overview ----

double averageSale(const SalesSummary& summary)
{
    return summary.count > 0 ? summary.total / double(summary.count) : 0.0;
}

SalesCards salesCards(const SalesSummary& summary)
{
    return {Fmt::money(summary.total), QString::number(summary.count), Fmt::money(averageSale(summary))};
}

// Each arg() fills the lowest numbered marker still left, so the count has to come before the
// amount.
QString voidedLine(const SalesSummary& summary)
{
    return QStringLiteral("Voided: %1 sales, %2")
        .arg(summary.voidedCount)
        .arg(Fmt::money(summary.voidedTotal));
}

// Sorts by time itself, so the order of summary.daily doesn't matter and a line drawn through the
// points runs left to right.
QList<QPointF> salesTrendPoints(const SalesSummary& summary)
{
    QList<QPointF> points;
    points.reserve(summary.daily.size());
    for (const DailyTotal& day : summary.daily)
        points.append(QPointF(double(day.dayStart.toMSecsSinceEpoch()), day.total));
    std::sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    return points;
}

// Only a missing name becomes "Walk-in"; a name that is present but empty stays empty.
QString customerText(const Sale& sale)
{
    return sale.customerName.value_or(QStringLiteral("Walk-in"));
}

QStringList recentTransactionsHeader()
{
    return {QStringLiteral("Receipt #"), QStringLiteral("Date & Time"), QStringLiteral("Customer"),
            QStringLiteral("Payment"), QStringLiteral("Amount")};
}

QStringList recentTransactionCells(const Sale& sale)
{
    return {sale.receiptNumber, Fmt::shownDateTime(sale.saleDate), customerText(sale), sale.paymentMethod,
            Fmt::money(sale.finalAmount)};
}

// The amount column names the currency because its cells are bare numbers; in the PDF the
// formatted amounts carry it.
QStringList salesWorkbookHeader()
{
    return {QStringLiteral("Receipt #"), QStringLiteral("Date"), QStringLiteral("Customer"),
            QStringLiteral("Payment"), QStringLiteral("Amount (UGX)")};
}

QStringList salesPdfHeader()
{
    return {QStringLiteral("Receipt #"), QStringLiteral("Date"), QStringLiteral("Customer"),
            QStringLiteral("Payment"), QStringLiteral("Amount")};
}

// The amount goes in unformatted so that the workbook can store it as a number; the date is
// already text.
ReportRow salesWorkbookRow(const Sale& sale)
{
    return {sale.receiptNumber, Fmt::date(sale.saleDate, Fmt::Pattern::Date), customerText(sale),
            sale.paymentMethod, sale.finalAmount};
}

QStringList salesPdfRow(const Sale& sale)
{
    return {sale.receiptNumber, Fmt::date(sale.saleDate, Fmt::Pattern::Date), customerText(sale),
            sale.paymentMethod, Fmt::money(sale.finalAmount)};
}

ReportTable salesWorkbook(const QList<Sale>& periodSales)
{
    ReportTable table{salesWorkbookHeader(), {}};
    table.rows.reserve(periodSales.size());
    for (const Sale& sale : periodSales)
        table.rows.append(salesWorkbookRow(sale));
    return table;
}

// Copies each row cell by cell because a list of strings is not a ReportRow; each string becomes a
// text cell, the only kind a PDF table takes.
ReportTable salesPdf(const QList<Sale>& periodSales)
{
    ReportTable table{salesPdfHeader(), {}};
    table.rows.reserve(periodSales.size());
    for (const Sale& sale : periodSales) {
        ReportRow row;
        for (const QString& cell : salesPdfRow(sale))
            row.append(cell);
        table.rows.append(std::move(row));
    }
    return table;
}

// ---- profit and loss ----

ProfitLoss profitLoss(const ProfitBase& base)
{
    ProfitLoss figures;
    figures.revenue = base.revenue;
    figures.discounts = base.discounts;
    figures.netRevenue = base.revenue - base.discounts;
    figures.unknownCostRevenue = base.unknownCostRevenue;
    figures.cost = base.cost;
    const double costedRevenue = figures.netRevenue - base.unknownCostRevenue;
    figures.profit = costedRevenue - base.cost;
    // Without costed revenue there is nothing to divide by, so the margin is 0 even when the
    // profit is negative.
    figures.margin = costedRevenue > 0 ? figures.profit / costedRevenue * 100 : 0.0;
    return figures;
}

ProfitCards profitCards(const ProfitLoss& figures)
{
    return {Fmt::money(figures.netRevenue), Fmt::money(figures.cost), Fmt::money(figures.profit),
            Fmt::percent(figures.margin)};
}

// The sign of the profit is lost here, so whoever draws the bars has to ask isLoss() to tell a
// loss from a gain.
QList<double> profitBars(const ProfitLoss& figures)
{
    return {figures.netRevenue, figures.cost, std::fabs(figures.profit)};
}

// Unlike the PDF lines, the unknown-cost row is written even when it is 0, so the sheet keeps the
// same rows for every period. The margin is a percentage under a currency heading, which is why
// its label carries "(%)".
ReportTable profitLossWorkbook(const ProfitLoss& figures)
{
    return {{QStringLiteral("Metric"), QStringLiteral("Value (UGX)")},
            {{QStringLiteral("Revenue"), figures.revenue},
             {QStringLiteral("Cost"), figures.cost},
             {QStringLiteral("Net Profit"), figures.profit},
             {QStringLiteral("Profit Margin (%)"), figures.margin},
             {QStringLiteral("Discounts"), figures.discounts},
             {QStringLiteral("Net Revenue"), figures.netRevenue},
             {QStringLiteral("Revenue at Unknown Cost"), figures.unknownCostRevenue},
             {QStringLiteral("Cost Basis"), QStringLiteral("Current buying prices")}}};
}

// Discounts are negated so that the lines read as a sum: revenue 10,000 and discounts -1,000 lead
// to net revenue 9,000.
QList<QPair<QString, QString>> profitLossPdfLines(const ProfitLoss& figures)
{
    QList<QPair<QString, QString>> lines{
        {QStringLiteral("Revenue:"), Fmt::money(figures.revenue)},
        {QStringLiteral("Discounts:"), Fmt::money(-figures.discounts)},
        {QStringLiteral("Net Revenue:"), Fmt::money(figures.netRevenue)},
        {QStringLiteral("Cost (at current buying prices):"), Fmt::money(figures.cost)}};
    if (figures.unknownCostRevenue != 0)
        lines.append({QStringLiteral("Revenue at unknown cost (drugs since deleted):"),
                      Fmt::money(figures.unknownCostRevenue)});
    lines.append({QStringLiteral("Net Profit:"), Fmt::money(figures.profit)});
    lines.append({QStringLiteral("Profit Margin:"), Fmt::percent(figures.margin)});
    return lines;
}

// ---- stock analysis ----

double stockValue(const Drug& drug)
{
    return double(drug.quantity) * drug.sellingPrice;
}

// Zero is tested first, so an empty drug reads "Out of Stock" whatever its reorder level. Stock
// equal to the level is already low: with a level of 10, 11 is "OK" and 10 is "Low Stock". The
// expiry note is added to any of the three.
QString stockStatus(const Drug& drug, const QDateTime& now)
{
    QString status = drug.quantity == 0                  ? QStringLiteral("Out of Stock")
                     : drug.quantity > drug.reorderLevel ? QStringLiteral("OK")
                                                         : QStringLiteral("Low Stock");
    if (Ops::isExpiringSoon(drug.expiryDate, now))
        status += QStringLiteral(" | Expiring");
    return status;
}

// Looks at neither the reorder level nor the expiry date, so it suits only drugs already picked as
// critical; a well-stocked one would read "Low Stock" too.
QString criticalStatus(const Drug& drug)
{
    return drug.quantity == 0 ? QStringLiteral("Out of Stock") : QStringLiteral("Low Stock");
}

StockCards stockCards(const StockOverview& overview)
{
    return {QString::number(overview.drugCount), Fmt::money(overview.stockValue),
            QString::number(overview.lowStockCount), QString::number(overview.expiringCount)};
}

// Colours repeat after ten positions. The double remainder keeps the index in 0 to 9 for negative
// positions as well: -1 % 10 is -1 in C++, and adding 10 gives 9.
QColor categoryColor(int position)
{
    static const QRgb palette[10] = {Palette::primary, Palette::secondary, Palette::warning, Palette::error,
                                     Palette::info,    Palette::purple,    Palette::teal,    Palette::warning,
                                     Palette::pink,    Palette::indigo};
    return QColor::fromRgba(palette[((position % 10) + 10) % 10]);
}

// The colour follows the place in the category list, so a category of count 0 still uses one up
// and the others keep theirs when counts change. Shares are taken of drugCount, not of the slices'
// sum: 5 of 20 drugs give "25.0%".
QList<CategorySlice> categorySlices(const StockOverview& overview, const QList<DrugCategory>& categories)
{
    QList<CategorySlice> slices;
    slices.reserve(categories.size());
    for (int i = 0; i < categories.size(); ++i) {
        const qint64 count = overview.drugsPerCategory.value(categories[i].id, 0);
        slices.append({categories[i].name, categoryColor(i), count,
                       percentOf(double(count), double(overview.drugCount))});
    }
    return slices;
}

QStringList criticalItemsHeader()
{
    return {QStringLiteral("Drug Name"), QStringLiteral("Batch No."), QStringLiteral("Current Stock"),
            QStringLiteral("Reorder Level"), QStringLiteral("Status")};
}

QStringList criticalItemCells(const Drug& drug)
{
    // Stock counts base units; a drug with packs reads its pack equivalent beside them.
    const PackLevels units = PackLevels::of(drug);
    return {drug.name, drug.batchNumber, units.withEquivalent(drug.quantity),
            units.baseUnits(drug.reorderLevel), criticalStatus(drug)};
}

QStringList stockWorkbookHeader()
{
    return {QStringLiteral("Drug Name"),   QStringLiteral("Batch"),       QStringLiteral("Quantity"),
            QStringLiteral("Value (UGX)"), QStringLiteral("Expiry Date"), QStringLiteral("Status")};
}

QStringList stockPdfHeader()
{
    return {QStringLiteral("Drug Name"), QStringLiteral("Batch"),       QStringLiteral("Quantity"),
            QStringLiteral("Value"),     QStringLiteral("Expiry Date"), QStringLiteral("Status")};
}

// Quantity stays a plain count of base units here, where the PDF row adds the pack equivalent as
// text.
ReportRow stockWorkbookRow(const Drug& drug, const QDateTime& now)
{
    return {drug.name,
            drug.batchNumber,
            drug.quantity,
            stockValue(drug),
            Fmt::date(drug.expiryDate, Fmt::Pattern::Date),
            stockStatus(drug, now)};
}

QStringList stockPdfRow(const Drug& drug, const QDateTime& now)
{
    return {drug.name,
            drug.batchNumber,
            PackLevels::of(drug).withEquivalent(drug.quantity),
            Fmt::money(stockValue(drug)),
            Fmt::date(drug.expiryDate, Fmt::Pattern::Date),
            stockStatus(drug, now)};
}

ReportTable stockWorkbook(const QList<Drug>& drugs, const QDateTime& now)
{
    ReportTable table{stockWorkbookHeader(), {}};
    table.rows.reserve(drugs.size());
    for (const Drug& drug : drugs)
        table.rows.append(stockWorkbookRow(drug, now));
    return table;
}

ReportTable stockPdf(const QList<Drug>& drugs, const QDateTime& now)
{
    ReportTable table{stockPdfHeader(), {}};
    table.rows.reserve(drugs.size());
    for (const Drug& drug : drugs) {
        ReportRow row;
        for (const QString& cell : stockPdfRow(drug, now))
            row.append(cell);
        table.rows.append(std::move(row));
    }
    return table;
}

// ---- best sellers ----

double totalRevenue(const QList<BestSeller>& ranking)
{
    double total = 0;
    for (const BestSeller& entry : ranking)
        total += entry.revenue;
    return total;
}

// Takes the entries in the order given without sorting, so the ranking must arrive best first.
// Fewer than three entries give fewer cards.
QList<PodiumCard> podium(const QList<BestSeller>& ranking)
{
    static const QString titles[3] = {QStringLiteral("🥇 Top Seller"), QStringLiteral("🥈 Runner Up"),
                                      QStringLiteral("🥉 Third Place")};
    static const QColor colors[3] = {QColor::fromRgba(Palette::warning), QColor::fromRgba(Palette::textHint),
                                     QColor::fromRgb(Palette::bronze)};
    QList<PodiumCard> cards;
    for (int i = 0; i < 3 && i < ranking.size(); ++i)
        cards.append({titles[i], ranking[i].drugName, Fmt::money(ranking[i].revenue), colors[i]});
    return cards;
}

QStringList rankingHeader()
{
    return {QStringLiteral("Rank"), QStringLiteral("Drug Name"), QStringLiteral("Units Sold"),
            QStringLiteral("Revenue"), QStringLiteral("% of Total")};
}

// The caller passes the total in, so it can be summed once for the whole table instead of once per
// row.
QStringList rankingCells(int rank, const BestSeller& entry, double totalRevenue)
{
    return {QString::number(rank), entry.drugName, QString::number(entry.quantity), Fmt::money(entry.revenue),
            percentOf(entry.revenue, totalRevenue)};
}

ReportTable bestSellersWorkbook(const QList<BestSeller>& ranking)
{
    ReportTable table{{QStringLiteral("Rank"), QStringLiteral("Drug Name"), QStringLiteral("Units Sold"),
                       QStringLiteral("Revenue (UGX)")},
                      {}};
    // Stops at whichever comes first, the limit or the end of the ranking. The cast on the rank
    // selects the integer kind of ReportCell explicitly.
    for (int i = 0; i < rankingLimit && i < ranking.size(); ++i)
        table.rows.append({qint64(i + 1), ranking[i].drugName, ranking[i].quantity, ranking[i].revenue});
    return table;
}

ReportTable bestSellersPdf(const QList<BestSeller>& ranking)
{
    ReportTable table{{QStringLiteral("Rank"), QStringLiteral("Drug Name"), QStringLiteral("Units Sold"),
                       QStringLiteral("Revenue (UGX)")},
                      {}};
    for (int i = 0; i < rankingLimit && i < ranking.size(); ++i)
        table.rows.append({QString::number(i + 1), ranking[i].drugName, QString::number(ranking[i].quantity),
                           Fmt::money(ranking[i].revenue)});
    return table;
}

// ---- activity log ----

QColor moduleColor(const QString& module)
{
    static const QHash<QString, QRgb> colors{{QStringLiteral("Sales"), Palette::success},
                                             {QStringLiteral("Inventory"), Palette::secondary},
                                             {QStringLiteral("Authentication"), Palette::warning},
                                             {QStringLiteral("Users"), Palette::info}};
    return QColor::fromRgba(colors.value(module, Palette::textHint));
}

QStringList activityHeader()
{
    return {QStringLiteral("Time"), QStringLiteral("User"), QStringLiteral("Action"),
            QStringLiteral("Module"), QStringLiteral("Details")};
}

QStringList activityCells(const ActivityRow& row)
{
    return {Fmt::date(row.log.timestamp, Fmt::Pattern::DayMonthTime),
            row.username.value_or(QStringLiteral("Unknown")), row.log.action, row.log.module,
            row.log.details.value_or(QStringLiteral("-"))};
}

} // namespace Figures
