#include "database/user_accounts.h"

#include "database/app_database.h"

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

LiveQuery<DeactivationDate> UserAccounts::watchDeactivationDates() const
{
    return LiveQuery<DeactivationDate>(m_database.liveQueries(), QStringLiteral("users:deactivationDates"),
                                       {}, {"activity_logs"},
                                       [](Connection& c) { return Ops::deactivationDates(c); });
}
