#pragma once

#include "database/live_query.h"
#include "database/operations_reports.h"

#include <QFuture>

class AppDatabase;

// The reads of the reports screen and the dashboard. Live forms deliver a list of one value (the
// figures) when first listened to and again after every committed write to a table they read.
class ReportQueries final {
public:
    explicit ReportQueries(AppDatabase& database) : m_database(database) {}

    // The period's sales summed per period and per day, with its first `firstSalesLimit` sales.
    // Reads sales.
    LiveQuery<SalesSummary> watchSalesSummary(const QDateTime& start, const QDateTime& end,
                                              int firstSalesLimit = 10) const;
    // Reads sales, sale_items and drugs (a changed buying price changes the cost at once).
    LiveQuery<ProfitBase> watchProfitBase(const QDateTime& start, const QDateTime& end) const;
    // The whole ranking. Reads sales and sale_items.
    LiveQuery<BestSeller> watchBestSellers(const QDateTime& start, const QDateTime& end) const;
    // Expiry is judged against the clock at every run. Reads drugs.
    LiveQuery<StockOverview> watchStockOverview(int criticalLimit = 10) const;
    // The newest activity rows with their user names. Reads activity_logs and users.
    LiveQuery<ActivityRow> watchRecentActivity(int limit = 50) const;
    // Today, yesterday and this week for the day of `now`; the bounds stay those of that day.
    // Reads sales.
    LiveQuery<DashboardSales> watchDashboardSales(const QDateTime& now) const;
    // The numbers of all, low-stock and expiring drugs; the expiry bound is now + 30 days, fixed at
    // this call like AppDatabase::watchExpiringDrugs. Reads drugs.
    LiveQuery<DashboardCounts> watchDashboardCounts(const QDateTime& now) const;

    // One-shot reads for the exports, taken at the moment of the press.
    QFuture<QList<Sale>> getSalesBetween(const QDateTime& start, const QDateTime& end) const;
    QFuture<QList<Drug>> getAllDrugs() const;
    QFuture<QList<BestSeller>> getBestSellers(const QDateTime& start, const QDateTime& end) const;
    QFuture<ProfitBase> getProfitBase(const QDateTime& start, const QDateTime& end) const;

private:
    AppDatabase& m_database;
};
