#pragma once

#include "database/connection.h"
#include "database/database_error.h"
#include "database/records.h"
#include "database/sale_return_plan.h"

#include <QDateTime>
#include <QList>
#include <optional>

// The sale was voided before (perhaps from another window a moment ago); nothing was stored.
class AlreadyVoided final : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

struct VoidOutcome {
    Sale sale; // as stored after the void
    qint64 activityId = 0;
};

struct ReturnOutcome {
    QDateTime at;             // the moment of the return
    Sale original;            // as stored after the void
    std::optional<Sale> kept; // the new sale of the kept lines; none when everything came back
    SaleReturnPlan plan;
    QString reason;
    QString approverName; // the approver's full name (filled in by whoever checked the approval)
    qint64 activityId = 0;
};

// Voids and returns, run inside the caller's transaction; the approver has been checked by then.
// Each is all-or-nothing only within that transaction.
namespace Ops {

std::optional<Sale> getSaleById(Connection& c, qint64 saleId);
// The sale's lines in the order they were sold.
QList<SaleItem> getSaleItems(Connection& c, qint64 saleId);

// Voids the sale: is_cancelled = 1 and, for every line whose drug still exists, its units back on
// the shelf with an "IN" movement "Void of Sale #<id>" by the approver; a credit note into the
// fiscal queue when the sale has a fiscal receipt; then one activity row "Void Sale" by the approver. Throws
// AlreadyVoided for a voided sale and DatabaseError for an unknown one or a blank reason.
VoidOutcome voidSale(Connection& c, qint64 saleId, const QString& reason, qint64 approverId,
                     const QDateTime& now);

// The void that voidSale with these arguments stored, if any: the sale voided and its "Void Sale"
// row by the approver at that moment. Reads only.
std::optional<VoidOutcome> findVoid(Connection& c, qint64 saleId, const QString& reason, qint64 approverId,
                                    const QDateTime& now);

// Takes back some lines of the sale: the sale is voided as above, and the kept lines are recorded
// as a new sale (same cashier, customer and payment method, the discount scaled down, its own
// receipt number, dated now, fiscalised when the original was) with their "OUT" movements; one
// activity row "Return Sale" names both sales and the reason. Throws ReturnRefused for quantities
// that cannot be returned and DatabaseError for a blank reason.
ReturnOutcome returnItems(Connection& c, qint64 saleId, const QList<ReturnedLine>& returned,
                          const QString& reason, qint64 approverId, const QDateTime& now);
// The return that returnItems with these arguments stored, if any: the sale voided, the new sale
// of its kept lines and the "Return Sale" row by the approver at that moment. Reads only.
std::optional<ReturnOutcome> findReturn(Connection& c, qint64 saleId, const QList<ReturnedLine>& returned,
                                        const QString& reason, qint64 approverId, const QDateTime& now);

} // namespace Ops
