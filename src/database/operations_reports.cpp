#include "database/operations_reports.h"

#include "database/operations.h"
#include "database/stock_rules.h"

#include <algorithm>

namespace {

const QString salesInPeriod = QStringLiteral("sale_date >= ? AND sale_date <= ? AND is_cancelled = 0");

// Finds the local day of stored sale dates. Sales arrive in id order, which is nearly always date
// order, so the day of the previous row usually holds the next one and no date arithmetic runs.
class DayFinder {
public:
    // The stored second of 00:00 of the local day that holds the stored second.
    qint64 dayStartOf(qint64 seconds)
    {
        if (!m_valid || seconds < m_start || seconds >= m_next) {
            const QDate day = fromEpochSeconds(seconds).date();
            m_start = toEpochSeconds(day.startOfDay());
            m_next = toEpochSeconds(day.addDays(1).startOfDay());
            m_valid = true;
        }
        return m_start;
    }

private:
    bool m_valid = false;
    qint64 m_start = 0;
    qint64 m_next = 0;
};

QVariantList periodArgs(const QDateTime& start, const QDateTime& end)
{
    return {toEpochSeconds(start), toEpochSeconds(end)};
}

} // namespace

namespace ops {

SalesSummary salesSummary(Connection& c, const QDateTime& start, const QDateTime& end, int firstSalesLimit)
{
    SalesSummary summary;
    const QVariantList args = periodArgs(start, end);
    QHash<qint64, double> perDay; // day start (stored form) -> total
    DayFinder days;
    qint64 currentDay = 0;
    double* currentTotal = nullptr; // taken again after each insertion, so a rehash never strands it
    c.forEachRow(QStringLiteral("SELECT sale_date, final_amount FROM sales WHERE ") + salesInPeriod +
                     QStringLiteral(" ORDER BY id"),
                 args, nullptr, [&](const Row& row) {
                     const double amount = row.real(1);
                     ++summary.count;
                     summary.total += amount;
                     const qint64 day = days.dayStartOf(row.integer(0));
                     if (!currentTotal || day != currentDay) {
                         currentDay = day;
                         currentTotal = &perDay[day];
                     }
                     *currentTotal += amount;
                 });
    QList<qint64> dayStarts = perDay.keys();
    std::sort(dayStarts.begin(), dayStarts.end());
    summary.daily.reserve(dayStarts.size());
    for (qint64 day : dayStarts)
        summary.daily.append({fromEpochSeconds(day), perDay.value(day)});
    summary.firstSales = c.select<Sale>(QStringLiteral("SELECT * FROM sales WHERE ") + salesInPeriod +
                                            QStringLiteral(" ORDER BY id LIMIT ?"),
                                        args + QVariantList{firstSalesLimit});
    return summary;
}

QList<Sale> salesBetween(Connection& c, const QDateTime& start, const QDateTime& end)
{
    return c.select<Sale>(sql::salesBetween, periodArgs(start, end));
}

ProfitBase profitBase(Connection& c, const QDateTime& start, const QDateTime& end)
{
    // The buying prices come in one read of drugs; a hash lookup per item is much cheaper than a
    // b-tree search per item in the join. CROSS JOIN keeps sale_items as the outer loop: one pass
    // over the items in id order with a primary-key lookup of their sale, the fastest plan without an
    // index on sale_items.sale_id and the order in which a row-by-row loop adds the figures up.
    QHash<qint64, double> buyingPrice;
    c.forEachRow(QStringLiteral("SELECT id, buying_price FROM drugs"), {}, nullptr,
                 [&](const Row& row) { buyingPrice.insert(row.integer(0), row.real(1)); });
    ProfitBase base;
    c.forEachRow(QStringLiteral("SELECT si.drug_id, si.quantity, si.total_price "
                                "FROM sale_items AS si CROSS JOIN sales AS s ON s.id = si.sale_id "
                                "WHERE s.sale_date >= ? AND s.sale_date <= ? AND s.is_cancelled = 0"),
                 periodArgs(start, end), nullptr, [&](const Row& row) {
                     if (const auto it = buyingPrice.constFind(row.integer(0)); it != buyingPrice.constEnd())
                         base.cost += *it * double(row.integer(1));
                     base.revenue += row.real(2);
                 });
    return base;
}

QList<BestSeller> bestSellers(Connection& c, const QDateTime& start, const QDateTime& end)
{
    // Grouping in a hash here beats SQLite's GROUP BY, which sorts every item by name; it also adds
    // the items up in id order and leaves the entries in order of first occurrence for the ties.
    // Names are compared as the stored UTF-8 bytes, found without a copy; only a name met for the
    // first time is copied and decoded.
    QList<BestSeller> ranking;
    QHash<QByteArray, qsizetype> positionOfName;
    c.forEachRow(QStringLiteral("SELECT si.drug_name, si.quantity, si.total_price "
                                "FROM sale_items AS si CROSS JOIN sales AS s ON s.id = si.sale_id "
                                "WHERE s.sale_date >= ? AND s.sale_date <= ? AND s.is_cancelled = 0"),
                 periodArgs(start, end), nullptr, [&](const Row& row) {
                     const QByteArrayView name = row.utf8(0);
                     const auto it = positionOfName.constFind(QByteArray::fromRawData(name.data(), name.size()));
                     if (it == positionOfName.constEnd()) {
                         positionOfName.insert(name.toByteArray(), ranking.size());
                         ranking.append({QString::fromUtf8(name), row.integer(1), row.real(2)});
                     } else {
                         BestSeller& entry = ranking[*it];
                         entry.quantity += row.integer(1);
                         entry.revenue += row.real(2);
                     }
                 });
    std::stable_sort(ranking.begin(), ranking.end(),
                     [](const BestSeller& a, const BestSeller& b) { return a.revenue > b.revenue; });
    return ranking;
}

StockOverview stockOverview(Connection& c, const QDateTime& now, int criticalLimit)
{
    StockOverview overview;
    // Expiring soon means fewer than 31 whole days ahead (cut toward zero), in milliseconds as the
    // clock gives them: expiry - now < 31 days.
    c.forEachRow(QStringLiteral("SELECT COUNT(*), TOTAL(quantity * selling_price), "
                                "COALESCE(SUM(quantity <= reorder_level), 0), "
                                "COALESCE(SUM(expiry_date * 1000 - ? < ?), 0) FROM drugs"),
                 {now.toMSecsSinceEpoch(), qint64(31) * 24 * 3600 * 1000}, nullptr, [&](const Row& row) {
                     overview.drugCount = row.integer(0);
                     overview.stockValue = row.real(1);
                     overview.lowStockCount = row.integer(2);
                     overview.expiringCount = row.integer(3);
                 });
    c.forEachRow(QStringLiteral("SELECT category_id, COUNT(*) FROM drugs GROUP BY category_id"), {}, nullptr,
                 [&](const Row& row) { overview.drugsPerCategory.insert(row.integer(0), row.integer(1)); });
    overview.criticalItems = c.select<Drug>(
        QStringLiteral("SELECT * FROM drugs WHERE quantity <= reorder_level ORDER BY id LIMIT ?"),
        {criticalLimit});
    return overview;
}

QList<ActivityRow> recentActivity(Connection& c, int limit)
{
    QList<ActivityRow> rows;
    // One query for the rows and their users instead of one user lookup per row.
    c.forEachRow(QStringLiteral("SELECT a.*, u.username FROM activity_logs AS a "
                                "LEFT JOIN users AS u ON u.id = a.user_id "
                                "ORDER BY a.timestamp DESC, a.id DESC LIMIT ?"),
                 {limit}, &ActivityLog::table(), [&](const Row& row) {
                     const QVariant username = row.value(int(ActivityLog::table().columns.size()));
                     rows.append({ActivityLog::fromRow(row),
                                  username.isNull() ? std::nullopt : std::optional(username.toString())});
                 });
    return rows;
}

DashboardSales dashboardSales(Connection& c, const QDateTime& now)
{
    DashboardSales figures;
    const QDate today = now.date();
    const auto [todayStart, todayEnd] = todayBounds(today.startOfDay());
    const auto [yesterdayStart, yesterdayEnd] = todayBounds(today.addDays(-1).startOfDay());
    const QDate monday = mondayOf(today);
    std::array<qint64, 8> weekBounds{};
    for (int i = 0; i < 8; ++i)
        weekBounds[size_t(i)] = toEpochSeconds(monday.addDays(i).startOfDay());
    const int daysSoFar = int(monday.daysTo(today)) + 1;

    const qint64 today0 = toEpochSeconds(todayStart), today1 = toEpochSeconds(todayEnd);
    const qint64 yesterday0 = toEpochSeconds(yesterdayStart), yesterday1 = toEpochSeconds(yesterdayEnd);
    const qint64 low = std::min(yesterday0, weekBounds[0]);
    const qint64 high = std::max(today1, weekBounds[7]);
    c.forEachRow(QStringLiteral("SELECT sale_date, final_amount FROM sales WHERE ") + salesInPeriod +
                     QStringLiteral(" ORDER BY id"),
                 {low, high}, nullptr, [&](const Row& row) {
                     const qint64 at = row.integer(0);
                     const double amount = row.real(1);
                     if (at >= today0 && at <= today1)
                         figures.today += amount;
                     if (at >= yesterday0 && at <= yesterday1) {
                         figures.yesterday += amount;
                         ++figures.yesterdayCount;
                     }
                     for (int i = 0; i < daysSoFar; ++i) {
                         if (at >= weekBounds[size_t(i)] && at < weekBounds[size_t(i) + 1]) {
                             figures.week[size_t(i)] += amount;
                             break;
                         }
                     }
                 });
    return figures;
}

DashboardCounts dashboardCounts(Connection& c, const QDateTime& expiringBound)
{
    DashboardCounts counts;
    // The same conditions as sql::lowStockDrugs and sql::expiringDrugs.
    c.forEachRow(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(quantity <= ?), 0), "
                                "COALESCE(SUM(expiry_date <= ?), 0) FROM drugs"),
                 {StockRules::lowStockUnits, toEpochSeconds(expiringBound)}, nullptr, [&](const Row& row) {
                     counts.drugs = row.integer(0);
                     counts.lowStock = row.integer(1);
                     counts.expiring = row.integer(2);
                 });
    return counts;
}

qint64 daysToExpiry(const QDateTime& expiry, const QDateTime& now)
{
    return now.msecsTo(expiry) / (qint64(24) * 3600 * 1000); // integer division cuts toward zero
}

QDate mondayOf(const QDate& day)
{
    return day.addDays(1 - day.dayOfWeek());
}

} // namespace ops
