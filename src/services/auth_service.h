#pragma once

#include "database/records.h"
#include "services/access_rights.h"

#include <QFuture>
#include <QObject>
#include <optional>

class AppDatabase;
class PreferenceStore;

// The session of the person using the application: who is signed in and what the role allows.
// The session survives restarts through the "userId" preference key.
class AuthService final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthService)
public:
    AuthService(AppDatabase& database, PreferenceStore& preferences, QObject* parent = nullptr);

    // True when signed in. Every failure (wrong credentials or a technical error) gives false.
    QFuture<bool> login(const QString& username, const QString& password);
    QFuture<void> logout();
    // Restores a stored session; fails with "User not found" when the stored user is gone.
    QFuture<void> checkAuthState();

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

private:
    void signOutLocally();

    AppDatabase& m_database;
    PreferenceStore& m_preferences;
    std::optional<User> m_currentUser;
    bool m_isAuthenticated = false;
};
