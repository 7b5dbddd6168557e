#include "database/operations_reports.h"

#include "database/operations.h"
#include "database/period_index.h"
#include "database/stock_rules.h"

#include <algorithm>

namespace {

// Every period read first asks the period index where the period's sales (and their items) can be,
// then reads those id ranges only, keeping its own WHERE on the dates: the index may give more rows
// than the period holds, never fewer. Statements start with the id range's two parameters.
// A period's sales, voided ones too; salesInPeriod leaves the voided out.
const QString salesInPeriodAnyState =
    QStringLiteral("id >= ? AND id <= ? AND sale_date >= ? AND sale_date <= ?");
const QString salesInPeriod = salesInPeriodAnyState + QStringLiteral(" AND is_cancelled = 0");
// The items of a period's sales also name the stretch of the sales' ids (the last two parameters,
// itemArgs): a server then reads those sales by key instead of scanning every sale for the dates.
const QString itemsOfPeriod =
    QStringLiteral("si.id >= ? AND si.id <= ? AND s.sale_date >= ? AND s.sale_date <= ? "
                   "AND s.is_cancelled = 0 AND s.id >= ? AND s.id <= ?");

// Runs the statement once per range, in ascending id order: planned for each range, a server's
// rows fetched a slice at a time (the visit runs no statement of its own).
void forEachInRanges(Connection& c, const IdRanges& ranges, const QString& sql, const QVariantList& args,
                     const TableInfo* table, const std::function<void(const Row&)>& visit,
                     Fetch fetch = Fetch::InSlices)
{
    for (const IdRange& range : ranges)
        c.forEachRow(sql, QVariantList{range.first, range.last} + args, table, visit, fetch);
}

// Adds (sign 1) or takes away (sign -1) one drug with these marks.
void counts(DashboardCounts& counts, quint8 flags, int sign)
{
    counts.drugs += sign;
    if (flags & 1)
        counts.lowStock += sign;
    if (flags & 2)
        counts.expiring += sign;
}

IdRanges periodSales(Connection& c, const QDateTime& start, const QDateTime& end)
{
    return c.periods().sales(c, toEpochSeconds(start), toEpochSeconds(end));
}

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

// The arguments of itemsOfPeriod after the items' range: the period, then the span of its sales.
// When the period's sales are one complete stretch (its dates following the ids, or on a file just
// opened the period's sales filling it), and its items one complete stretch too, every item there
// belongs to the period: the dates are then given as open bounds, so that a server plans the read
// by the ids alone. (It takes a condition on the dates for a second restriction, independent of the
// ids', expects a small fraction of the rows, and sorts where it should hash or looks a drug up per
// item where it should join.)
QVariantList itemArgs(const QDateTime& start, const QDateTime& end, const IdRanges& sales,
                      const IdRanges& items)
{
    const bool exact =
        sales.size() == 1 && sales.front().complete && items.size() == 1 && items.front().complete;
    const QVariantList period =
        exact ? QVariantList{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}
              : periodArgs(start, end);
    return period +
           QVariantList{sales.isEmpty() ? 0 : sales.front().first, sales.isEmpty() ? -1 : sales.back().last};
}

} // namespace

void sortNewestFirst(QList<Sale>& sales)
{
    std::sort(sales.begin(), sales.end(), [](const Sale& a, const Sale& b) {
        return a.saleDate != b.saleDate ? a.saleDate > b.saleDate : a.id > b.id;
    });
}

namespace Ops {

SalesSummary salesSummary(Connection& c, const QDateTime& start, const QDateTime& end, int latestSalesLimit)
{
    SalesSummary summary;
    const QVariantList args = periodArgs(start, end);
    QHash<qint64, double> perDay; // day start (stored form) -> total
    DayFinder days;
    qint64 currentDay = 0;
    double* currentTotal = nullptr; // taken again after each insertion, so a rehash never strands it
    // One pass over the period for both: the voided sales are only counted.
    const IdRanges ranges = periodSales(c, start, end);
    forEachInRanges(c, ranges,
                    QStringLiteral("SELECT sale_date, final_amount, is_cancelled FROM sales WHERE ") +
                        salesInPeriodAnyState + QStringLiteral(" ORDER BY id"),
                    args, nullptr, [&](const Row& row) {
                        const double amount = row.real(1);
                        if (row.integer(2) != 0) {
                            ++summary.voidedCount;
                            summary.voidedTotal += amount;
                            return;
                        }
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
    // The latest by date (a clock set back can make a later id older), newest first: the latest of
    // each range, then the latest of those. Where the dates follow the ids, the latest are the
    // highest ids, read backwards without sorting the range.
    for (const IdRange& range : ranges) {
        forEachInRanges(c, {range},
                        QStringLiteral("SELECT * FROM sales WHERE ") + salesInPeriod +
                            (range.ordered ? QStringLiteral(" ORDER BY id DESC LIMIT ?")
                                           : QStringLiteral(" ORDER BY sale_date DESC, id DESC LIMIT ?")),
                        args + QVariantList{qMax(0, latestSalesLimit)}, &Sale::table(),
                        [&](const Row& row) { summary.latestSales.append(Sale::fromRow(row)); });
    }
    sortNewestFirst(summary.latestSales);
    summary.latestSales.resize(qMin(summary.latestSales.size(), qsizetype(qMax(0, latestSalesLimit))));
    return summary;
}

QList<Sale> salesBetween(Connection& c, const QDateTime& start, const QDateTime& end)
{
    QList<Sale> sales;
    forEachInRanges(
        c, periodSales(c, start, end),
        QStringLiteral("SELECT * FROM sales WHERE ") + salesInPeriod + QStringLiteral(" ORDER BY id"),
        periodArgs(start, end), &Sale::table(), [&](const Row& row) { sales.append(Sale::fromRow(row)); });
    return sales;
}

void forEachSaleBetween(Connection& c, const QDateTime& start, const QDateTime& end, qint64 afterId,
                        int limit, const std::function<void(const Sale&)>& visit)
{
    int left = limit;
    for (const IdRange& range : periodSales(c, start, end)) {
        if (range.last <= afterId)
            continue;
        const qint64 from =
            std::max(range.first, afterId == std::numeric_limits<qint64>::max() ? afterId : afterId + 1);
        c.forEachRow(QStringLiteral("SELECT * FROM sales WHERE ") + salesInPeriod +
                         QStringLiteral(" ORDER BY id LIMIT ?"),
                     QVariantList{from, range.last} + periodArgs(start, end) + QVariantList{left},
                     &Sale::table(), [&](const Row& row) {
                         visit(Sale::fromRow(row));
                         --left;
                     });
        if (left <= 0)
            return;
    }
}

qint64 countSalesBetween(Connection& c, const QDateTime& start, const QDateTime& end)
{
    qint64 count = 0;
    forEachInRanges(
        c, periodSales(c, start, end), QStringLiteral("SELECT COUNT(*) FROM sales WHERE ") + salesInPeriod,
        periodArgs(start, end), nullptr, [&](const Row& row) { count += row.integer(0); }, Fetch::Planned);
    return count;
}

QList<Drug> drugsAfter(Connection& c, qint64 afterId, int limit)
{
    return c.select<Drug>(QStringLiteral("SELECT * FROM drugs WHERE id > ? ORDER BY id LIMIT ?"),
                          {afterId, limit});
}

ProfitBase profitBase(Connection& c, const QDateTime& start, const QDateTime& end)
{
    ProfitBase base;
    const IdRanges sales = periodSales(c, start, end);
    const IdRanges items = c.periods().itemsOf(c, sales);
    const QString from = QStringLiteral(" FROM sale_items AS si CROSS JOIN sales AS s ON s.id = si.sale_id ");
    if (c.isServer()) {
        // The server joins each item to its drug's price and sums, range by range: only the totals
        // travel.
        forEachInRanges(
            c, items,
            QStringLiteral(
                "SELECT COALESCE(SUM(si.total_price), 0), "
                "COALESCE(SUM(CASE WHEN d.id IS NULL THEN 0 ELSE d.buying_price * si.quantity END), 0), "
                "COALESCE(SUM(CASE WHEN d.id IS NULL THEN si.total_price ELSE 0 END), 0)") +
                from + QStringLiteral("LEFT JOIN drugs AS d ON d.id = si.drug_id WHERE ") + itemsOfPeriod,
            itemArgs(start, end, sales, items), nullptr,
            [&](const Row& row) {
                base.revenue += row.real(0);
                base.cost += row.real(1);
                base.unknownCostRevenue += row.real(2);
            },
            Fetch::Planned);
    } else {
        // One pass over the period's items in id order, the order in which a row-by-row loop adds
        // them up, each costed from the kept prices (CROSS JOIN keeps sale_items as the outer loop,
        // with a key lookup of its sale).
        const QHash<qint64, double>& buyingPrice = c.periods().buyingPrices(c);
        forEachInRanges(c, items,
                        QStringLiteral("SELECT si.drug_id, si.quantity, si.total_price") + from +
                            QStringLiteral("WHERE ") + itemsOfPeriod + QStringLiteral(" ORDER BY si.id"),
                        itemArgs(start, end, sales, items), nullptr, [&](const Row& row) {
                            if (const auto it = buyingPrice.constFind(row.integer(0));
                                it != buyingPrice.constEnd())
                                base.cost += *it * double(row.integer(1));
                            else
                                base.unknownCostRevenue += row.real(2);
                            base.revenue += row.real(2);
                        });
    }
    forEachInRanges(
        c, sales, QStringLiteral("SELECT COALESCE(SUM(discount), 0) FROM sales WHERE ") + salesInPeriod,
        periodArgs(start, end), nullptr, [&](const Row& row) { base.discounts += row.real(0); },
        Fetch::Planned);
    return base;
}

QList<BestSeller> bestSellers(Connection& c, const QDateTime& start, const QDateTime& end)
{
    // Each name once, in the order in which the names first occur among the items, for the ties.
    QList<BestSeller> ranking;
    QHash<QByteArray, qsizetype> positionOfName;
    auto entryOf = [&](QByteArrayView name, qint64 quantity, double revenue) {
        const auto it = positionOfName.constFind(QByteArray::fromRawData(name.data(), name.size()));
        if (it == positionOfName.constEnd()) {
            positionOfName.insert(name.toByteArray(), ranking.size());
            ranking.append({QString::fromUtf8(name), quantity, revenue});
        } else {
            BestSeller& entry = ranking[*it];
            entry.quantity += quantity;
            entry.revenue += revenue;
        }
    };
    const IdRanges sales = periodSales(c, start, end);
    const IdRanges items = c.periods().itemsOf(c, sales);
    const QString from =
        QStringLiteral(" FROM sale_items AS si CROSS JOIN sales AS s ON s.id = si.sale_id WHERE ") +
        itemsOfPeriod;
    if (c.isServer()) {
        // The server groups a period's items itself (by hashing) and sends one row per name, with
        // the name's first item for the order of the ties: a long period's items never travel.
        struct Group {
            qint64 firstItem;
            QByteArray name;
            qint64 quantity;
            double revenue;
        };
        std::vector<Group> groups;
        forEachInRanges(
            c, items,
            QStringLiteral("SELECT si.drug_name, MIN(si.id), SUM(si.quantity), SUM(si.total_price)") + from +
                QStringLiteral(" GROUP BY si.drug_name"),
            itemArgs(start, end, sales, items), nullptr, [&](const Row& row) {
                groups.push_back({row.integer(1), row.utf8(0).toByteArray(), row.integer(2), row.real(3)});
            });
        std::stable_sort(groups.begin(), groups.end(),
                         [](const Group& a, const Group& b) { return a.firstItem < b.firstItem; });
        for (const Group& g : groups)
            entryOf(g.name, g.quantity, g.revenue);
    } else {
        // Grouping in a hash here beats SQLite's GROUP BY, which sorts every item by name; it adds
        // the items up in id order. Names are compared as the stored UTF-8 bytes, found without a
        // copy; only a name met for the first time is copied and decoded.
        forEachInRanges(c, items,
                        QStringLiteral("SELECT si.drug_name, si.quantity, si.total_price") + from +
                            QStringLiteral(" ORDER BY si.id"),
                        itemArgs(start, end, sales, items), nullptr,
                        [&](const Row& row) { entryOf(row.utf8(0), row.integer(1), row.real(2)); });
    }
    std::stable_sort(ranking.begin(), ranking.end(),
                     [](const BestSeller& a, const BestSeller& b) { return a.revenue > b.revenue; });
    return ranking;
}

StockOverview stockOverview(Connection& c, const QDateTime& now, int criticalLimit)
{
    StockOverview overview;
    // Expiring soon means fewer than 31 whole days ahead (cut toward zero), in milliseconds as the
    // clock gives them: expiry - now < 31 days.
    c.forEachRow(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(quantity * selling_price), 0.0), "
                       "COALESCE(SUM(CASE WHEN quantity <= reorder_level THEN 1 ELSE 0 END), 0), "
                       "COALESCE(SUM(CASE WHEN expiry_date * 1000 - ? < ? THEN 1 ELSE 0 END), 0) FROM drugs"),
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
    forEachInRanges(
        c, c.periods().sales(c, low, high),
        QStringLiteral("SELECT sale_date, final_amount FROM sales WHERE ") + salesInPeriod +
            QStringLiteral(" ORDER BY id"),
        {low, high}, nullptr,
        [&](const Row& row) {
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
        },
        Fetch::Planned); // a week and a day of sales: one result
    return figures;
}

DashboardCounts dashboardCounts(Connection& c, const QDateTime& expiringBound)
{
    DashboardCounts counts;
    // The same conditions as Sql::lowStockDrugs and Sql::expiringDrugs.
    c.forEachRow(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CASE WHEN ") + Sql::lowStockCondition +
                     QStringLiteral(" THEN 1 ELSE 0 END), 0), COALESCE(SUM(CASE WHEN ") +
                     Sql::expiringCondition + QStringLiteral(" THEN 1 ELSE 0 END), 0) FROM drugs"),
                 {toEpochSeconds(expiringBound)}, nullptr, [&](const Row& row) {
                     counts.drugs = row.integer(0);
                     counts.lowStock = row.integer(1);
                     counts.expiring = row.integer(2);
                 });
    return counts;
}

DrugCountTracker::DrugCountTracker(const QDateTime& expiringBound) : m_bound(toEpochSeconds(expiringBound)) {}

void DrugCountTracker::count(quint8 flags, int sign)
{
    counts(m_counts, flags, sign);
}

DashboardCounts DrugCountTracker::update(Connection& c, const ChangeSet* changes)
{
    const TableChange* change = changes ? changes->table(QStringLiteral("drugs")) : nullptr;
    if (!m_valid || !change || change->many) {
        // The same conditions as Sql::lowStockCondition and Sql::expiringCondition.
        m_valid = false;
        m_flags.clear();
        m_counts = {};
        c.forEachRow(QStringLiteral("SELECT id, ") + Sql::lowStockCondition + QStringLiteral(", ") +
                         Sql::expiringCondition + QStringLiteral(" FROM drugs"),
                     {m_bound}, nullptr, [&](const Row& row) {
                         const quint8 flags =
                             quint8((row.integer(1) ? Low : 0) | (row.integer(2) ? Expiring : 0));
                         m_flags.insert(row.integer(0), flags);
                         count(flags, 1);
                     });
        m_valid = true;
        return m_counts;
    }
    m_valid = false; // until every changed row is taken in
    for (qint64 id : change->rowIds) {
        std::optional<quint8> now;
        c.forEachRow(QStringLiteral("SELECT ") + Sql::lowStockCondition + QStringLiteral(", ") +
                         Sql::expiringCondition + QStringLiteral(" FROM drugs WHERE id = ?"),
                     {m_bound, id}, nullptr, [&](const Row& row) {
                         now = quint8((row.integer(0) ? Low : 0) | (row.integer(1) ? Expiring : 0));
                     });
        if (const auto it = m_flags.constFind(id); it != m_flags.constEnd()) {
            count(*it, -1);
            m_flags.erase(it);
        }
        if (now) {
            m_flags.insert(id, *now);
            count(*now, 1);
        }
    }
    m_valid = true;
    return m_counts;
}

qint64 daysToExpiry(const QDateTime& expiry, const QDateTime& now)
{
    return now.msecsTo(expiry) / (qint64(24) * 3600 * 1000); // integer division cuts toward zero
}

QDate mondayOf(const QDate& day)
{
    return day.addDays(1 - day.dayOfWeek());
}

} // namespace Ops
