/*
 * Computes sales, profit, stock, activity and dashboard figures with plain loops over record lists
 * held in memory. The functions keep no state between calls, and where they join lists they do so
 * through a hash or set of ids built first. Which sales belong to a period is the caller's choice:
 * apart from the dashboard function, which skips cancelled sales itself, they take the sales list
 * as already filtered. Amounts are added as doubles in list order, so the order of the input can
 * affect the last digits of a sum.
 */
#include "support/report_reference.h"

#include "database/operations.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>

namespace ReportReference {
namespace {

QSet<qint64> idsOf(const QList<Sale>& sales)
{
    QSet<qint64> ids;
    ids.reserve(sales.size());
    for (const Sale& sale : sales)
        ids.insert(sale.id);
    return ids;
}

} // namespace

SalesSummary salesSummary(const QList<Sale>& periodSales, int latestSalesLimit)
{
    SalesSummary summary;
    QMap<QDateTime, double> perDay;
    for (const Sale& sale : periodSales) {
        ++summary.count;
        summary.total += sale.finalAmount;
        // The key is the start of the sale's day, so sales at 09:00 and 17:00 share one sum. QMap
        // iterates in key order, which makes the daily list ascend by date; a day without sales
        // gets no entry.
        perDay[sale.saleDate.date().startOfDay()] += sale.finalAmount;
    }
    for (auto it = perDay.cbegin(); it != perDay.cend(); ++it)
        summary.daily.append({it.key(), it.value()});
    QList<Sale> byDate = periodSales;
    // The id breaks ties between sales of the same moment, the higher id first. Without it their
    // order would be unspecified, as std::sort is not stable.
    std::sort(byDate.begin(), byDate.end(), [](const Sale& a, const Sale& b) {
        return std::pair(a.saleDate, a.id) > std::pair(b.saleDate, b.id);
    });
    // A negative length would make mid() return the whole list, so the limit is raised to zero,
    // which gives an empty one.
    summary.latestSales = byDate.mid(0, std::max(0, latestSalesLimit));
    return summary;
}

ProfitBase profitBase(const QList<Sale>& periodSales, const QList<SaleItem>& allItems,
                      const QList<Drug>& drugs)
{
    const QSet<qint64> saleIds = idsOf(periodSales);
    QHash<qint64, double> buyingPrice;
    for (const Drug& drug : drugs)
        buyingPrice.insert(drug.id, drug.buyingPrice);
    ProfitBase base;
    for (const SaleItem& item : allItems) {
        if (!saleIds.contains(item.saleId))
            continue;
        // Three pieces bought at 200 add 600 to the cost. When the drug is gone, the line's total
        // goes to the unknown-cost revenue instead, and in both cases also to the full revenue
        // below.
        if (const auto it = buyingPrice.constFind(item.drugId); it != buyingPrice.constEnd())
            base.cost += *it * double(item.quantity);
        else
            base.unknownCostRevenue += item.totalPrice;
        base.revenue += item.totalPrice;
    }
    // Discounts belong to the sale, not its items, so they are summed once per sale; adding them
    // in the item loop would count a two-item sale's discount twice.
    for (const Sale& sale : periodSales)
        base.discounts += sale.discount;
    return base;
}

bool isLowStock(const Drug& drug)
{
    return drug.quantity <= drug.reorderLevel;
}

StockOverview stockOverview(const QList<Drug>& drugs, const QDateTime& now, int criticalLimit)
{
    StockOverview overview;
    for (const Drug& drug : drugs) {
        ++overview.drugCount;
        overview.stockValue += Figures::stockValue(drug);
        ++overview.drugsPerCategory[drug.categoryId];
        if (Ops::isExpiringSoon(drug.expiryDate, now))
            ++overview.expiringCount;
        if (isLowStock(drug)) {
            ++overview.lowStockCount;
            // The limit cuts the list, not the count: with a limit of 5 and 8 low drugs, the count
            // is 8 and the list holds the first 5 in input order.
            if (overview.criticalItems.size() < criticalLimit)
                overview.criticalItems.append(drug);
        }
    }
    return overview;
}

QList<BestSeller> bestSellers(const QList<Sale>& periodSales, const QList<SaleItem>& allItems)
{
    const QSet<qint64> saleIds = idsOf(periodSales);
    QList<BestSeller> entries; // in order of first occurrence
    // Holds positions in the entries list, not pointers, because appending may move the entries.
    // Items of different drugs recorded under the same name are merged into one entry.
    QHash<QString, qsizetype> positionOfName;
    for (const SaleItem& item : allItems) {
        if (!saleIds.contains(item.saleId))
            continue;
        const auto it = positionOfName.constFind(item.drugName);
        if (it == positionOfName.constEnd()) {
            positionOfName.insert(item.drugName, entries.size());
            entries.append({item.drugName, item.quantity, item.totalPrice});
        } else {
            BestSeller& entry = entries[*it];
            entry.quantity += item.quantity;
            entry.revenue += item.totalPrice;
        }
    }
    // Must stay a stable sort: the entries stand in order of first occurrence, and equal revenues
    // have to keep that order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const BestSeller& a, const BestSeller& b) { return a.revenue > b.revenue; });
    return entries;
}

QList<ActivityRow> activityRows(const QList<ActivityLog>& logsNewestFirst, const QList<User>& users,
                                int limit)
{
    QHash<qint64, QString> usernames;
    for (const User& user : users)
        usernames.insert(user.id, user.username);
    QList<ActivityRow> rows;
    for (int i = 0; i < limit && i < logsNewestFirst.size(); ++i) {
        const ActivityLog& log = logsNewestFirst[i];
        const auto it = usernames.constFind(log.userId);
        // A log whose user is not in the list keeps its row, with no username.
        rows.append({log, it == usernames.constEnd() ? std::nullopt : std::optional(*it)});
    }
    return rows;
}

DashboardSales dashboardSales(const QList<Sale>& sales, const QDateTime& now)
{
    DashboardSales figures;
    const QDate today = now.date();
    const auto [todayStart, todayEnd] = Ops::todayBounds(today.startOfDay());
    // Both bounds are inclusive. Yesterday is found by calendar date, not by subtracting 24 hours,
    // so month ends and clock changes do not shift it.
    const auto [yesterdayStart, yesterdayEnd] = Ops::todayBounds(today.addDays(-1).startOfDay());
    const QDate monday = Ops::mondayOf(today);
    for (const Sale& sale : sales) {
        if (sale.isCancelled)
            continue;
        if (sale.saleDate >= todayStart && sale.saleDate <= todayEnd)
            figures.today += sale.finalAmount;
        if (sale.saleDate >= yesterdayStart && sale.saleDate <= yesterdayEnd) {
            figures.yesterday += sale.finalAmount;
            ++figures.yesterdayCount;
        }
        // Days since Monday serve as the index: a Wednesday sale gives 2. On a Monday, yesterday's
        // sale gives -1, so it counts for yesterday but not for the week. Sales dated after today
        // are left out.
        const qint64 day = monday.daysTo(sale.saleDate.date());
        if (day >= 0 && day < 7 && sale.saleDate.date() <= today)
            figures.week[size_t(day)] += sale.finalAmount;
    }
    return figures;
}

} // namespace ReportReference
