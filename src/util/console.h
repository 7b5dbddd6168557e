#pragma once

#include <QString>
#include <functional>
#include <optional>

// Single plain diagnostic lines on standard output. Never pass a password or a hash here.
namespace Console {
void line(const QString& text);
// Asks on the terminal for a secret that is not echoed while it is typed; none without a terminal.
std::optional<QString> readSecret(const QString& prompt);
// Redirects the lines (tests); an empty sink restores standard output.
void setSink(std::function<void(const QString&)> sink);
} // namespace Console
