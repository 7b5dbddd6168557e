#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Dates as spreadsheets hold them: Excel's serial day numbers and the date texts people type.
namespace SheetDates {

// A serial day number (whole days, with the time of day as the fraction) as a local date-time,
// rounded to the second. The 1900 system counts from 1900-01-01 as 1 and keeps Lotus's phantom
// 1900-02-29 (serial 60); the 1904 system counts from 1904-01-01 as 0. std::nullopt outside
// 1900 (1904) to 9999, or for a value that is not finite.
std::optional<QDateTime> fromSerial(double serial, bool date1904 = false);
// The inverse, in the 1900 system.
double toSerial(const QDateTime& moment);

// True when a number format shows a date or time: the built-in ids 14 to 22, 27 to 36, 45 to 47
// and 50 to 58, or a format code with a day, month-with-day, year, hour or second in it outside
// quoted text and [colour] sections.
bool isDateFormat(int numFmtId, const QString& formatCode);

// A typed date, read the way this pharmacy writes them: "dd/MM/yyyy" (also with "-" or "." and
// one-digit days and months, two-digit years as 20yy), ISO "yyyy-MM-dd", "yyyyMMdd", "12 Mar 2026", each
// optionally followed by a time "HH:mm" or "HH:mm:ss"; a month alone ("03/2026", "2026-03",
// "Mar 2026") means its last day, as on a pack's expiry. Month-first dates such as 03/25/2026 are
// not guessed at. The result is local time; std::nullopt when the text is none of these.
std::optional<QDateTime> parse(const QString& text);

} // namespace SheetDates
