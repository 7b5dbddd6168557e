#pragma once

#include <QWidget>

class AccessGate;
class QLineEdit;
class QTabBar;
class ScreenScaffold;
class UserListPage;
class UsersPage;

// The administrator's view of all accounts (route "/users", UsersPage); anyone else sees only the
// "Admin Access Only" notice, without the sidebar. Every change of the session builds the page
// afresh: tab, search, subscriptions and open dialogs start over.
class UsersScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UsersScreen)
public:
    explicit UsersScreen(QWidget* parent = nullptr);

    bool isAccessDenied() const;
    // The page while access is granted, else null; the same for what follows.
    UsersPage* page() const;
    QTabBar* tabBar() const;
    QLineEdit* searchField() const;
    UserListPage* activeUsersPage() const;
    UserListPage* inactiveUsersPage() const;
    ScreenScaffold* scaffold() const;

private:
    AccessGate* m_gate = nullptr;
};
