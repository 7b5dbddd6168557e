/*
 * Holds the signed-in user and the lock, and answers what that user may do. login() checks a
 * password and stores the user's id, name, role and a seal in the preferences; at a later start
 * checkAuthState() uses the id and seal to bring the account back locked, so the password is still
 * needed. Database work is asynchronous: a method returns the future of a shared promise, and
 * callbacks given to Futures::observe finish it on success and on failure. State may change
 * between the call and the callback, so callbacks check it again where it matters.
 */
#include "services/auth_service.h"

#include "database/app_database.h"
#include "database/operations.h"
#include "platform/preference_store.h"
#include "services/startup.h"
#include "util/clock.h"
#include "util/console.h"
#include "util/futures.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

namespace {
// The stored session: login() writes these four keys, logout() and recheckSession() remove them. A
// further key has to be added in all three.
const QString userIdKey = QStringLiteral("userId");
const QString usernameKey = QStringLiteral("username");
const QString roleKey = QStringLiteral("role");
const QString sealKey = QStringLiteral("sessionSeal");
} // namespace

AuthService::AuthService(AppDatabase& database, PreferenceStore& preferences, QObject* parent)
    : QObject(parent), m_database(database), m_preferences(preferences)
{
}

Permissions AuthService::permissions(Role role)
{
    switch (role) {
    case Role::Admin:
        return Permissions::fromInt(~Permissions::Int(0)); // every permission, also those added later
    case Role::Cashier:
        return Permission::Sales | Permission::ViewInventory | Permission::ViewReports;
    case Role::StockManager:
        return Permission::Inventory | Permission::ViewSales | Permission::ViewReports | Permission::Buying;
    case Role::Pharmacist:
        return Permission::Sales | Permission::ViewSales | Permission::ViewInventory |
               Permission::ViewReports | Permission::Dispense;
    }
    return {};
}

// Goes by the role text of the account. A text that roleNamed() doesn't know gives no role, and so
// no permission, even to a signed-in user.
std::optional<Role> AuthService::role() const
{
    if (!m_currentUser || !m_isAuthenticated)
        return std::nullopt;
    return AccessRights::roleNamed(m_currentUser->role);
}

bool AuthService::isAdmin() const
{
    return m_currentUser && AccessRights::roleNamed(m_currentUser->role) == Role::Admin;
}

bool AuthService::hasPermission(Permission permission) const
{
    const std::optional<Role> current = role();
    return current && permissions(*current).testFlag(permission);
}

// An unknown key is not an error: it counts as a permission that only the administrator has, in
// line with the full set of bits permissions() gives that role.
bool AuthService::hasPermission(const QString& key) const
{
    if (const std::optional<Permission> permission = AccessRights::permissionWithKey(key))
        return hasPermission(*permission);
    return role() == Role::Admin;
}

// Clears the session in memory only. The lock and the stored preferences are left to the caller.
void AuthService::signOutLocally()
{
    m_currentUser.reset();
    m_isAuthenticated = false;
    m_passwordChangeRequired = false;
}

// login() uses this to require a new password, and changePassword() to turn such a password down.
bool AuthService::isShippedPassword(const QString& password)
{
    const InitialPasswords shipped = InitialPasswords::defaults();
    return password == shipped.admin || password == shipped.cashier || password == shipped.stockManager;
}

// Keeps the reason for a refused attempt. Only a waiting period carries a time to retry at; any
// outcome other than waiting or locked out clears the reason left by an earlier attempt.
void AuthService::noteRefusal(const SignInGuard::Check& check)
{
    using Outcome = SignInGuard::Check::Outcome;
    if (check.outcome == Outcome::Waiting)
        m_refusal = Refusal{SignInGuard::waitText(check.retryAt, Clock::now()), check.retryAt};
    else if (check.outcome == Outcome::LockedOut)
        m_refusal = Refusal{SignInGuard::lockedOutText(), {}};
    else
        m_refusal.reset();
}

// A keyed hash of the id and username, with the account's stored password hash as the key. User 7
// named "anna" gives the message "session:7:anna". A new password hash gives a different seal, so
// one stored before the change no longer matches in checkAuthState(), and code that changes the
// hash of the current user has to store a new seal.
QString AuthService::sessionSeal(const User& user)
{
    const QByteArray message = QStringLiteral("session:%1:%2").arg(user.id).arg(user.username).toUtf8();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(message, user.password.toUtf8(), QCryptographicHash::Sha256)
            .toHex());
}

// The other methods set or clear the lock through here, so that the database's hold on writes
// follows it. The old state is read before the assignment; replacing one locked user with another,
// or clearing when nothing is locked, emits no signal.
void AuthService::setLockedUser(const std::optional<User>& user)
{
    const bool was = isLocked();
    m_lockedUser = user;
    m_database.setWritesHeld(isLocked());
    if (was != isLocked())
        Q_EMIT lockChanged(isLocked());
}

// The session stays as it is underneath: m_isAuthenticated remains true, which is how unlock()
// tells this lock from one set by checkAuthState().
void AuthService::lock()
{
    if (m_isAuthenticated && m_currentUser && !isLocked())
        setLockedUser(m_currentUser);
}

// Resolves to false when nothing is locked, when the password doesn't match and when the check
// itself fails; in the last two cases the lock stays.
QFuture<bool> AuthService::unlock(const QString& password)
{
    if (!m_lockedUser)
        return Futures::ready(false);
    // A copy, because m_lockedUser may be cleared or replaced while the password is being checked.
    const User user = *m_lockedUser;
    if (!m_isAuthenticated) // found locked at start: this is the sign-in
        return login(user.username, password);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    auto finish = [promise](bool result) {
        promise->addResult(result);
        promise->finish();
    };
    Futures::observe(
        m_database.checkCredentials(user.username, password, SignInGuard::Use::Unlock), this,
        [this, finish, user](const SignInGuard::Check& check) {
            noteRefusal(check);
            const bool matches = check.user && check.user->id == user.id;
            // The lock is lifted only if it still belongs to the user who was checked. A logout in
            // the meantime has already cleared it, and a lock held for someone else must stay.
            if (matches && m_lockedUser && m_lockedUser->id == user.id)
                setLockedUser(std::nullopt);
            finish(matches);
        },
        [this, finish](const QString& error) {
            Console::line(QStringLiteral("Unlock error: ") + error);
            m_refusal = Refusal{QStringLiteral("Unlock failed: ") + error, {}};
            finish(false);
        });
    return promise->future();
}

// Resolves to true once the user is accepted, the session is stored and the "Login" row is
// written, or without the row when the database is read-only. A refused password resolves to false
// and leaves an earlier session and its lock untouched.
QFuture<bool> AuthService::login(const QString& username, const QString& password)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    auto finish = [promise](bool result) {
        promise->addResult(result);
        promise->finish();
    };
    // A failure after the user was accepted leaves no half-signed-in session behind.
    auto fail = [this, finish](const QString& error) {
        Console::line(QStringLiteral("Login error: ") + error);
        signOutLocally();
        // A technical failure is not a wrong password: the screen says what went wrong.
        m_refusal = Refusal{QStringLiteral("Sign-in failed: ") + error, {}};
        finish(false);
    };
    Futures::observe(
        m_database.signIn(username, password), this,
        [this, finish, fail, password](const SignInGuard::Check& check) {
            noteRefusal(check);
            const std::optional<User>& user = check.user;
            if (!user) {
                finish(false);
                return;
            }
            m_currentUser = user;
            m_isAuthenticated = true;
            // Has to be worked out here, while the typed password is at hand; the account holds
            // only its hash.
            m_passwordChangeRequired = isShippedPassword(password);
            // The preference store throws when it can't be written. Catching that inside the
            // callback lets fail() undo the sign-in and finish the promise, which would otherwise
            // stay open.
            try {
                m_preferences.writeInt(userIdKey, user->id);
                m_preferences.writeString(usernameKey, user->username);
                m_preferences.writeString(roleKey, user->role);
                m_preferences.writeString(sealKey, sessionSeal(*user));
            } catch (const std::exception& e) {
                fail(QString::fromStdString(e.what()));
                return;
            }
            // unlock() comes this way for an account found locked at start, so a completed sign-in
            // also has to lift the lock.
            setLockedUser(std::nullopt);
            if (!m_database.readOnlyReason().isEmpty()) { // nothing can be logged; looking is allowed
                Q_EMIT changed();
                finish(true);
                return;
            }
            ActivityLogsCompanion row{
                .userId = user->id,
                .action = QStringLiteral("Login"),
                .module = QStringLiteral("Authentication"),
                .details = std::optional(QStringLiteral("User %1 logged in").arg(user->username))};
            // changed() waits until the row is stored. If it can't be stored, fail() signs the
            // user out again and the result is false.
            Futures::observe(
                m_database.logSessionActivity(row), this,
                [this, finish](qint64) {
                    Q_EMIT changed();
                    finish(true);
                },
                fail);
        },
        fail);
    return promise->future();
}

// Writes the "Logout" row first and clears the session only when that has worked: if the row
// fails, the future fails and the user stays signed in. With nobody signed in, or a read-only
// database, no row is written and the session is cleared at once.
QFuture<void> AuthService::logout()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto clear = [this, promise] {
        // Memory is cleared before the preferences, so a store that throws still leaves the user
        // signed out in this run, while the future carries the exception.
        signOutLocally();
        setLockedUser(std::nullopt);
        try {
            m_preferences.remove(userIdKey);
            m_preferences.remove(usernameKey);
            m_preferences.remove(roleKey);
            m_preferences.remove(sealKey);
        } catch (const std::exception& e) {
            promise->setException(std::current_exception());
            promise->finish();
            return;
        }
        Q_EMIT changed();
        promise->finish();
    };
    if (!m_currentUser || !m_database.readOnlyReason().isEmpty()) {
        clear();
        return promise->future();
    }
    ActivityLogsCompanion row{
        .userId = m_currentUser->id,
        .action = QStringLiteral("Logout"),
        .module = QStringLiteral("Authentication"),
        .details = std::optional(QStringLiteral("User %1 logged out").arg(m_currentUser->username))};
    Futures::observe(
        m_database.logSessionActivity(row), this, [clear](qint64) { clear(); },
        [promise](const QString& error) {
            promise->setException(std::make_exception_ptr(DatabaseError(error)));
            promise->finish();
        });
    return promise->future();
}

// Hashes the new password, stores the hash together with a log row, then renews the stored seal.
// The future fails when nobody is signed in, when the password is a shipped one, or when hashing
// or storing fails.
QFuture<void> AuthService::changePassword(const QString& newPassword)
{
    if (!m_isAuthenticated || !m_currentUser)
        return Futures::failed<void>(DatabaseError(QStringLiteral("No user is signed in")));
    if (isShippedPassword(newPassword))
        return Futures::failed<void>(DatabaseError(
            QStringLiteral("That password is known to everyone who has the application: choose another")));
    // The account is fixed here, so the change goes to the user who asked for it even if the
    // session changes while the hash is computed.
    const User user = *m_currentUser;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto fail = [promise](const QString& error) {
        promise->setException(std::make_exception_ptr(DatabaseError(error)));
        promise->finish();
    };
    Futures::observe(
        AppDatabase::hashPasswordAsync(newPassword), this,
        [this, promise, fail, user](const QString& hash) {
            // The new hash and its log row share one transaction, so neither is kept without the
            // other. A missing user row throws, which also gives up the log row.
            QFuture<void> stored = m_database.transaction([user, hash](Connection& c) {
                if (!Ops::updateUser(c, UsersCompanion{.password = hash}, user.id))
                    throw DatabaseError(QStringLiteral("User not found"));
                Ops::logActivity(
                    c, ActivityLogsCompanion{
                           .userId = user.id,
                           .action = QStringLiteral("Change Password"),
                           .module = QStringLiteral("Authentication"),
                           .details = std::optional(
                               QStringLiteral("User %1 changed their password").arg(user.username))});
            });
            Futures::observe(
                stored, this,
                [this, promise, hash] {
                    // The user may have signed out while the change was being stored; then there
                    // is no session to renew.
                    if (m_currentUser) {
                        m_currentUser->password = hash;
                        try {
                            // The seal is keyed with the password hash, so the one stored at
                            // sign-in would be rejected at the next start. A failure here is only
                            // logged, since the password has already been changed in the database.
                            m_preferences.writeString(sealKey, sessionSeal(*m_currentUser));
                        } catch (const std::exception& e) {
                            Console::line(QStringLiteral("Error storing the session: ") +
                                          QString::fromStdString(e.what()));
                        }
                    }
                    m_passwordChangeRequired = false;
                    Q_EMIT changed();
                    promise->finish();
                },
                fail);
        },
        fail);
    return promise->future();
}

// Compares the signed-in user with the accounts now in the database, as needed after a restore.
// Resolves to true when the account is still there and active, and continues with its current
// data; otherwise the session ends, a notice says why, and the result is false. With nobody signed
// in the result is false without a notice.
QFuture<bool> AuthService::recheckSession()
{
    if (!m_isAuthenticated || !m_currentUser)
        return Futures::ready(false);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    const User before = *m_currentUser;
    // Signed out without a "Logout" row: the account it would name is not in this file.
    auto endSession = [this, promise](const QString& notice) {
        signOutLocally();
        setLockedUser(std::nullopt);
        m_signOutNotice = notice;
        // A failure to clear the preferences is only logged: the session is already over in
        // memory, and the caller must still be told so.
        try {
            for (const QString& key : {userIdKey, usernameKey, roleKey, sealKey})
                m_preferences.remove(key);
        } catch (const std::exception& e) {
            Console::line(QStringLiteral("Error clearing the session: ") + QString::fromStdString(e.what()));
        }
        Q_EMIT changed();
        promise->addResult(false);
        promise->finish();
    };
    Futures::observe(
        m_database.getAllUsers(), this,
        [this, promise, before, endSession](const QList<User>& users) {
            const auto it =
                std::find_if(users.begin(), users.end(), [&](const User& u) { return u.id == before.id; });
            // The id alone proves little, because in another database id 7 may belong to someone
            // else. The username has to agree as well.
            if (it == users.end() || it->username != before.username) {
                endSession(QStringLiteral(
                    "You have been signed out: your account is not in the restored database."));
                return;
            }
            if (!it->isActive) {
                endSession(QStringLiteral(
                    "You have been signed out: your account is inactive in the restored database."));
                return;
            }
            // Takes over the role and password hash of this database. The stored role and seal
            // depend on them and are rewritten; the id and username were just found equal and stay
            // as stored.
            m_currentUser = *it;
            try {
                m_preferences.writeString(roleKey, it->role);
                m_preferences.writeString(sealKey, sessionSeal(*it));
            } catch (const std::exception& e) {
                Console::line(QStringLiteral("Error storing the session: ") +
                              QString::fromStdString(e.what()));
            }
            Q_EMIT changed();
            promise->addResult(true);
            promise->finish();
        },
        [endSession](const QString& error) {
            // Without the list of users the account can't be confirmed, so the session ends
            // instead of carrying on with old data.
            Console::line(QStringLiteral("Error reading the restored users: ") + error);
            endSession(QStringLiteral("You have been signed out: the restored users could not be read."));
        });
    return promise->future();
}

// Picks up a stored session at start. When the account exists, is active and matches the stored
// seal, it becomes the locked user while m_currentUser stays empty, so unlock() passes the
// password on to login(). Without a stored id, or with an inactive account or a seal that differs,
// the future completes normally and nothing is locked.
QFuture<void> AuthService::checkAuthState()
{
    std::optional<qint64> storedId;
    try {
        storedId = m_preferences.readInt(userIdKey);
    } catch (const std::exception& e) {
        return Futures::failed<void>(DatabaseError(QString::fromStdString(e.what())));
    }
    if (!storedId)
        return Futures::readyVoid();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const qint64 id = *storedId;
    QString seal;
    try {
        seal = m_preferences.readString(sealKey).value_or(QString());
    } catch (const std::exception& e) {
        return Futures::failed<void>(DatabaseError(QString::fromStdString(e.what())));
    }
    Futures::observe(
        m_database.getAllUsers(), this,
        [this, promise, id, seal](const QList<User>& users) {
            const auto it =
                std::find_if(users.begin(), users.end(), [id](const User& u) { return u.id == id; });
            // An id that the database doesn't know fails the future, unlike the other mismatches.
            // A sign-in completed while the users were being read takes precedence:
            // m_isAuthenticated is then true and no lock is set over it.
            if (it == users.end()) {
                promise->setException(
                    std::make_exception_ptr(DatabaseError(QStringLiteral("User not found"))));
            } else if (it->isActive && !seal.isEmpty() && seal == sessionSeal(*it) && !m_isAuthenticated) {
                // Never signed in by the stored value alone: the person proves it with the password.
                setLockedUser(*it);
            }
            promise->finish();
        },
        [promise](const QString& error) {
            promise->setException(std::make_exception_ptr(DatabaseError(error)));
            promise->finish();
        });
    return promise->future();
}
