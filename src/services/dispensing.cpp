#include "services/dispensing.h"

#include "database/app_database.h"

namespace Dispensing {

QFuture<Sale> recordSale(AppDatabase& database, SaleDraft draft, std::optional<Approval> approval)
{
    return database.transaction([draft = std::move(draft),
                                 approval = std::move(approval)](Connection& c) mutable {
        if (approval)
            draft.dispensing.approverId = SaleCorrections::approver(c, *approval, Permission::Dispense).id;
        else
            draft.dispensing.approverId.reset(); // only a checked approval approves
        return Ops::recordSale(c, draft);
    });
}

} // namespace Dispensing
