#pragma once

#include "database/records.h"

#include <QWidget>

class QLineEdit;
class QStackedWidget;
class QTabBar;
class ScreenScaffold;
class UserAccounts;
class UserListPage;

// The administrator's view of all accounts (route "/users"): the active and the inactive accounts
// in two tabs filtered by one search field, and a fixed description of the roles in a third. The
// lists follow one live query of the users table, so every change shows by itself. The header
// button and the row actions run the account operations below, each in a dialog over the window.
// Anyone but an administrator sees only a notice, without the sidebar.
class UsersScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UsersScreen)
public:
    explicit UsersScreen(QWidget* parent = nullptr);
    ~UsersScreen() override;

    // For tests: what the screen shows now. The lists exist only for administrators.
    bool isShowingAccessNotice() const;
    QTabBar* tabBar() const { return m_tabs; }
    QLineEdit* searchField() const { return m_search; }
    UserListPage* activeUsersPage() const { return m_activePage; }
    UserListPage* inactiveUsersPage() const { return m_inactivePage; }
    ScreenScaffold* scaffold() const { return m_scaffold; }

private:
    void rebuild();
    QWidget* buildAccessNotice();
    QWidget* buildAdminView();
    QWidget* buildRolesPage();
    void listen();

    // The account operations offered to the administrator.
    void showAddUserDialog();
    void showEditUserDialog(const User& user);
    void showResetPasswordDialog(const User& user);
    void deactivateUser(const User& user);
    void activateUser(const User& user);

    qint64 actorId() const;
    void reportError(const QString& prefix, const QString& error);

    std::unique_ptr<UserAccounts> m_accounts;
    QWidget* m_body = nullptr;
    ScreenScaffold* m_scaffold = nullptr;
    QTabBar* m_tabs = nullptr;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_pages = nullptr;
    UserListPage* m_activePage = nullptr;
    UserListPage* m_inactivePage = nullptr;
};
