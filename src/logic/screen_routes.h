#pragma once

#include "services/access_rights.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <optional>

class AuthService;

// The route table of the application: every screen once, with its route, its title, what opening
// it takes, how it refuses everyone else, its sidebar entry and its quick action on the dashboard.
// The navigator builds a screen for each route (Routes::createScreen, in views), the sidebar and
// the dashboard offer only the routes the signed-in user may open, and each screen's access gate
// asks the same permission. The table itself checks nothing; the gates do.
namespace Routes {

inline const QString root = QStringLiteral("/");
inline const QString login = QStringLiteral("/login");
inline const QString dashboard = QStringLiteral("/dashboard");
inline const QString inventory = QStringLiteral("/inventory");
inline const QString sales = QStringLiteral("/sales");
inline const QString reports = QStringLiteral("/reports");
inline const QString users = QStringLiteral("/users");
inline const QString settings = QStringLiteral("/settings");
inline const QString deliveries = QStringLiteral("/deliveries");
inline const QString stockTake = QStringLiteral("/stock-take");
inline const QString buying = QStringLiteral("/buying");

struct Route {
    QString path;
    QString title;                        // the screen's header; empty for a screen without one
    std::optional<Permission> permission; // what opening it takes; none: everybody may
    // What the screen shows anyone without the permission (AccessDeniedPage).
    QString deniedLine;
    QString deniedHeading = QStringLiteral("Access Denied");
    QString deniedIcon = QStringLiteral("block");
    // The sidebar entry, in table order; no label: not in the sidebar.
    QString sidebarLabel;
    QString sidebarIcon;
    bool dividerBefore = false;
    // The dashboard's quick action, in the order of actionPlace; no label: none.
    QString actionLabel;
    QString actionIcon;
    QRgb actionColor = 0;
    int actionPlace = 0;
};

// Every route, in the sidebar's order.
const QList<Route>& table();
QStringList all();
// The route's entry; a route outside the table has none.
const Route* find(const QString& path);
// True when the user signed in to `auth` (possibly nobody) may open the route.
bool mayOpen(const Route& route, const AuthService& auth);
// The routes with a quick action, in the dashboard's order.
QList<Route> quickActions();

} // namespace Routes
