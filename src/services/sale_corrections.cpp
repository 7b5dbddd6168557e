#include "services/sale_corrections.h"

#include "database/app_database.h"
#include "database/operations.h"
#include "database/sales_activity.h"
#include "services/auth_service.h"
#include "util/clock.h"

Approval Approval::bySignedInUser(qint64 userId)
{
    Approval approval;
    approval.userId = userId;
    return approval;
}

Approval Approval::byCredentials(const QString& username, const QString& password)
{
    Approval approval;
    approval.username = username;
    approval.password = password;
    return approval;
}

namespace SaleCorrections {

namespace {
const QString cannotApproveEnding = QStringLiteral(" may not approve voids and returns");
}

QString cannotApprove(const QString& username)
{
    return username + cannotApproveEnding;
}

bool isApprovalRefusal(const QString& error)
{
    return error == wrongCredentials || error.endsWith(cannotApproveEnding);
}

User approver(Connection& c, const Approval& approval)
{
    std::optional<User> user;
    if (approval.userId) {
        user = Ops::getUserById(c, *approval.userId);
        if (!user || !user->isActive)
            throw ApprovalRefused(QStringLiteral("The signed-in account is no longer active"));
    } else {
        user = Ops::findActiveUser(c, approval.username, approval.password);
        if (!user)
            throw ApprovalRefused(wrongCredentials);
    }
    const std::optional<Role> role = AccessRights::roleNamed(user->role);
    if (!role || !AuthService::permissions(*role).testFlag(Permission::ApproveVoids))
        throw ApprovalRefused(cannotApprove(user->username));
    return *user;
}

QFuture<VoidOutcome> voidSale(AppDatabase& database, qint64 saleId, const QString& reason,
                              const Approval& approval)
{
    return database.transaction([saleId, reason, approval, now = Clock::now()](Connection& c) {
        return Ops::voidSale(c, saleId, reason, approver(c, approval).id, now);
    });
}

QFuture<qint64> approveExpiredPack(AppDatabase& database, const QString& drugName, const QString& batch,
                                   const QDate& packExpiry, const QString& reason, const Approval& approval)
{
    const QString details = SalesActivity::expiredPackDetails(drugName, batch, packExpiry, reason);
    return database.transaction([details, approval, now = Clock::now()](Connection& c) {
        return Ops::logActivity(c, ActivityLogsCompanion{.userId = approver(c, approval).id,
                                                         .action = SalesActivity::expiredPack,
                                                         .module = SalesActivity::module,
                                                         .details = std::optional(details),
                                                         .timestamp = now});
    });
}

QFuture<ReturnOutcome> returnItems(AppDatabase& database, qint64 saleId, const QList<ReturnedLine>& returned,
                                   const QString& reason, const Approval& approval)
{
    return database.transaction([saleId, returned, reason, approval, now = Clock::now()](Connection& c) {
        const User approving = approver(c, approval);
        ReturnOutcome outcome = Ops::returnItems(c, saleId, returned, reason, approving.id, now);
        outcome.approverName = approving.fullName;
        return outcome;
    });
}

} // namespace SaleCorrections
