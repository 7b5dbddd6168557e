#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The period that the reports analyse, closed at both ends: a sale belongs to it when its date is
// neither before start nor after end.
struct ReportPeriod {
    QDateTime start;
    QDateTime end;

    bool operator==(const ReportPeriod&) const = default;

    // Whether a stored date falls in the period, compared in whole seconds as the file holds them.
    bool contains(const QDateTime& moment) const;

    // The last 30 days (2,592,000 seconds) up to now: what a freshly opened reports screen shows.
    static ReportPeriod initial(const QDateTime& now);
    // From 00:00 of the first day to the end of the last day, whole (the days in either order).
    static ReportPeriod custom(const QDate& firstDay, const QDate& lastDay);

    // "15 Dec - 14 Jan 2025": the start's year is never shown.
    QString label() const;
    // "Period: 15/12/2024 - 14/01/2025", the line under a report's PDF title.
    QString pdfLine() const;
};

namespace ReportPeriods {

// One entry of the period menu: what it shows and the value it selects with.
struct MenuEntry {
    QString label;
    QString value;
};
// "Today", "This Week", "This Month", "Last Month", "This Year", then "Custom Range" (value "Custom").
const QList<MenuEntry>& menuEntries();
inline const QString customValue = QStringLiteral("Custom");

// The period that a preset's menu value selects at `now`; std::nullopt for "Custom" (the picker
// decides) and for any value that names no preset (nothing changes).
std::optional<ReportPeriod> forPreset(const QString& value, const QDateTime& now);

// The last instant of a local day: the period end of a choice that ends "on" that day.
QDateTime endOfDay(const QDate& day);

// The custom range picker: the first selectable day, and the days it opens on for a period.
inline QDate firstSelectableDay()
{
    return QDate(2020, 1, 1);
}
QPair<QDate, QDate> pickerDays(const ReportPeriod& period);

} // namespace ReportPeriods
