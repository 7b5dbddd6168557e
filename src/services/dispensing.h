#pragma once

#include "database/operations_sales.h"
#include "services/sale_corrections.h"

#include <QFuture>
#include <optional>

class AppDatabase;

// The sale of prescription-only medicines. A supply of a Class A or B drug (a class marked
// prescription only) is approved by a pharmacist, or an administrator, who holds the dispense
// right: the signed-in one acts alone, anybody else needs one at the counter, who types their user
// name and password into the approval dialog (as for voids), checked first as a job of its own; the
// approver is read again inside the sale's transaction, so a refused approval stores nothing.
namespace Dispensing {

// Records the sale as one transaction. With an approval, its account must hold the dispense right
// and is recorded as the supply's approver; without one, a prescription-only line refuses the sale
// (PrescriptionRequired). Throws ApprovalRefused, PrescriptionRequired, NotEnoughStock.
QFuture<Sale> recordSale(AppDatabase& database, SaleDraft draft, std::optional<Approval> approval);

} // namespace Dispensing
