#include "logic/buying_reads.h"

#include "database/app_database.h"
#include "util/clock.h"

#include <algorithm>

QList<ReorderRules::Suggestion>
BuyingReads::suggestions(Connection& c, const ReorderRules::Settings& settings, const QDate& today)
{
    const QDateTime from = ReorderRules::windowStart(today, settings.windowMonths).startOfDay();
    return ReorderRules::suggestions(Ops::reorderDrugs(c, from), Ops::getSuppliers(c), settings, today);
}

QList<ReorderRules::StockOuts> BuyingReads::stockOuts(Connection& c, const QDate& first, const QDate& last)
{
    if (last < first)
        return {};
    const QDateTime from = first.startOfDay();
    const QDateTime to = last.addDays(1).startOfDay().addSecs(-1);
    const StockHistory history = Ops::stockHistory(c, from);
    return ReorderRules::stockOuts(history, first, last, [&](const auto& visit) {
        Ops::forEachStockChange(c, history, from, to, visit);
    });
}

LiveQuery<ReorderRules::Suggestion>
BuyingReads::watchSuggestions(const ReorderRules::Settings& settings) const
{
    const QDate today = Clock::today();
    return LiveQuery<ReorderRules::Suggestion>(
        m_database.liveQueries(), QStringLiteral("buying:suggestions"),
        {settings.windowMonths, settings.targetMonths, today.startOfDay()},
        {"drugs", "stock_movements", "sales", "sale_items", "purchase_orders", "purchase_order_lines",
         "suppliers"},
        [=](Connection& c) { return suggestions(c, settings, today); });
}

LiveQuery<ReorderRules::StockOuts> BuyingReads::watchStockOuts(const QDateTime& start,
                                                               const QDateTime& end) const
{
    // Days after today have not happened yet.
    const QDate first = start.date();
    const QDate last = std::min(end.date(), Clock::today());
    return LiveQuery<ReorderRules::StockOuts>(
        m_database.liveQueries(), QStringLiteral("buying:stockOuts"), {first.startOfDay(), last.startOfDay()},
        {"drugs", "stock_movements"}, [=](Connection& c) { return stockOuts(c, first, last); });
}
