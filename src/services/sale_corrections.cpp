#include "services/sale_corrections.h"

#include "database/app_database.h"
#include "database/operations.h"
#include "database/sales_activity.h"
#include "services/auth_service.h"
#include "util/clock.h"
#include "util/futures.h"

Approval Approval::bySignedInUser(qint64 userId)
{
    Approval approval;
    approval.userId = userId;
    return approval;
}

Approval Approval::byCredentials(const QString& username, const QString& password, qint64 signedInUserId)
{
    Approval approval;
    approval.username = username;
    approval.password = password;
    approval.signedInUserId = signedInUserId;
    return approval;
}

namespace SaleCorrections {

const QString& notApprovedFor(Permission right)
{
    return right == Permission::Dispense ? supplyNotApproved : notApproved;
}

bool isApprovalRefusal(const QString& error)
{
    return error == notApproved || error == supplyNotApproved;
}

bool mayApprove(const User& user, Permission right)
{
    const std::optional<Role> role = AccessRights::roleNamed(user.role);
    return role && AuthService::permissions(*role).testFlag(right);
}

User approverIn(Connection& c, qint64 userId, Permission right)
{
    const std::optional<User> user = Ops::getUserById(c, userId);
    if (!user || !user->isActive)
        throw ApprovalRefused(QStringLiteral("The approving account is no longer active"));
    if (!mayApprove(*user, right))
        throw ApprovalRefused(notApprovedFor(right));
    return *user;
}

QFuture<qint64> approverId(AppDatabase& database, const Approval& approval, Permission right)
{
    if (approval.userId)
        return Futures::ready(*approval.userId);
    return database
        .checkCredentials(approval.username, approval.password, SignInGuard::Use::Approval,
                          approval.signedInUserId,
                          [right](const User& user) { return mayApprove(user, right); })
        .then([right](const SignInGuard::Check& check) {
            if (!check.user)
                throw ApprovalRefused(notApprovedFor(right));
            return check.user->id;
        });
}

namespace {

// Runs write(approverId) once the approval holds. Typed credentials are checked first, as a job of
// their own: the check takes a tenth of a second and must not hold the transaction open, and its
// failure is kept (logged and counted) while the write is never started.
template <class T>
QFuture<T> withApprover(AppDatabase& database, const Approval& approval,
                        std::function<QFuture<T>(qint64)> write)
{
    if (approval.userId)
        return write(*approval.userId);
    return approverId(database, approval)
        .then([write = std::move(write)](qint64 id) { return write(id); })
        .unwrap();
}

} // namespace

QFuture<VoidOutcome> voidSale(AppDatabase& database, qint64 saleId, const QString& reason,
                              const Approval& approval)
{
    return withApprover<VoidOutcome>(database, approval, [&database, saleId, reason](qint64 approverId) {
        const QDateTime now = Clock::now();
        // A void whose answer was lost with the server is found by its activity row.
        return database.transactionOnce(
            [saleId, reason, approverId, now](Connection& c) {
                return Ops::voidSale(c, saleId, reason, approverIn(c, approverId).id, now);
            },
            [saleId, reason, approverId, now](Connection& c) {
                return Ops::findVoid(c, saleId, reason, approverId, now);
            },
            false);
    });
}

QFuture<qint64> approveExpiredPack(AppDatabase& database, const QString& drugName, const QString& batch,
                                   const QDate& packExpiry, const QString& reason, const Approval& approval)
{
    const QString details = SalesActivity::expiredPackDetails(drugName, batch, packExpiry, reason);
    return withApprover<qint64>(database, approval, [&database, details](qint64 approverId) {
        return database.transaction([details, approverId, now = Clock::now()](Connection& c) {
            return Ops::logActivity(c, ActivityLogsCompanion{.userId = approverIn(c, approverId).id,
                                                             .action = SalesActivity::expiredPack,
                                                             .module = SalesActivity::module,
                                                             .details = std::optional(details),
                                                             .timestamp = now});
        });
    });
}

QFuture<ReturnOutcome> returnItems(AppDatabase& database, qint64 saleId, const QList<ReturnedLine>& returned,
                                   const QString& reason, const Approval& approval)
{
    return withApprover<ReturnOutcome>(
        database, approval, [&database, saleId, returned, reason](qint64 approverId) {
            const QDateTime now = Clock::now();
            return database.transactionOnce(
                [saleId, returned, reason, approverId, now](Connection& c) {
                    const User approving = approverIn(c, approverId);
                    ReturnOutcome outcome = Ops::returnItems(c, saleId, returned, reason, approving.id, now);
                    outcome.approverName = approving.fullName;
                    return outcome;
                },
                [saleId, returned, reason, approverId, now](Connection& c) {
                    std::optional<ReturnOutcome> outcome =
                        Ops::findReturn(c, saleId, returned, reason, approverId, now);
                    if (outcome)
                        if (const std::optional<User> approving = Ops::getUserById(c, approverId))
                            outcome->approverName = approving->fullName;
                    return outcome;
                },
                false);
        });
}

} // namespace SaleCorrections
