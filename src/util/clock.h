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

    // Call once at the start of main(), before any thread exists. Without TZ in the environment
    // the C library looks at /etc/localtime again on every local-time conversion, and Qt converts
    // each stored date it reads: a list of 20,000 drugs then spends most of its time there. TZ set
    // to ":/etc/localtime" names the same zone and lets the C library keep it (Qt reads that value
    // as "the system zone" too). A TZ that is already set is left alone.
    static void settleLocalZone();
};
