#include "services/dispensing.h"

#include "database/app_database.h"

namespace Dispensing {

QFuture<Sale> recordSale(AppDatabase& database, SaleDraft draft, std::optional<Approval> approval)
{
    // The approver is read again inside the sale's transaction; a sale whose answer was lost with the
    // server is found as recordSale (database/operations_sales.h) finds it, with its registers' rows.
    auto record = [&database, draft = std::move(draft)](std::optional<qint64> approverId) {
        return database.transactionOnce(
            [draft, approverId](Connection& c) {
                SaleDraft approved = draft;
                approved.dispensing.approverId.reset(); // only a checked approval approves
                if (approverId)
                    approved.dispensing.approverId =
                        SaleCorrections::approverIn(c, *approverId, Permission::Dispense).id;
                return Ops::recordSale(c, approved);
            },
            [draft](Connection& c) { return Ops::findRecordedSale(c, draft); }, draft.repeatsAttempt);
    };
    if (!approval)
        return record(std::nullopt);
    if (approval->userId)
        return record(*approval->userId);
    return SaleCorrections::approverId(database, *approval, Permission::Dispense)
        .then([record = std::move(record)](qint64 id) { return record(id); })
        .unwrap();
}

} // namespace Dispensing
