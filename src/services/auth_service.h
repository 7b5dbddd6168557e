#pragma once

#include "database/records.h"
#include "database/sign_in_guard.h"
#include "services/access_rights.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <optional>
#include <utility>

class AppDatabase;
class PreferenceStore;

// The session of the person using the application: who is signed in and what the role allows.
//
// The session is remembered across restarts through the "userId" preference key, sealed with the
// account's password hash ("sessionSeal"), but it never opens the window by itself: a restart finds
// the stored session locked, and the window asks that person's password (or lets someone else sign
// in). A session value written by hand, or one whose account changed its password since, is
// ignored. While signed in, lock() (the idle lock) keeps the session and what the screens hold, and
// the window asks the password again before anything can be seen; while locked, the database
// refuses every write that is not the session's own (AppDatabase::setWritesHeld).
//
// Every sign-in and unlock goes through the guard against guessing (SignInGuard): failures are
// logged, come with a growing wait and end in a lockout. A sign-in with one of the shipped default
// passwords (InitialPasswords::defaults, known to anyone who has the application) is accepted
// only to choose a new password: passwordChangeRequired() holds until changePassword().
class AuthService final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthService)
public:
    AuthService(AppDatabase& database, PreferenceStore& preferences, QObject* parent = nullptr);

    // True when signed in. Every failure (wrong credentials or a technical error) gives false;
    // refusal() then tells a wait or a lockout apart.
    QFuture<bool> login(const QString& username, const QString& password);

    // Why the last sign-in or unlock was refused beyond a wrong password: too soon after failed
    // attempts (retryAt set), a locked-out account, or a technical failure ("Sign-in failed: "
    // and why). None after a success or a plain refusal.
    struct Refusal {
        QString text;
        QDateTime retryAt;
    };
    const std::optional<Refusal>& refusal() const { return m_refusal; }

    // The signed-in user typed a shipped default password: nothing may be done before a new one.
    bool passwordChangeRequired() const { return m_passwordChangeRequired; }
    // Stores a new password of the signed-in user (hashed off the interface thread) and writes
    // "Change Password". Fails with the reason when the password is one of the shipped defaults.
    QFuture<void> changePassword(const QString& newPassword);
    static bool isShippedPassword(const QString& password);
    QFuture<void> logout();
    // Looks at the stored session: a sealed session of an active user becomes a locked one that
    // that user's password opens. Fails with "User not found" when the stored user is gone.
    QFuture<void> checkAuthState();

    // Locked: the window shows nobody's data until lockedUser()'s password is given (unlock) or
    // someone else signs in (logout, then login).
    bool isLocked() const { return m_lockedUser.has_value(); }
    const std::optional<User>& lockedUser() const { return m_lockedUser; }
    // Locks the signed-in session (nothing happens when nobody is signed in).
    void lock();
    // True when the password is the locked user's: a session found at start is signed in (as
    // login does), a session locked while signed in goes on. False otherwise, and when not locked.
    QFuture<bool> unlock(const QString& password);

    // The seal that a sign-in stores beside "userId": an HMAC of the account's id and name keyed
    // with its password hash, so that only a sign-in can have written it.
    static QString sessionSeal(const User& user);

    // After the database file was replaced (a restore): the signed-in account is looked up again in
    // the file now in place. One that is there under the same name and active stays signed in, its
    // record (role, name) as the file holds it; one that is missing or inactive is signed out, and
    // signOutNotice() says why. Gives whether a session remains.
    QFuture<bool> recheckSession();
    // Why the session was last ended by the application itself; taking it clears it.
    std::optional<QString> takeSignOutNotice() { return std::exchange(m_signOutNotice, std::nullopt); }

    const std::optional<User>& currentUser() const { return m_currentUser; }
    bool isAuthenticated() const { return m_isAuthenticated; }
    // The signed-in user's role; none when signed out or when the stored role is no known one.
    std::optional<Role> role() const;
    bool isAdmin() const;
    bool hasPermission(Permission permission) const;
    // The keyed form ("sales", "view_reports", ...): a key that names no permission is held by the
    // administrator alone.
    bool hasPermission(const QString& key) const;

    // The one table of what each role may do.
    static Permissions permissions(Role role);

Q_SIGNALS:
    // Emitted after every announced change of the session; receivers run synchronously, in the
    // order they connected.
    void changed();
    // The session was locked or unlocked.
    void lockChanged(bool locked);

private:
    void signOutLocally();
    void setLockedUser(const std::optional<User>& user);
    void noteRefusal(const SignInGuard::Check& check);

    AppDatabase& m_database;
    PreferenceStore& m_preferences;
    std::optional<User> m_currentUser;
    bool m_isAuthenticated = false;
    std::optional<User> m_lockedUser;
    std::optional<QString> m_signOutNotice;
    std::optional<Refusal> m_refusal;
    bool m_passwordChangeRequired = false;
};
