/*
 * Builds the time spans that reports cover, from a menu choice, two picked days or the current
 * moment, and words them for display. Both ends of a period belong to it. Presets for a current
 * span stop at `now`, while "Last Month" and custom ranges run to the last whole second of their
 * final day.
 */
#include "logic/report_period.h"

#include "database/connection.h"
#include "documents/export_names.h"
#include "util/formatting.h"

// Goes back 30 times 24 hours, so the period starts at a time of day, not at midnight.
ReportPeriod ReportPeriod::initial(const QDateTime& now)
{
    return {now.addSecs(-30 * 24 * 3600), now};
}

ReportPeriod ReportPeriod::custom(const QDate& firstDay, const QDate& lastDay)
{
    // The days may come in either order; startOfDay() needs the earlier one.
    const QDate first = std::min(firstDay, lastDay);
    const QDate last = std::max(firstDay, lastDay);
    return {first.startOfDay(), ReportPeriods::endOfDay(last)};
}

bool ReportPeriod::contains(const QDateTime& moment) const
{
    // Compared in epoch seconds, so fractions of a second do not decide at the edges.
    const qint64 at = toEpochSeconds(moment);
    return at >= toEpochSeconds(start) && at <= toEpochSeconds(end);
}

QString ReportPeriod::label() const
{
    return Fmt::date(start, Fmt::Pattern::DayMonth) + QStringLiteral(" - ") +
           Fmt::date(end, Fmt::Pattern::DayMonthYear);
}

QString ReportPeriod::pdfLine() const
{
    return ExportNames::periodLine(start, end);
}

namespace ReportPeriods {

const QList<MenuEntry>& menuEntries()
{
    // forPreset compares against these texts, so a changed value needs the same change there.
    static const QList<MenuEntry> entries{{QStringLiteral("Today"), QStringLiteral("Today")},
                                          {QStringLiteral("This Week"), QStringLiteral("This Week")},
                                          {QStringLiteral("This Month"), QStringLiteral("This Month")},
                                          {QStringLiteral("Last Month"), QStringLiteral("Last Month")},
                                          {QStringLiteral("This Year"), QStringLiteral("This Year")},
                                          {QStringLiteral("Custom Range"), customValue}};
    return entries;
}

QDateTime endOfDay(const QDate& day)
{
    // Stored dates are whole seconds, so the last whole second of the day covers every sale on it.
    return day.endOfDay().addMSecs(-999);
}

std::optional<ReportPeriod> forPreset(const QString& value, const QDateTime& now)
{
    const QDate today = now.date();
    if (value == QLatin1String("Today"))
        return ReportPeriod{today.startOfDay(), now};
    // On a Wednesday (3) this goes back 2 days, on a Sunday 6, on a Monday none.
    if (value == QLatin1String("This Week")) // weeks run Monday (1) to Sunday (7)
        return ReportPeriod{today.addDays(1 - today.dayOfWeek()).startOfDay(), now};
    if (value == QLatin1String("This Month"))
        return ReportPeriod{QDate(today.year(), today.month(), 1).startOfDay(), now};
    if (value == QLatin1String("Last Month")) {
        // Going through the first of the month avoids month lengths and year ends: in January it
        // gives 1 to 31 December.
        const QDate firstOfThisMonth(today.year(), today.month(), 1);
        const QDate firstOfLastMonth = firstOfThisMonth.addMonths(-1);
        return ReportPeriod{firstOfLastMonth.startOfDay(), endOfDay(firstOfThisMonth.addDays(-1))};
    }
    if (value == QLatin1String("This Year"))
        return ReportPeriod{QDate(today.year(), 1, 1).startOfDay(), now};
    // Any other value has no period of its own, so the caller must handle the empty result.
    return std::nullopt;
}

// Drops the times: passing these days to custom() widens a period ending now to the end of today.
QPair<QDate, QDate> pickerDays(const ReportPeriod& period)
{
    return {period.start.date(), period.end.date()};
}

} // namespace ReportPeriods
