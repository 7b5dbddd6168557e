#include "views/routes.h"

#include "views/auth/auth_wrapper.h"
#include "views/auth/login_screen.h"
#include "views/placeholder_screen.h"

// One include per main screen, each under its own marker, so that screens added in parallel
// merge cleanly.
// dashboard:

// inventory:

// sales:

// reports:

// users:

// settings:

namespace routes {

QStringList all() { return {root, login, dashboard, inventory, sales, reports, users, settings}; }

QWidget* createScreen(const QString& route)
{
    if (route == root)
        return new AuthWrapper;

    if (route == login)
        return new LoginScreen;

    if (route == dashboard)
        return new PlaceholderScreen(QStringLiteral("Dashboard"), route);

    if (route == inventory)
        return new PlaceholderScreen(QStringLiteral("Inventory Management"), route);

    if (route == sales)
        return new PlaceholderScreen(QStringLiteral("Point of Sale"), route);

    if (route == reports)
        return new PlaceholderScreen(QStringLiteral("Reports & Analytics"), route);

    if (route == users)
        return new PlaceholderScreen(QStringLiteral("User Management"), route);

    if (route == settings)
        return new PlaceholderScreen(QStringLiteral("Settings"), route);

    return nullptr;
}

} // namespace routes
