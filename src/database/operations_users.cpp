/*
 * Carries out account changes and leaves an activity row for each one that succeeds. The three
 * operations on an existing account go through updateExisting, which throws before any logging
 * when no row changed, while creation first looks the username up. The reading side depends on the
 * writing side: deactivationDates recovers account names from the details text that setUserActive
 * composes, so both share the constants at the top.
 */
#include "database/operations_users.h"

#include "database/database_error.h"
#include "database/operations.h"

namespace {

const QString usersModule = QStringLiteral("Users");
// These two texts and the module name are stored by setUserActive and matched literally by
// deactivationDates. Changing one hides the rows already logged under the old text.
const QString deactivateAction = QStringLiteral("Deactivate User");
const QString deactivatedPrefix = QStringLiteral("Deactivated user: ");

void logUsersActivity(Connection& c, qint64 actorId, const QString& action, const QString& details)
{
    Ops::logActivity(c, ActivityLogsCompanion{.userId = actorId,
                                              .action = action,
                                              .module = usersModule,
                                              .details = std::optional<QString>(details)});
}

// An update that changes no row means the account is gone; saying "updated" then would be false.
void updateExisting(Connection& c, const UsersCompanion& changes, qint64 id)
{
    // Callers log only after this returns, so a vanished account gets no activity row.
    if (!Ops::updateUser(c, changes, id))
        throw DatabaseError(QStringLiteral("User not found"));
}

} // namespace

namespace Ops {

std::optional<User> addUserAccount(Connection& c, qint64 actorId, const NewAccount& account)
{
    // The lookup comes before the insert, so a taken name is reported as an empty result rather
    // than as an exception.
    if (getUserByUsername(c, account.username))
        return std::nullopt;
    User created = createUser(c, UsersCompanion{.username = account.username,
                                                .password = account.passwordHash,
                                                .fullName = account.fullName,
                                                .email = account.email,
                                                .phone = account.phone,
                                                .role = account.role,
                                                .isActive = true});
    logUsersActivity(c, actorId, QStringLiteral("Create User"),
                     QStringLiteral("Created user: ") + account.username + QStringLiteral(" with role: ") +
                         account.role);
    return created;
}

void updateUserAccount(Connection& c, qint64 actorId, const User& user, const AccountDetails& details)
{
    // Username, password and active flag are not set here, so they stay absent from the companion.
    // Renaming an account is not possible by this route.
    updateExisting(c,
                   UsersCompanion{.fullName = details.fullName,
                                  .email = details.email,
                                  .phone = details.phone,
                                  .role = details.role},
                   user.id);
    // The username comes from the caller's User, not from a fresh read after the update.
    logUsersActivity(c, actorId, QStringLiteral("Update User"),
                     QStringLiteral("Updated user: ") + user.username);
}

void resetUserPassword(Connection& c, qint64 actorId, const User& user, const QString& passwordHash)
{
    updateExisting(c, UsersCompanion{.password = passwordHash}, user.id);
    logUsersActivity(c, actorId, QStringLiteral("Reset Password"),
                     QStringLiteral("Reset password for user: ") + user.username);
}

void setUserActive(Connection& c, qint64 actorId, const User& user, bool active)
{
    // The account is changed before either branch logs, so the log never claims an activation that
    // found no row.
    updateExisting(c, UsersCompanion{.isActive = active}, user.id);
    if (active)
        logUsersActivity(c, actorId, QStringLiteral("Activate User"),
                         QStringLiteral("Reactivated user: ") + user.username);
    else
        logUsersActivity(c, actorId, deactivateAction, deactivatedPrefix + user.username);
}

QList<DeactivationDate> deactivationDates(Connection& c)
{
    // Grouped by the whole details text, so each account's newest row comes out of one scan.
    QList<DeactivationDate> out;
    // SQLite's substr counts from 1. The prefix has 18 characters, so the name starts at position
    // 19 and the filter compares the first 18. Both numbers come from the prefix constant, and the
    // arguments must keep the order of the question marks.
    c.forEachRow(QStringLiteral("SELECT substr(details, ?) AS username, MAX(timestamp) AS deactivated_at "
                                "FROM activity_logs "
                                "WHERE action = ? AND module = ? AND substr(details, 1, ?) = ? "
                                "GROUP BY details ORDER BY details"),
                 {deactivatedPrefix.size() + 1, deactivateAction, usersModule, deactivatedPrefix.size(),
                  deactivatedPrefix},
                 nullptr, [&](const Row& row) {
                     // Column 0 is the name cut from the details, and column 1 the newest
                     // timestamp in stored seconds.
                     out.append({row.value(0).toString(), fromEpochSeconds(row.value(1).toLongLong())});
                 });
    return out;
}

} // namespace Ops
