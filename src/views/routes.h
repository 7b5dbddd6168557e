#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The route table of the application. Every route builds a new screen with no arguments; the table
// checks no permission: a screen that needs one wraps its page in an AccessGate.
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

// Every route of the table, in table order.
QStringList all();

// A new screen for the route, or null for a route that is not in the table.
QWidget* createScreen(const QString& route);

} // namespace Routes
