#pragma once

#include "database/live_query.h"
#include "database/operations_cash_up.h"
#include "database/operations_history.h"

#include <QFuture>

class AppDatabase;

// The reads of the sales history and the cash-up. The history is read a page at a time; its live
// totals tell the screen when the sales changed, so that it reads its pages again.
class SalesHistoryQueries final {
public:
    explicit SalesHistoryQueries(AppDatabase& database) : m_database(database) {}

    // One value, delivered again after every committed write to sales.
    LiveQuery<SaleHistoryTotals> watchTotals(const SaleHistoryFilter& filter) const;
    QFuture<QList<SaleHistoryRow>> getPage(const SaleHistoryFilter& filter, const SaleHistorySort& sort,
                                           qint64 offset, int limit) const;
    QFuture<std::optional<SaleDetails>> getDetails(qint64 saleId) const;
    QFuture<CashUp> getCashUp(const QDate& day, std::optional<qint64> cashierId) const;

private:
    AppDatabase& m_database;
};
