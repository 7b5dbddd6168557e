#pragma once

#include "database/operations_reports.h"
#include "database/records.h"
#include "logic/report_table.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

// The figures, texts and export rows of the reports' views, as plain functions over records and
// over the aggregates that ReportQueries reads. (The row-by-row definitions of those aggregates,
// the tests' reference for the SQL, are in tests/support/report_reference.h.)
namespace Figures {

// ---- shared ----

// An axis label in thousands: value / 1000 rounded to a whole number (halves away from zero), then
// "k": 12,500 gives "13k", 0 gives "0k".
QString thousandsLabel(double value);
// The dashboard's axis label: the whole part of value / 1000, then "k" (12,500 gives "12k").
QString wholeThousandsLabel(double value);
// A tidy top for a value axis that starts at 0: 1, 2 or 5 times a power of ten, at least 1,000,
// with `ticks` ticks whose labels in thousands are whole numbers.
double niceAxisTop(double largestValue, int ticks = 5);
// The smallest tidy step (1, 2, 2.5 or 5 times a power of ten) that is a whole number of
// thousands, at least 1,000, and reaches `wanted`: every line of an axis in thousands then tells
// its value exactly.
double tidyThousandsStep(double wanted);
// A value axis from 0 that fits its largest value closely: of the tidy steps (1, 2, 2.5 or 5
// times a power of ten, whole thousands) over 3 to 6 intervals, the lowest top at or above the
// value (at least 4,000), so that the highest bar reaches well up the chart.
struct AxisScale {
    double top = 4000;
    int ticks = 5; // lines including 0 and the top

    bool operator==(const AxisScale&) const = default;
};
AxisScale fittedAxis(double largestValue);
// part / total x 100 with one decimal and "%"; "0.0%" when total is 0 or less.
QString percentOf(double part, double total);

// ---- sales overview ----

inline constexpr int recentTransactionsLimit = 10;

double averageSale(const SalesSummary& summary); // 0 when there are no sales

struct SalesCards {
    QString totalSales;   // "UGX 1,500,000"
    QString transactions; // "1500", no separator
    QString averageSale;  // "UGX 3" for 2.5
};
SalesCards salesCards(const SalesSummary& summary);
// "Voided: 3 sales, UGX 45,000": the period's voided sales, which no other figure counts.
QString voidedLine(const SalesSummary& summary);
// One point per day with sales: x = the day's 00:00 in ms since the epoch, y = its total.
QList<QPointF> salesTrendPoints(const SalesSummary& summary);
// The customer as the reports show it: the name, or "Walk-in".
QString customerText(const Sale& sale);
// "Receipt #", "Date & Time", "Customer", "Payment", "Amount".
QStringList recentTransactionsHeader();
QStringList recentTransactionCells(const Sale& sale);
ReportTable salesWorkbook(const QList<Sale>& periodSales);
ReportTable salesPdf(const QList<Sale>& periodSales);
// The same a row at a time, for exports that read the period in slices.
QStringList salesWorkbookHeader();
QStringList salesPdfHeader();
ReportRow salesWorkbookRow(const Sale& sale);
QStringList salesPdfRow(const Sale& sale);

// ---- profit and loss ----

// The statement: what the items sold for, less the sales' discounts, against what the items cost at
// today's buying prices. Items whose drug is gone have no known cost: their revenue is shown apart
// and left out of the profit, which would otherwise count it as costing nothing.
struct ProfitLoss {
    double revenue = 0;            // the items' totals, before discounts
    double discounts = 0;          // the sales' discounts
    double netRevenue = 0;         // revenue - discounts
    double unknownCostRevenue = 0; // part of revenue whose cost is unknown
    double cost = 0;               // at current buying prices
    double profit = 0;             // netRevenue - unknownCostRevenue - cost
    double margin = 0; // profit / (netRevenue - unknownCostRevenue) x 100, 0 when that is 0 or less

    bool operator==(const ProfitLoss&) const = default;
    bool isLoss() const { return profit < 0; }
};
ProfitLoss profitLoss(const ProfitBase& base);

struct ProfitCards {
    QString totalRevenue; // net of discounts
    QString totalCost;
    QString netProfit;    // "UGX -2,000" for a loss (shown red)
    QString profitMargin; // "33.3%"
};
ProfitCards profitCards(const ProfitLoss& figures);
// The three bars: net revenue, cost and the magnitude of the profit (red when it is a loss).
QList<double> profitBars(const ProfitLoss& figures);
// "Metric" / "Value (UGX)", then Revenue, Cost, Net Profit and the unrounded margin as numbers, then
// Discounts, Net Revenue and Revenue at Unknown Cost.
ReportTable profitLossWorkbook(const ProfitLoss& figures);
// The statement's label/value lines as the screen and the PDF show them: "Revenue:" "UGX 10,000",
// "Discounts:", "Net Revenue:", "Cost (at current buying prices):", the revenue of unknown cost when
// there is any, "Net Profit:", "Profit Margin:" "20.0%".
QList<QPair<QString, QString>> profitLossPdfLines(const ProfitLoss& figures);

// ---- stock analysis ----

inline constexpr int criticalItemsLimit = 10;

double stockValue(const Drug& drug); // base units x the selling price of one
// "Out of Stock", "OK" or "Low Stock", with " | Expiring" when expiring soon.
QString stockStatus(const Drug& drug, const QDateTime& now);
// The critical table's label: "Out of Stock" at 0, otherwise "Low Stock".
QString criticalStatus(const Drug& drug);

struct StockCards {
    QString totalItems;
    QString stockValue;
    QString lowStock;
    QString expiringSoon;
};
StockCards stockCards(const StockOverview& overview);

// A category's section of the pie and its legend entry, in category list order. Sections of
// count 0 are kept for the legend; the chart leaves them out.
struct CategorySlice {
    QString name;
    QColor color;
    qint64 count = 0;
    QString label; // share of all drug rows, "25.0%" ("0.0%" when there are no drugs)
};
QColor categoryColor(int position);
QList<CategorySlice> categorySlices(const StockOverview& overview, const QList<DrugCategory>& categories);
// "Drug Name", "Batch No.", "Current Stock", "Reorder Level", "Status".
QStringList criticalItemsHeader();
QStringList criticalItemCells(const Drug& drug);
ReportTable stockWorkbook(const QList<Drug>& drugs, const QDateTime& now);
ReportTable stockPdf(const QList<Drug>& drugs, const QDateTime& now);
QStringList stockWorkbookHeader();
QStringList stockPdfHeader();
ReportRow stockWorkbookRow(const Drug& drug, const QDateTime& now);
QStringList stockPdfRow(const Drug& drug, const QDateTime& now);

// ---- best sellers ----

inline constexpr int rankingLimit = 20;

double totalRevenue(const QList<BestSeller>& ranking); // over all entries, not only those shown

struct PodiumCard {
    QString title; // "🥇 Top Seller", "🥈 Runner Up", "🥉 Third Place"
    QString drugName;
    QString revenue; // "UGX 6,000"
    QColor color;
};
QList<PodiumCard> podium(const QList<BestSeller>& ranking); // up to three
// "Rank", "Drug Name", "Units Sold", "Revenue", "% of Total".
QStringList rankingHeader();
QStringList rankingCells(int rank, const BestSeller& entry, double totalRevenue);
ReportTable bestSellersWorkbook(const QList<BestSeller>& ranking); // the first twenty
ReportTable bestSellersPdf(const QList<BestSeller>& ranking);

// ---- activity log ----

inline constexpr int activityRowsLimit = 50;

QColor moduleColor(const QString& module);
// "Time", "User", "Action", "Module", "Details".
QStringList activityHeader();
// The time as "dd/MM HH:mm", the user name or "Unknown", the action, the module, the details or
// "-" when there are none (an empty text stays empty).
QStringList activityCells(const ActivityRow& row);

} // namespace Figures
