#pragma once

#include "database/live_query.h"
#include "database/operations_users.h"

#include <QFuture>

class AppDatabase;

// The account operations of the users screen as asynchronous calls. Each runs as one transaction on
// the database worker, so once started it finishes its writes even if the dialog that asked is gone,
// and the change and its activity row are stored together or not at all.
// actorId is the signed-in administrator, recorded in the activity row.
class UserAccounts final {
public:
    explicit UserAccounts(AppDatabase& database) : m_database(database) {}

    // None when the username is taken (compared exactly, inactive accounts included).
    QFuture<std::optional<User>> addUser(qint64 actorId, const NewAccount& account) const;
    QFuture<void> updateUser(qint64 actorId, const User& user, const AccountDetails& details) const;
    QFuture<void> resetPassword(qint64 actorId, const User& user, const QString& passwordHash) const;
    QFuture<void> deactivateUser(qint64 actorId, const User& user) const;
    QFuture<void> activateUser(qint64 actorId, const User& user) const;

    // The newest deactivation of each account. Reads activity_logs.
    LiveQuery<DeactivationDate> watchDeactivationDates() const;

    // The accounts locked out after failed sign-ins (SignInGuard), by id. Reads sign_in_failures.
    LiveQuery<qint64> watchLockedOutAccounts() const;
    // Lifts an account's lockout, with its "Unlock Account" row.
    QFuture<void> liftLockout(qint64 actorId, const User& user) const;

private:
    AppDatabase& m_database;
};
