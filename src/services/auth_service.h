#pragma once

#include "database/records.h"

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
    bool isAdmin() const;
    bool hasPermission(const QString& permission) const;

    static bool roleHasPermission(const QString& role, const QString& permission);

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
