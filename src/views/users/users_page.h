#pragma once

#include "database/records.h"

#include <QWidget>

class QLineEdit;
class QStackedWidget;
class QTabBar;
class ScreenScaffold;
class UserAccounts;
class UserListPage;

// The administrator's view of all accounts: the active and the inactive accounts in two tabs
// filtered by one search field, and a fixed description of the roles in a third. The lists follow
// one live query of the users table, so every change shows by itself. The header button and the
// row actions run the account operations below, each in a dialog over the window.
class UsersPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UsersPage)
public:
    explicit UsersPage(QWidget* parent = nullptr);
    ~UsersPage() override;

    QTabBar* tabBar() const { return m_tabs; }
    QLineEdit* searchField() const { return m_search; }
    UserListPage* activeUsersPage() const { return m_activePage; }
    UserListPage* inactiveUsersPage() const { return m_inactivePage; }
    ScreenScaffold* scaffold() const { return m_scaffold; }

private:
    QWidget* buildAdminView();
    QWidget* buildRolesPage();
    void listen();

    // The account operations offered to the administrator.
    void showAddUserDialog();
    void showEditUserDialog(const User& user);
    void showResetPasswordDialog(const User& user);
    void deactivateUser(const User& user);
    void activateUser(const User& user);
    void liftLockout(const User& user);

    qint64 actorId() const;
    void reportError(const QString& prefix, const QString& error);

    std::unique_ptr<UserAccounts> m_accounts;
    ScreenScaffold* m_scaffold = nullptr;
    QTabBar* m_tabs = nullptr;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_pages = nullptr;
    UserListPage* m_activePage = nullptr;
    UserListPage* m_inactivePage = nullptr;
};
