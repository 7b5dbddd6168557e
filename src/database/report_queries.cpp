#include "database/report_queries.h"

#include "database/app_database.h"
#include "database/stock_rules.h"
#include "util/clock.h"

namespace {

// A live query whose rows are one computed value. The key text only tells the queries apart (the
// value type is part of the key too); the runner does the reading.
template <class T>
LiveQuery<T> single(AppDatabase& db, const QString& key, const QVariantList& args,
                    const QSet<QString>& tables, std::function<T(Connection&)> compute)
{
    return LiveQuery<T>(db.liveQueries(), key, args, tables,
                        [compute = std::move(compute)](Connection& c) { return QList<T>{compute(c)}; });
}

} // namespace

LiveQuery<SalesSummary> ReportQueries::watchSalesSummary(const QDateTime& start, const QDateTime& end,
                                                         int latestSalesLimit) const
{
    return single<SalesSummary>(
        m_database, QStringLiteral("report:salesSummary"),
        {toEpochSeconds(start), toEpochSeconds(end), latestSalesLimit}, {"sales"},
        [=](Connection& c) { return Ops::salesSummary(c, start, end, latestSalesLimit); });
}

LiveQuery<ProfitBase> ReportQueries::watchProfitBase(const QDateTime& start, const QDateTime& end) const
{
    return single<ProfitBase>(m_database, QStringLiteral("report:profitBase"),
                              {toEpochSeconds(start), toEpochSeconds(end)}, {"sales", "sale_items", "drugs"},
                              [=](Connection& c) { return Ops::profitBase(c, start, end); });
}

LiveQuery<BestSeller> ReportQueries::watchBestSellers(const QDateTime& start, const QDateTime& end) const
{
    return LiveQuery<BestSeller>(m_database.liveQueries(), QStringLiteral("report:bestSellers"),
                                 {toEpochSeconds(start), toEpochSeconds(end)}, {"sales", "sale_items"},
                                 [=](Connection& c) { return Ops::bestSellers(c, start, end); });
}

LiveQuery<StockOverview> ReportQueries::watchStockOverview(int criticalLimit) const
{
    return single<StockOverview>(
        m_database, QStringLiteral("report:stockOverview"), {criticalLimit}, {"drugs"},
        [=](Connection& c) { return Ops::stockOverview(c, Clock::now(), criticalLimit); });
}

LiveQuery<ActivityRow> ReportQueries::watchRecentActivity(int limit) const
{
    return LiveQuery<ActivityRow>(m_database.liveQueries(), QStringLiteral("report:recentActivity"), {limit},
                                  {"activity_logs", "users"},
                                  [=](Connection& c) { return Ops::recentActivity(c, limit); });
}

LiveQuery<DashboardSales> ReportQueries::watchDashboardSales(const QDateTime& now) const
{
    return single<DashboardSales>(m_database, QStringLiteral("dashboard:sales"), {now.date().toJulianDay()},
                                  {"sales"}, [=](Connection& c) { return Ops::dashboardSales(c, now); });
}

LiveQuery<DashboardCounts> ReportQueries::watchDashboardCounts(const QDateTime& now) const
{
    const QDateTime bound = now.addSecs(qint64(StockRules::expiringSoonDays) * 24 * 3600);
    // Kept up to date from the drugs each write changed: a sale reads its few drugs again, not all.
    return LiveQuery<DashboardCounts>::tracking(
        m_database.liveQueries(), QStringLiteral("dashboard:counts"), {toEpochSeconds(bound)}, {"drugs"},
        [bound] {
            auto tracker = std::make_shared<Ops::DrugCountTracker>(bound);
            return [tracker](Connection& c, const ChangeSet* changes) {
                return QList<DashboardCounts>{tracker->update(c, changes)};
            };
        });
}

QFuture<QList<Sale>> ReportQueries::getSalesBetween(const QDateTime& start, const QDateTime& end) const
{
    return m_database.run([=](Connection& c) { return Ops::salesBetween(c, start, end); });
}

QFuture<QList<Drug>> ReportQueries::getAllDrugs() const
{
    return m_database.run([](Connection& c) { return Ops::getAllDrugs(c); });
}

QFuture<QList<BestSeller>> ReportQueries::getBestSellers(const QDateTime& start, const QDateTime& end) const
{
    return m_database.run([=](Connection& c) { return Ops::bestSellers(c, start, end); });
}

QFuture<ProfitBase> ReportQueries::getProfitBase(const QDateTime& start, const QDateTime& end) const
{
    return m_database.run([=](Connection& c) { return Ops::profitBase(c, start, end); });
}
