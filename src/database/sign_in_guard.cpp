#include "database/sign_in_guard.h"

#include "database/operations.h"
#include "database/password_hash.h"
#include "database/record_fields.h"

#include <QHash>

namespace SignInGuard {

std::chrono::seconds State::wait() const
{
    if (failures <= failuresBeforeWaiting)
        return std::chrono::seconds(0);
    const int doublings = std::min(failures - failuresBeforeWaiting - 1, 16);
    return std::min(std::chrono::seconds(qint64(1) << doublings), longestWait);
}

const TableInfo& failuresTable()
{
    using RecordFields::column;
    static const TableInfo t{
        "sign_in_failures",
        {column<qint64>("id", 0, {.name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT"}),
         column<qint64>("userId", 0, {.name = "user_id", .constraint = "UNIQUE", .required = true}),
         column<qint64>("failures", 0, {.name = "failures", .required = true}),
         column<qint64>("lastFailureAt", 0, {.name = "last_failure_at", .required = true})}}; // epoch seconds
    return t;
}

QString waitText(const QDateTime& retryAt, const QDateTime& now)
{
    const qint64 seconds = std::max<qint64>(1, now.secsTo(retryAt));
    return QStringLiteral("Too many failed attempts: try again in %1 %2")
        .arg(seconds)
        .arg(seconds == 1 ? QStringLiteral("second") : QStringLiteral("seconds"));
}

QString lockedOutText()
{
    return QStringLiteral("This account is locked after too many failed attempts. An administrator can "
                          "unlock it under Users.");
}

} // namespace SignInGuard

namespace Ops {
namespace {

using namespace SignInGuard;

State stateOf(const Row& row, int failuresColumn)
{
    return State{int(row.value(failuresColumn).toLongLong()),
                 fromEpochSeconds(row.value(failuresColumn + 1).toLongLong())};
}

// Adds one failure in one statement, so that two tills failing at once both count.
int countFailure(Connection& c, qint64 userId, const QDateTime& now)
{
    if (!c.readOnlyReason().isEmpty()) // nothing can be counted; the check itself still holds
        return signInState(c, userId).failures + 1;
    int failures = 0;
    c.forEachRow(
        QStringLiteral("INSERT INTO sign_in_failures (user_id, failures, last_failure_at) VALUES (?, 1, ?) "
                       "ON CONFLICT (user_id) DO UPDATE SET failures = sign_in_failures.failures + 1, "
                       "last_failure_at = excluded.last_failure_at RETURNING failures"),
        {userId, toEpochSeconds(now)}, nullptr,
        [&](const Row& row) { failures = int(row.value(0).toLongLong()); });
    return failures;
}

void clearFailures(Connection& c, qint64 userId)
{
    if (!c.readOnlyReason().isEmpty())
        return;
    c.execute(QStringLiteral("DELETE FROM sign_in_failures WHERE user_id = ?"), {userId});
}

QString failedAction(Use use)
{
    switch (use) {
    case Use::SignIn:
        return failedSignIn;
    case Use::Unlock:
        return failedUnlock;
    case Use::Approval:
        return failedApproval;
    }
    return failedSignIn;
}

QString failureDetails(Use use, const std::optional<QString>& username, const QString& why)
{
    QString text;
    switch (use) {
    case Use::SignIn:
        text = QStringLiteral("Failed sign-in");
        break;
    case Use::Unlock:
        text = QStringLiteral("Failed unlock");
        break;
    case Use::Approval:
        text = QStringLiteral("Failed approval");
        break;
    }
    // A name that is no account's is not written: it may be a password typed into the wrong field.
    text +=
        username ? QStringLiteral(" for user ") + *username : QStringLiteral(" with an unknown user name");
    return why.isEmpty() ? text : text + QStringLiteral(" (") + why + QLatin1Char(')');
}

void logFailure(Connection& c, Use use, qint64 userId, const std::optional<QString>& username,
                const QString& why, const QDateTime& now)
{
    if (!c.readOnlyReason().isEmpty())
        return;
    logActivity(c, ActivityLogsCompanion{.userId = userId,
                                         .action = failedAction(use),
                                         .module = module,
                                         .details = std::optional(failureDetails(use, username, why)),
                                         .timestamp = now});
}

} // namespace

State signInState(Connection& c, qint64 userId)
{
    // A read-only database may be of a version before the counts; nothing is counted there either.
    State state;
    if (!c.readOnlyReason().isEmpty())
        return state;
    c.forEachRow(QStringLiteral("SELECT failures, last_failure_at FROM sign_in_failures WHERE user_id = ?"),
                 {userId}, nullptr, [&](const Row& row) { state = stateOf(row, 0); });
    return state;
}

QHash<qint64, State> signInStates(Connection& c)
{
    QHash<qint64, State> out;
    if (!c.readOnlyReason().isEmpty())
        return out;
    c.forEachRow(QStringLiteral("SELECT user_id, failures, last_failure_at FROM sign_in_failures"), {},
                 nullptr, [&](const Row& row) { out.insert(row.value(0).toLongLong(), stateOf(row, 1)); });
    return out;
}

Check checkCredentials(Connection& c, const QString& username, const QString& password, Use use,
                       qint64 actorId, const QDateTime& now, const Requirement& requirement)
{
    Check check;
    const std::optional<User> account = getUserByUsername(c, username);
    // The row's user: the account at sign-in and unlock, the signed-in user at an approval.
    auto rowUser = [&](qint64 accountId) { return use == Use::Approval ? actorId : accountId; };
    if (!account) {
        PasswordHash::spendMatchTime(password);
        logFailure(c, use, rowUser(0), std::nullopt, {}, now);
        return check;
    }
    if (!account->isActive) {
        PasswordHash::spendMatchTime(password);
        logFailure(c, use, rowUser(account->id), account->username, QStringLiteral("inactive account"), now);
        return check;
    }
    const State state = signInState(c, account->id);
    if (state.isLockedOut()) {
        check.outcome = Check::Outcome::LockedOut;
        logFailure(c, use, rowUser(account->id), account->username,
                   QStringLiteral("not checked: the account is locked out"), now);
        return check;
    }
    if (state.failures > 0 && now < state.retryAt()) {
        check.outcome = Check::Outcome::Waiting;
        check.retryAt = state.retryAt();
        logFailure(
            c, use, rowUser(account->id), account->username,
            QStringLiteral("not checked: %1 failures in a row, too soon after the last").arg(state.failures),
            now);
        return check;
    }
    const bool matches = PasswordHash::matches(account->password, password);
    if (matches && (!requirement || requirement(*account))) {
        if (state.failures > 0)
            clearFailures(c, account->id);
        check.outcome = Check::Outcome::Accepted;
        check.user = account;
        return check;
    }
    const int failures = countFailure(c, account->id, now);
    logFailure(c, use, rowUser(account->id), account->username,
               matches ? QStringLiteral("%1 in a row, an account without the right").arg(failures)
                       : QStringLiteral("%1 in a row").arg(failures),
               now);
    if (failures == failuresForLockout) {
        logActivity(c,
                    ActivityLogsCompanion{.userId = account->id,
                                          .action = accountLockedOut,
                                          .module = module,
                                          .details = std::optional(QStringLiteral("User %1 locked out after "
                                                                                  "%2 failed attempts")
                                                                       .arg(account->username)
                                                                       .arg(failures)),
                                          .timestamp = now});
    }
    const State after{failures, now};
    if (after.isLockedOut())
        check.outcome = Check::Outcome::LockedOut;
    return check;
}

Check signIn(Connection& c, const QString& username, const QString& password, const QDateTime& now)
{
    Check check = checkCredentials(c, username, password, Use::SignIn, 0, now);
    if (check.user)
        recordSignIn(c, *check.user, password);
    return check;
}

void liftLockout(Connection& c, qint64 actorId, const User& user)
{
    clearFailures(c, user.id);
    logActivity(c, ActivityLogsCompanion{
                       .userId = actorId,
                       .action = liftAction,
                       .module = QStringLiteral("Users"),
                       .details = std::optional(QStringLiteral("Unlocked account: ") + user.username)});
}

} // namespace Ops
