#include "views/users/users_screen.h"

#include "services/app_context.h"
#include "views/routes.h"
#include "views/users/users_page.h"
#include "widgets/access_gate.h"

#include <QVBoxLayout>

UsersScreen::UsersScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("usersScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_gate = new AccessGate(
        AppContext::instance().auth(), Routes::users, [] { return new UsersPage; },
        AccessGate::Renewal::OnEverySessionChange, this);
    layout->addWidget(m_gate);
}

bool UsersScreen::isAccessDenied() const
{
    return m_gate->isDenied();
}

UsersPage* UsersScreen::page() const
{
    return m_gate->pageAs<UsersPage>();
}

QTabBar* UsersScreen::tabBar() const
{
    return page() ? page()->tabBar() : nullptr;
}

QLineEdit* UsersScreen::searchField() const
{
    return page() ? page()->searchField() : nullptr;
}

UserListPage* UsersScreen::activeUsersPage() const
{
    return page() ? page()->activeUsersPage() : nullptr;
}

UserListPage* UsersScreen::inactiveUsersPage() const
{
    return page() ? page()->inactiveUsersPage() : nullptr;
}

ScreenScaffold* UsersScreen::scaffold() const
{
    return page() ? page()->scaffold() : nullptr;
}
