#include "database/user_accounts.h"

#include "database/app_database.h"
#include "database/sign_in_guard.h"

#include <algorithm>

QFuture<std::optional<User>> UserAccounts::addUser(qint64 actorId, const NewAccount& account) const
{
    return m_database.transaction([=](Connection& c) { return Ops::addUserAccount(c, actorId, account); });
}

QFuture<void> UserAccounts::updateUser(qint64 actorId, const User& user, const AccountDetails& details) const
{
    return m_database.transaction([=](Connection& c) { Ops::updateUserAccount(c, actorId, user, details); });
}

QFuture<void> UserAccounts::resetPassword(qint64 actorId, const User& user, const QString& passwordHash) const
{
    return m_database.transaction(
        [=](Connection& c) { Ops::resetUserPassword(c, actorId, user, passwordHash); });
}

QFuture<void> UserAccounts::deactivateUser(qint64 actorId, const User& user) const
{
    return m_database.transaction([=](Connection& c) { Ops::setUserActive(c, actorId, user, false); });
}

QFuture<void> UserAccounts::activateUser(qint64 actorId, const User& user) const
{
    return m_database.transaction([=](Connection& c) { Ops::setUserActive(c, actorId, user, true); });
}

LiveQuery<qint64> UserAccounts::watchLockedOutAccounts() const
{
    return LiveQuery<qint64>(m_database.liveQueries(), QStringLiteral("users:lockedOut"), {},
                             {"sign_in_failures"}, [](Connection& c) {
                                 QList<qint64> ids;
                                 const QHash<qint64, SignInGuard::State> states = Ops::signInStates(c);
                                 for (auto it = states.begin(); it != states.end(); ++it)
                                     if (it->isLockedOut())
                                         ids << it.key();
                                 std::sort(ids.begin(), ids.end());
                                 return ids;
                             });
}

QFuture<void> UserAccounts::liftLockout(qint64 actorId, const User& user) const
{
    return m_database.transaction([=](Connection& c) { Ops::liftLockout(c, actorId, user); });
}

LiveQuery<DeactivationDate> UserAccounts::watchDeactivationDates() const
{
    return LiveQuery<DeactivationDate>(m_database.liveQueries(), QStringLiteral("users:deactivationDates"),
                                       {}, {"activity_logs"},
                                       [](Connection& c) { return Ops::deactivationDates(c); });
}
