#pragma once

#include "database/database_error.h"
#include "database/records.h"

#include <QList>

// How many units of one line of a sale the customer brings back.
struct ReturnedLine {
    qint64 itemId = 0; // sale_items.id
    qint64 quantity = 0;

    bool operator==(const ReturnedLine&) const = default;
};

// A return that cannot be taken: an item of another sale, more units than were sold, nothing
// chosen. Nothing is stored.
class ReturnRefused final : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// What a return of some items of a sale comes to. The sale is voided and its kept lines are sold
// again as a new sale at their original unit prices; the original discount shrinks in proportion
// to what is kept, rounded to whole shillings and never above the new subtotal.
struct SaleReturnPlan {
    QList<SaleItem> returned; // the lines coming back, with the returned quantity and its total
    QList<SaleItem> kept;     // the lines the customer keeps, with the kept quantity and its total
    double keptSubtotal = 0;
    double keptDiscount = 0;
    double keptTotal = 0; // what the customer pays for the kept lines
    double refund = 0;    // the sale's final amount minus keptTotal

    bool keepsAnything() const { return !kept.isEmpty(); }
    bool operator==(const SaleReturnPlan&) const = default;
};

// The plan for bringing back `returned` (base units) of the sale whose lines are `items` (in line
// order). Lines not named, or named with 0, are kept whole; a line sold in packs comes back in whole
// packs, so that what is kept is still whole packs at their price. Throws ReturnRefused for a line
// of another sale, a line named twice, a negative quantity, more than was sold, part of a pack, or
// nothing returned at all.
SaleReturnPlan planReturn(const Sale& sale, const QList<SaleItem>& items,
                          const QList<ReturnedLine>& returned);
