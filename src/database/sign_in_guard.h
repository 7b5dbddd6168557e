#pragma once

#include "database/connection.h"
#include "database/records.h"
#include "database/schema.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// What makes guessing passwords cost time: every check of a user name and password (sign-in,
// unlock, approval of a void or return) goes through checkCredentials. Each failure is written to
// the activity log. After two failures in a row an account's next check waits, twice as long after
// each further failure (1 s, 2 s, 4 s ... at most a minute); at ten the account is locked out until
// an administrator lifts it (liftLockout). A success clears the count.
//
// The count of an account is its row of sign_in_failures (schema version 3), shared by every till on
// the same data and kept across restarts. Like the upgrade history it is the database's own state,
// not business data: a move to a server or a server's backup leaves it out, and a restore on a
// server starts every count afresh.
namespace SignInGuard {

inline constexpr int failuresBeforeWaiting = 2;
inline constexpr int failuresForLockout = 10;
inline constexpr std::chrono::seconds longestWait{60};

struct State {
    int failures = 0;
    QDateTime lastFailure;

    bool isLockedOut() const { return failures >= failuresForLockout; }
    // How long after the last failure the next check waits.
    std::chrono::seconds wait() const;
    QDateTime retryAt() const { return lastFailure.addSecs(wait().count()); }
};

// The table of the counts: one row per account with failures (user_id unique), their number and
// the moment of the last one. Made by the step to schema version 3.
const TableInfo& failuresTable();
inline constexpr int failuresTableSince = 6;

// The activity rows.
inline const QString module = QStringLiteral("Authentication");
inline const QString failedSignIn = QStringLiteral("Failed Sign-In");
inline const QString failedUnlock = QStringLiteral("Failed Unlock");
inline const QString failedApproval = QStringLiteral("Failed Approval");
inline const QString accountLockedOut = QStringLiteral("Account Locked Out");
inline const QString liftAction = QStringLiteral("Unlock Account"); // module "Users"

enum class Use { SignIn, Unlock, Approval };

struct Check {
    enum class Outcome {
        Accepted,  // user is the account
        Refused,   // wrong user name or password (or an inactive account)
        Waiting,   // not checked: too soon after the last failures; retryAt says when
        LockedOut, // not checked: the account is locked out
    };
    Outcome outcome = Outcome::Refused;
    std::optional<User> user;
    QDateTime retryAt;
};

// "Please wait <n> seconds" texts of the sign-in and unlock screens; an approval says less.
QString waitText(const QDateTime& retryAt, const QDateTime& now);
QString lockedOutText();

} // namespace SignInGuard

namespace Ops {

// The state of the account's failures (none: zero).
SignInGuard::State signInState(Connection& c, qint64 userId);
// Every account's state that holds any failure, by user id.
QHash<qint64, SignInGuard::State> signInStates(Connection& c);

// Checks the user name and password of an active account for `use`, as described above; writes
// the failure (its count and its activity row) or clears the count on success. `actorId` is the
// signed-in user at an approval (recorded in the failure's row), else 0. An account that fails
// `requirement` (the right to approve) is refused and counted like a wrong password, so that no
// answer tells a right password from a wrong one. Runs outside any transaction of the caller, so
// that a failure is kept whatever the caller does next.
using Requirement = std::function<bool(const User&)>;
SignInGuard::Check checkCredentials(Connection& c, const QString& username, const QString& password,
                                    SignInGuard::Use use, qint64 actorId, const QDateTime& now,
                                    const Requirement& requirement = {});

// checkCredentials for a sign-in, then the sign-in's own writes (recordSignIn).
SignInGuard::Check signIn(Connection& c, const QString& username, const QString& password,
                          const QDateTime& now);

// An administrator lifts the lockout (and the count) of an account, with an activity row
// "Unlock Account" under "Users".
void liftLockout(Connection& c, qint64 actorId, const User& user);

} // namespace Ops
