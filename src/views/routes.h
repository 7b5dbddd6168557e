#pragma once

#include "logic/screen_routes.h"

#include <QString>

class QWidget;

namespace Routes {

// A new screen for a route of the table (logic/screen_routes.h), or null for a route outside it.
// Every route builds its screen with no arguments; a screen that takes a permission wraps its page
// in an AccessGate for its route.
QWidget* createScreen(const QString& route);

} // namespace Routes
