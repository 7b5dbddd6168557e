/*
 * Sums a list of sales in one pass into today's, yesterday's and this week's totals, leaving out
 * cancelled ones. The text functions work from the finished figures alone and never look at the
 * sales again.
 */
#include "views/dashboard/dashboard_figures.h"

#include "database/operations.h"
#include "util/formatting.h"

#include <cmath>

namespace dashboard_figures {

DashboardSales dashboardSales(const QList<Sale>& sales, const QDateTime& now)
{
    DashboardSales figures;
    const QDate today = now.date();
    const auto [todayStart, todayEnd] = ops::todayBounds(today.startOfDay());
    const auto [yesterdayStart, yesterdayEnd] = ops::todayBounds(today.addDays(-1).startOfDay());
    const QDate monday = ops::mondayOf(today);
    for (const Sale& sale : sales) {
        if (sale.isCancelled)
            continue;
        if (sale.saleDate >= todayStart && sale.saleDate <= todayEnd)
            figures.today += sale.finalAmount;
        if (sale.saleDate >= yesterdayStart && sale.saleDate <= yesterdayEnd) {
            figures.yesterday += sale.finalAmount;
            ++figures.yesterdayCount;
        }
        // Monday gives 0 and Sunday 6, so the distance doubles as the array index. On a Wednesday,
        // a sale from Tuesday lands in slot 1, while one dated Thursday is left out.
        const qint64 day = monday.daysTo(sale.saleDate.date());
        if (day >= 0 && day < 7 && sale.saleDate.date() <= today)
            figures.week[size_t(day)] += sale.finalAmount;
    }
    return figures;
}

QString todaysSalesText(const DashboardSales& figures)
{
    return fmt::money(figures.today);
}

std::optional<QString> trendText(const DashboardSales& figures)
{
    if (figures.yesterdayCount == 0 || figures.yesterday <= 0)
        return std::nullopt;
    // 1,150 against 1,000 gives 15. A change of -0.4 rounds to negative zero, which equals 0 and
    // so shows no sign.
    const double change = std::round((figures.today - figures.yesterday) / figures.yesterday * 100);
    if (change == 0)
        return QStringLiteral("0%");
    return (change > 0 ? QStringLiteral("+") : QString()) + QString::number(change, 'f', 0) +
           QLatin1Char('%');
}

const QStringList& weekDayLabels()
{
    static const QStringList labels{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return labels;
}

} // namespace dashboard_figures
