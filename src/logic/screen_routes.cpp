/*
 * Holds the application's screens in one constant table and answers questions about it: all paths,
 * the entry for a path, whether a user may open it, and the dashboard's quick actions. Every
 * lookup walks the same list, so a screen added there shows up in all of them. The order of the
 * entries is itself data, since the sidebar follows it, while quick actions are ordered by their
 * own number.
 */
#include "logic/screen_routes.h"

#include "services/auth_service.h"
#include "util/palette.h"

#include <algorithm>

namespace Routes {

// The list is built on the first call and stays constant for the rest of the run, which is what
// lets find() hand out pointers into it.
const QList<Route>& table()
{
    using P = Permission;
    // Fields left out keep the defaults from Route: no permission means open to everybody, and
    // empty labels mean no sidebar entry or quick action. The named fields must follow their order
    // of declaration in Route, or the code won't compile.
    static const QList<Route> routes{
        {.path = root},
        {.path = login},
        {.path = dashboard, .title = "Dashboard", .sidebarLabel = "Dashboard", .sidebarIcon = "dashboard"},
        {.path = inventory,
         .title = "Inventory Management",
         .permission = P::Inventory,
         .deniedLine = "You do not have permission to manage inventory",
         .sidebarLabel = "Inventory",
         .sidebarIcon = "inventory_2",
         .actionLabel = "Add Drug",
         .actionIcon = "add_circle",
         .actionColor = Palette::secondary,
         .actionPlace = 2},
        {.path = deliveries,
         .title = "Receive Delivery",
         .permission = P::Inventory,
         .deniedLine = "You do not have permission to receive deliveries",
         .sidebarLabel = "Deliveries",
         .sidebarIcon = "local_shipping"},
        {.path = stockTake,
         .title = "Stock Take",
         .permission = P::Inventory,
         .deniedLine = "You do not have permission to take stock",
         .sidebarLabel = "Stock Take",
         .sidebarIcon = "warehouse"},
        {.path = buying,
         .title = "Buying",
         .permission = P::Buying,
         .deniedLine = "You do not have permission to buy stock",
         .sidebarLabel = "Buying",
         .sidebarIcon = "shopping_cart"},
        {.path = sales,
         .title = "Point of Sale",
         .permission = P::Sales,
         .deniedLine = "You do not have permission to make sales",
         .sidebarLabel = "Sales",
         .sidebarIcon = "point_of_sale",
         .actionLabel = "New Sale",
         .actionIcon = "point_of_sale",
         .actionColor = Palette::primary,
         .actionPlace = 1},
        {.path = reports,
         .title = "Reports & Analytics",
         .permission = P::ViewReports,
         .deniedLine = "You do not have permission to view reports",
         .sidebarLabel = "Reports",
         .sidebarIcon = "assessment",
         .actionLabel = "View Reports",
         .actionIcon = "assessment",
         .actionColor = Palette::warning,
         .actionPlace = 3},
        {.path = users,
         .title = "User Management",
         .permission = P::ManageUsers,
         .deniedLine = "User management is restricted to administrators",
         .deniedHeading = "Admin Access Only",
         .deniedIcon = "admin_panel_settings",
         .sidebarLabel = "Users",
         .sidebarIcon = "people",
         .actionLabel = "Manage Users",
         .actionIcon = "people",
         .actionColor = Palette::info,
         .actionPlace = 4},
        {.path = settings,
         .title = "Settings",
         .permission = P::ManageSettings,
         .deniedLine = "Settings management is restricted to administrators",
         .deniedHeading = "Admin Access Only",
         .sidebarLabel = "Settings",
         .sidebarIcon = "settings",
         .dividerBefore = true},
    };
    return routes;
}

QStringList all()
{
    QStringList out;
    for (const Route& route : table())
        out << route.path;
    return out;
}

// Matches the whole path exactly. The pointer belongs to the table, so callers must not delete it,
// and they have to check for null.
const Route* find(const QString& path)
{
    // Iterating by reference matters: the address of a loop copy would dangle after the return.
    for (const Route& route : table())
        if (route.path == path)
            return &route;
    return nullptr;
}

// A route without a permission opens without asking auth at all, so the dashboard passes even when
// nobody is signed in. The optional is read only once it is known to hold a value.
bool mayOpen(const Route& route, const AuthService& auth)
{
    return !route.permission || auth.hasPermission(*route.permission);
}

// Returns copies, filtered by label only; permissions are not looked at, so callers combine this
// with mayOpen(). The present table gives Sales, Inventory, Reports, Users (places 1 to 4),
// although Inventory comes first in the table.
QList<Route> quickActions()
{
    QList<Route> out;
    for (const Route& route : table())
        if (!route.actionLabel.isEmpty())
            out << route;
    // Stable, so entries that share a place keep their table order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Route& a, const Route& b) { return a.actionPlace < b.actionPlace; });
    return out;
}

} // namespace Routes
