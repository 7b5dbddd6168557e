#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Texts as the application shows them: money, numbers and dates in en-US.
namespace Fmt {

// The currency every amount is kept, shown and printed in. Amounts are never converted, so the
// settings show it as fixed: another code over the same figures would misstate every price.
inline const QString currencyCode = QStringLiteral("UGX");

// "#,###": comma thousands separators, no decimals, halves rounded away from zero (2.5 -> 3).
QString grouped(double amount);
// "#,###.##": comma thousands separators, at most two decimals, none when whole (12.5, 3,000).
QString grouped2(double amount);
// currencyCode, a space and grouped(amount): "UGX 12,500".
QString money(double amount);
// currencyCode, a space and grouped2(amount).
QString money2(double amount);
// The shortest decimal that reads back as the same double, always with a fractional part
// (1500 -> "1500.0", 12.5 -> "12.5"); very large or small magnitudes use an exponent ("1e+21").
QString shortestDouble(double value);
// One decimal place and "%" (12.345 -> "12.3%").
QString percent(double value);

// Numbers as people type them into a field (en-US): an optional sign, then plain digits ("12500")
// or digits grouped by commas in threes ("12,500", "1,250,000"), then, where decimals are allowed,
// a point and digits ("12,500.75", ".5", "5."). Blanks around the figure are ignored. Anything else
// cannot be read and gives std::nullopt: a misplaced comma ("12,50", "1,2,3", "1000,000"), an
// exponent, "inf", "nan", letters, an empty text, or a figure too large for its type. The range a
// field accepts (no negative price) is the caller's rule.
std::optional<double> readDecimal(const QString& text);
std::optional<qint64> readWhole(const QString& text);
// What a field says when its entry cannot be read.
inline const QString unreadableNumber = QStringLiteral("Enter a number, e.g. 12500");

// Date patterns used across the screens; each is a Qt date-format string in the en-US locale.
namespace Pattern {
inline constexpr const char* Date = "dd/MM/yyyy";
inline constexpr const char* DateTime = "dd/MM/yyyy HH:mm";
inline constexpr const char* LongDate = "dddd, MMMM d, yyyy"; // EEEE, MMMM d, y
inline constexpr const char* DayMonth = "dd MMM";
inline constexpr const char* DayMonthYear = "dd MMM yyyy";
inline constexpr const char* DayMonthNumeric = "dd/MM";
inline constexpr const char* Time = "HH:mm";
inline constexpr const char* DayMonthTime = "dd/MM HH:mm";
inline constexpr const char* FileDate = "yyyyMMdd";
inline constexpr const char* FileDateTime = "yyyyMMdd_HHmmss";
} // namespace Pattern

QString date(const QDateTime& moment, const char* qtPattern);
QString date(const QDate& day, const char* qtPattern);

// Dates as the screens show them, in the order of the "Date Format" setting ("DD/MM/YYYY",
// "MM/DD/YYYY" or "YYYY-MM-DD"; SettingsService passes it on). Files, exports and printed
// documents keep the fixed patterns above.
void showDatesAs(const QString& setting);
QString shownDatePattern(); // "dd/MM/yyyy", "MM/dd/yyyy" or "yyyy-MM-dd"
QString shownDate(const QDate& day);
QString shownDate(const QDateTime& moment);
QString shownDateTime(const QDateTime& moment); // the date and " HH:mm"

} // namespace Fmt
