#pragma once

#include <QString>
#include <functional>

// Single plain diagnostic lines on standard output. Never pass a password or a hash here.
namespace Console {
void line(const QString& text);
// Redirects the lines (tests); an empty sink restores standard output.
void setSink(std::function<void(const QString&)> sink);
} // namespace Console
