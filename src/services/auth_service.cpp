#include "services/auth_service.h"

#include "database/app_database.h"
#include "platform/preference_store.h"
#include "util/console.h"
#include "util/futures.h"

namespace {
const QString userIdKey = QStringLiteral("userId");
const QString usernameKey = QStringLiteral("username");
const QString roleKey = QStringLiteral("role");
const QString adminRole = QStringLiteral("Admin");
} // namespace

AuthService::AuthService(AppDatabase& database, PreferenceStore& preferences, QObject* parent)
    : QObject(parent), m_database(database), m_preferences(preferences)
{
}

bool AuthService::isAdmin() const { return m_currentUser && m_currentUser->role == adminRole; }

bool AuthService::roleHasPermission(const QString& role, const QString& permission)
{
    if (role == adminRole)
        return true;
    if (role == QLatin1String("Cashier"))
        return permission == QLatin1String("sales") || permission == QLatin1String("view_inventory") ||
               permission == QLatin1String("view_reports");
    if (role == QLatin1String("Stock Manager"))
        return permission == QLatin1String("inventory") || permission == QLatin1String("view_sales") ||
               permission == QLatin1String("view_reports");
    return false;
}

bool AuthService::hasPermission(const QString& permission) const
{
    return m_currentUser && m_isAuthenticated && roleHasPermission(m_currentUser->role, permission);
}

void AuthService::signOutLocally()
{
    m_currentUser.reset();
    m_isAuthenticated = false;
}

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
        console::line(QStringLiteral("Login error: ") + error);
        signOutLocally();
        finish(false);
    };
    futures::observe(
        m_database.authenticateUser(username, password), this,
        [this, finish, fail](const std::optional<User>& user) {
            if (!user) {
                finish(false);
                return;
            }
            m_currentUser = user;
            m_isAuthenticated = true;
            try {
                m_preferences.writeInt(userIdKey, user->id);
                m_preferences.writeString(usernameKey, user->username);
                m_preferences.writeString(roleKey, user->role);
            } catch (const std::exception& e) {
                fail(QString::fromStdString(e.what()));
                return;
            }
            if (!m_database.readOnlyReason().isEmpty()) { // nothing can be logged; looking is allowed
                Q_EMIT changed();
                finish(true);
                return;
            }
            ActivityLogsCompanion row{.userId = user->id,
                                      .action = QStringLiteral("Login"),
                                      .module = QStringLiteral("Authentication"),
                                      .details = std::optional(QStringLiteral("User %1 logged in").arg(user->username))};
            futures::observe(
                m_database.logActivity(row), this,
                [this, finish](qint64) {
                    Q_EMIT changed();
                    finish(true);
                },
                fail);
        },
        fail);
    return promise->future();
}

QFuture<void> AuthService::logout()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto clear = [this, promise] {
        signOutLocally();
        try {
            m_preferences.remove(userIdKey);
            m_preferences.remove(usernameKey);
            m_preferences.remove(roleKey);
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
    ActivityLogsCompanion row{.userId = m_currentUser->id,
                              .action = QStringLiteral("Logout"),
                              .module = QStringLiteral("Authentication"),
                              .details = std::optional(QStringLiteral("User %1 logged out").arg(m_currentUser->username))};
    futures::observe(
        m_database.logActivity(row), this, [clear](qint64) { clear(); },
        [promise](const QString& error) {
            promise->setException(std::make_exception_ptr(DatabaseError(error)));
            promise->finish();
        });
    return promise->future();
}

QFuture<void> AuthService::checkAuthState()
{
    std::optional<qint64> storedId;
    try {
        storedId = m_preferences.readInt(userIdKey);
    } catch (const std::exception& e) {
        return futures::failed<void>(DatabaseError(QString::fromStdString(e.what())));
    }
    if (!storedId)
        return futures::readyVoid();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const qint64 id = *storedId;
    futures::observe(
        m_database.getAllUsers(), this,
        [this, promise, id](const QList<User>& users) {
            const auto it = std::find_if(users.begin(), users.end(), [id](const User& u) { return u.id == id; });
            if (it == users.end()) {
                promise->setException(std::make_exception_ptr(DatabaseError(QStringLiteral("User not found"))));
            } else if (it->isActive) {
                m_currentUser = *it;
                m_isAuthenticated = true;
                Q_EMIT changed();
            }
            promise->finish();
        },
        [promise](const QString& error) {
            promise->setException(std::make_exception_ptr(DatabaseError(error)));
            promise->finish();
        });
    return promise->future();
}
