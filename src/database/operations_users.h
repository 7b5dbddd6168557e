#pragma once

#include "database/connection.h"
#include "database/records.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

// What an administrator typed for a new account. The password arrives already hashed, so the
// clear text never travels to the database worker.
struct NewAccount {
    QString username;
    QString passwordHash;
    QString fullName;
    QString email;
    QString phone;
    QString role;
};

// The editable details of an existing account.
struct AccountDetails {
    QString fullName;
    QString email;
    QString phone;
    QString role;
};

// The newest "Deactivate User" activity row of one account.
struct DeactivationDate {
    QString username;
    QDateTime deactivatedAt;
};

// Account administration as run on the database worker. Each operation writes the account and
// then its activity row as two separate statements, not one transaction: a failed activity row
// leaves the account change in place and fails the operation with the row's error.
namespace Ops {

// None when an account (active or not) already has that exact username; nothing is written then.
std::optional<User> addUserAccount(Connection& c, qint64 actorId, const NewAccount& account);
void updateUserAccount(Connection& c, qint64 actorId, const User& user, const AccountDetails& details);
void resetUserPassword(Connection& c, qint64 actorId, const User& user, const QString& passwordHash);
void setUserActive(Connection& c, qint64 actorId, const User& user, bool active);

// One row per account that was ever deactivated through the users screen, read in one pass over
// the activity log (the details text names the account).
QList<DeactivationDate> deactivationDates(Connection& c);

} // namespace Ops
