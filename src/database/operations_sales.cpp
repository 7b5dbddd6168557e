#include "database/operations_sales.h"

#include "database/app_database.h"
#include "database/operations.h"

namespace Ops {

QString receiptNumberAt(const QDateTime& moment)
{
    return QStringLiteral("RCP") + QString::number(moment.toMSecsSinceEpoch());
}

Sale recordSale(Connection& c, const SaleDraft& draft)
{
    const Sale stored = createSale(c, draft.sale);
    completeSale(c, stored.id, draft.items, stored.cashierId);
    return stored;
}

} // namespace Ops

QFuture<Sale> recordSale(AppDatabase& database, const SaleDraft& draft)
{
    return database.transaction([draft](Connection& c) { return Ops::recordSale(c, draft); });
}
