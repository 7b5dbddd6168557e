#include "database/sales_history_queries.h"

#include "database/app_database.h"

LiveQuery<SaleHistoryTotals> SalesHistoryQueries::watchTotals(const SaleHistoryFilter& filter) const
{
    return LiveQuery<SaleHistoryTotals>(
        m_database.liveQueries(), QStringLiteral("history:totals"),
        {toEpochSeconds(filter.start), toEpochSeconds(filter.end), filter.search}, {"sales"},
        [filter](Connection& c) { return QList<SaleHistoryTotals>{Ops::saleHistoryTotals(c, filter)}; });
}

QFuture<QList<SaleHistoryRow>> SalesHistoryQueries::getPage(const SaleHistoryFilter& filter,
                                                            const SaleHistorySort& sort, qint64 offset,
                                                            int limit) const
{
    return m_database.run(
        [=](Connection& c) { return Ops::saleHistoryPage(c, filter, sort, offset, limit); });
}

QFuture<std::optional<SaleDetails>> SalesHistoryQueries::getDetails(qint64 saleId) const
{
    return m_database.run([saleId](Connection& c) { return Ops::saleDetails(c, saleId); });
}

QFuture<CashUp> SalesHistoryQueries::getCashUp(const QDate& day, std::optional<qint64> cashierId) const
{
    return m_database.run([=](Connection& c) { return Ops::cashUp(c, day, cashierId); });
}
