#pragma once

#include <QDateTime>
#include <optional>

// The one source of "now" for the application, so that tests can pin the time.
class Clock final {
public:
    static QDateTime now();
    // Pins now() to the given moment; std::nullopt returns to the system clock.
    static void setFixed(std::optional<QDateTime> moment);
    static QDate today() { return now().date(); }
    // Local midnight at the start of the given day.
    static QDateTime startOfDay(const QDate& day) { return day.startOfDay(); }
};
