#pragma once

#include "database/database_error.h"
#include "database/operations_corrections.h"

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
    // Another user types their user name and password at the counter; they are checked exactly as
    // at sign-in (same hashing, active accounts only) but this is no sign-in: nothing is written
    // for the check itself, and the password is kept nowhere.
    static Approval byCredentials(const QString& username, const QString& password);

    std::optional<qint64> userId;
    QString username;
    QString password;
};

// The approval was refused (wrong user name or password, an account without the right); nothing
// was stored.
class ApprovalRefused final : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// Voids and returns as one transaction each: the approval is checked inside it, so a refused
// approval or any failure leaves the file as it was.
namespace SaleCorrections {

inline const QString wrongCredentials = QStringLiteral("Wrong user name or password");
// "<user name> may not approve voids and returns"
QString cannotApprove(const QString& username);
// Whether an error text is one of the approval's refusals (the screens show those at the fields).
bool isApprovalRefusal(const QString& error);

// The approving account, read inside the caller's transaction. Throws ApprovalRefused.
User approver(Connection& c, const Approval& approval);

QFuture<VoidOutcome> voidSale(AppDatabase& database, qint64 saleId, const QString& reason,
                              const Approval& approval);
// Lets a pack past its own expiry into the cart: the approval checked and an activity row written
// (SalesActivity::expiredPack) under the approver, in one transaction. Gives the row's id.
QFuture<qint64> approveExpiredPack(AppDatabase& database, const QString& drugName, const QString& batch,
                                   const QDate& packExpiry, const QString& reason, const Approval& approval);
QFuture<ReturnOutcome> returnItems(AppDatabase& database, qint64 saleId, const QList<ReturnedLine>& returned,
                                   const QString& reason, const Approval& approval);

} // namespace SaleCorrections
