#pragma once

#include "database/database_error.h"
#include "database/operations_corrections.h"
#include "services/access_rights.h"

#include <QFuture>
#include <QString>
#include <optional>

class AppDatabase;
class Connection;

// Who answers for a void or a return. The approver is the user recorded on the stock movements
// and the activity row.
struct Approval {
    // The signed-in user, who holds the right to approve, acts alone.
    static Approval bySignedInUser(qint64 userId);
    // Another user types their user name and password at the counter, at the till where
    // `signedInUserId` is signed in; they are checked as at sign-in, behind the guard against
    // guessing (SignInGuard: a failure is logged and counted against the account), but this is no
    // sign-in. The password is kept nowhere.
    static Approval byCredentials(const QString& username, const QString& password, qint64 signedInUserId);

    std::optional<qint64> userId;
    QString username;
    QString password;
    qint64 signedInUserId = 0;
};

// The approval was refused (wrong user name or password, an account without the right, a wait or
// a lockout after failed attempts: one text for all, so that the dialog tells a guesser nothing);
// nothing was stored.
class ApprovalRefused final : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// Voids and returns as one transaction each: the approval is checked inside it, so a refused
// approval or any failure leaves the file as it was.
namespace SaleCorrections {

inline const QString notApproved =
    QStringLiteral("Not approved: wrong user name or password, or an account that may not approve voids and "
                   "returns");
inline const QString supplyNotApproved = QStringLiteral(
    "Not approved: wrong user name or password, or an account that may not approve this supply");
// The one refusal of an approval for the right (ApproveVoids, Dispense), whatever its cause.
const QString& notApprovedFor(Permission right);
// Whether an error text is an approval's refusal (the screens show it at the fields).
bool isApprovalRefusal(const QString& error);
// Whether the account holds the right to approve.
bool mayApprove(const User& user, Permission right = Permission::ApproveVoids);

// The approving account's id: the signed-in user's as it stands; typed credentials are checked as a
// job of their own (behind the guard against guessing), never inside a transaction. Throws
// ApprovalRefused.
QFuture<qint64> approverId(AppDatabase& database, const Approval& approval,
                           Permission right = Permission::ApproveVoids);
// The approver as the caller's transaction finds it: still there, active and holding the right.
// Throws ApprovalRefused.
User approverIn(Connection& c, qint64 userId, Permission right = Permission::ApproveVoids);

QFuture<VoidOutcome> voidSale(AppDatabase& database, qint64 saleId, const QString& reason,
                              const Approval& approval);
// Lets a pack past its own expiry into the cart: the approval checked and an activity row written
// (SalesActivity::expiredPack) under the approver, in one transaction. Gives the row's id.
QFuture<qint64> approveExpiredPack(AppDatabase& database, const QString& drugName, const QString& batch,
                                   const QDate& packExpiry, const QString& reason, const Approval& approval);
QFuture<ReturnOutcome> returnItems(AppDatabase& database, qint64 saleId, const QList<ReturnedLine>& returned,
                                   const QString& reason, const Approval& approval);

} // namespace SaleCorrections
