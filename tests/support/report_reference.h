#pragma once

#include "database/operations_reports.h"
#include "database/records.h"
#include "logic/report_figures.h"

#include <QDateTime>
#include <QList>

// The report and dashboard figures defined row by row over plain record lists: the independent
// reference that the database's aggregate reads (Ops::salesSummary, ReportQueries, ...) must
// match exactly. Deliberately naive: a loop per definition, no SQL.
namespace ReportReference {

// The period's sales (not cancelled, in id order) summed row by row; the latest ones newest first.
SalesSummary salesSummary(const QList<Sale>& periodSales,
                          int latestSalesLimit = Figures::recentTransactionsLimit);
// Items of the period's sales costed at the drugs' buying prices, and the sales' discounts; an item
// whose drug is gone adds its revenue and no cost, apart as revenue of unknown cost.
ProfitBase profitBase(const QList<Sale>& periodSales, const QList<SaleItem>& allItems,
                      const QList<Drug>& drugs);
// Quantity at or under the drug's own reorder level.
bool isLowStock(const Drug& drug);
StockOverview stockOverview(const QList<Drug>& drugs, const QDateTime& now,
                            int criticalLimit = Figures::criticalItemsLimit);
// Entries keyed by the recorded drug name, by revenue highest first; equal revenues keep the order
// in which the names first occur among the items.
QList<BestSeller> bestSellers(const QList<Sale>& periodSales, const QList<SaleItem>& allItems);
// The newest rows (logs already newest first) with their users.
QList<ActivityRow> activityRows(const QList<ActivityLog>& logsNewestFirst, const QList<User>& users,
                                int limit = Figures::activityRowsLimit);
// Over not-cancelled sales (in id order): today, yesterday and the week from Monday.
DashboardSales dashboardSales(const QList<Sale>& sales, const QDateTime& now);

} // namespace ReportReference
