#pragma once

#include "database/connection.h"
#include "database/records.h"
#include "database/stock_rules.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <array>
#include <functional>
#include <optional>

// What the reports and the dashboard read, each in one pass over the rows it needs (aggregates in
// SQL where SQLite does them without sorting, hash grouping on the worker where it would sort), with
// exactly the figures of adding the records up one by one: sums run over the rows in id order.

// The sum of final_amount of the sales of one local calendar day.
struct DailyTotal {
    QDateTime dayStart; // 00:00 of the day, local time
    double total = 0;

    bool operator==(const DailyTotal&) const = default;
};

// The period's not-cancelled sales, summed, and its voided sales counted apart.
struct SalesSummary {
    qint64 count = 0;
    double total = 0;        // sum of final_amount
    QList<DailyTotal> daily; // days with at least one sale, earliest first
    QList<Sale> latestSales; // the period's latest sales, newest first, for the table
    qint64 voidedCount = 0;  // voided sales of the period, left out of everything above
    double voidedTotal = 0;  // their final amounts

    bool operator==(const SalesSummary&) const = default;
};

// The base figures of the profit and loss: item totals, the sales' discounts, and the items' cost at
// today's buying prices (the file keeps no cost at the time of sale).
struct ProfitBase {
    double revenue = 0;            // sum of sale_items.total_price (before whole-sale discounts)
    double cost = 0;               // sum of buying_price x quantity over items whose drug still exists
    double discounts = 0;          // sum of sales.discount
    double unknownCostRevenue = 0; // sum of total_price over items whose drug is gone: no cost known

    bool operator==(const ProfitBase&) const = default;
};

// One entry of the best-sellers ranking: the items that bear one recorded drug name.
struct BestSeller {
    QString drugName;
    qint64 quantity = 0;
    double revenue = 0;

    bool operator==(const BestSeller&) const = default;
};

// The present state of the stock, judged by each drug's own reorder level and days to expiry.
struct StockOverview {
    qint64 drugCount = 0;
    double stockValue = 0;                  // sum of quantity x selling_price
    qint64 lowStockCount = 0;               // quantity <= reorder_level
    qint64 expiringCount = 0;               // whole days to expiry (cut toward zero) <= 30, expired included
    QHash<qint64, qint64> drugsPerCategory; // category id -> number of drug rows
    QList<Drug> criticalItems;              // the first low-stock drugs in id order

    bool operator==(const StockOverview&) const = default;
};

// One activity row with the user name of its user, when that user exists.
struct ActivityRow {
    ActivityLog log;
    std::optional<QString> username;

    bool operator==(const ActivityRow&) const = default;
};

// The dashboard's sales figures, for the day of `now`.
struct DashboardSales {
    double today = 0;     // as getTodayTotalSales: midnight to +24 h, both ends included
    double yesterday = 0; // the same bounds one day earlier
    qint64 yesterdayCount = 0;
    std::array<double, 7> week{}; // Monday to Sunday of the current week; days still ahead stay 0

    bool operator==(const DashboardSales&) const = default;
};

// The dashboard's three drug counts: the sizes of the all-drugs, low-stock and expiring lists,
// counted in SQL so that a large catalogue is never read row by row for three numbers.
struct DashboardCounts {
    qint64 drugs = 0;
    qint64 lowStock = 0; // StockRules::lowStockRule: quantity <= reorder_level
    qint64 expiring = 0; // expiry_date <= expiringBound, expired drugs included

    bool operator==(const DashboardCounts&) const = default;
};

// Newest first by sale date, the later recorded first on the same second.
void sortNewestFirst(QList<Sale>& sales);

namespace Ops {

// Not-cancelled sales with start <= sale_date <= end.
SalesSummary salesSummary(Connection& c, const QDateTime& start, const QDateTime& end,
                          int latestSalesLimit = 10);
QList<Sale> salesBetween(Connection& c, const QDateTime& start, const QDateTime& end);
// At most `limit` of the same sales with an id above afterId, in id order: long exports read the
// period a slice at a time, so that other jobs get the worker in between.
void forEachSaleBetween(Connection& c, const QDateTime& start, const QDateTime& end, qint64 afterId,
                        int limit, const std::function<void(const Sale&)>& visit);
qint64 countSalesBetween(Connection& c, const QDateTime& start, const QDateTime& end);
// At most `limit` drugs with an id above afterId, in id order.
QList<Drug> drugsAfter(Connection& c, qint64 afterId, int limit);
// The items of the period's not-cancelled sales, costed at the drugs' present buying prices.
ProfitBase profitBase(Connection& c, const QDateTime& start, const QDateTime& end);
// Every entry, by revenue highest first; equal revenues keep the order in which the names first
// occur among the items.
QList<BestSeller> bestSellers(Connection& c, const QDateTime& start, const QDateTime& end);
StockOverview stockOverview(Connection& c, const QDateTime& now, int criticalLimit = 10);
// The newest activity rows (timestamp, then id, newest first) with their user names.
QList<ActivityRow> recentActivity(Connection& c, int limit = 50);
DashboardSales dashboardSales(Connection& c, const QDateTime& now);
// The expiring count takes the same bound as the expiring list: now + 30 days, fixed by the caller.
DashboardCounts dashboardCounts(Connection& c, const QDateTime& expiringBound);

// The dashboard's drug counts kept up to date from the drugs a write changed: after a sale that
// touched five drugs it reads five rows, not the whole catalogue. Lives on the worker.
class DrugCountTracker final {
public:
    explicit DrugCountTracker(const QDateTime& expiringBound);
    // Null changes (the first run, a replaced file): counts every drug.
    DashboardCounts update(Connection& c, const ChangeSet* changes);

private:
    enum Flag : quint8 { Low = 1, Expiring = 2 };
    void count(quint8 flags, int sign);

    qint64 m_bound;
    QHash<qint64, quint8> m_flags; // every drug's id and its marks
    DashboardCounts m_counts;
    bool m_valid = false;
};

// Whole days from now to the expiry, cut toward zero (36 h ahead gives 1, 36 h ago gives -1).
qint64 daysToExpiry(const QDateTime& expiry, const QDateTime& now);
// The stock analysis's "expiring soon": 30 whole days or fewer, expired drugs included.
inline bool isExpiringSoon(const QDateTime& expiry, const QDateTime& now)
{
    return daysToExpiry(expiry, now) <= StockRules::expiringSoonDays;
}
// Monday 00:00 of the week that holds the day (weeks run Monday to Sunday).
QDate mondayOf(const QDate& day);

} // namespace Ops
