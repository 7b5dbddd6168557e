#include "documents/spreadsheet_dates.h"

#include <QRegularExpression>
#include <cmath>

namespace SheetDates {
namespace {

// Day 0 of the 1900 system as Excel counts after its phantom leap day, and of the 1904 system.
const QDate epoch1900(1899, 12, 30);
const QDate epoch1904(1904, 1, 1);
constexpr double lastSerial = 2958465.99999; // 9999-12-31 23:59:59

QDateTime localAt(const QDate& day, int secondsOfDay)
{
    return QDateTime(day, QTime(0, 0).addSecs(secondsOfDay));
}

// 1 to 12 for an English month name or its three-letter abbreviation ("Sept" too); 0 otherwise.
int monthOf(const QString& name)
{
    static const QStringList months{"january", "february", "march",     "april",   "may",      "june",
                                    "july",    "august",   "september", "october", "november", "december"};
    const QString lower = name.toLower();
    for (int i = 0; i < months.size(); ++i) {
        if (lower == months[i] || lower == months[i].left(3) || (i == 8 && lower == QLatin1String("sept")))
            return i + 1;
    }
    return 0;
}

int fullYear(int year, qsizetype digits)
{
    return digits == 2 ? 2000 + year : year;
}

std::optional<int> timeOfDay(const QString& hours, const QString& minutes, const QString& seconds)
{
    if (hours.isEmpty())
        return 0;
    const QTime time(hours.toInt(), minutes.toInt(), seconds.isEmpty() ? 0 : seconds.toInt());
    if (!time.isValid())
        return std::nullopt;
    return QTime(0, 0).secsTo(time);
}

std::optional<QDateTime> dayAt(int year, int month, int day, std::optional<int> seconds)
{
    const QDate date(year, month, day);
    if (!date.isValid() || !seconds)
        return std::nullopt;
    return localAt(date, *seconds);
}

std::optional<QDateTime> monthEnd(int year, int month)
{
    if (month < 1 || month > 12)
        return std::nullopt;
    const QDate first(year, month, 1);
    return localAt(first.addDays(first.daysInMonth() - 1), 0);
}

} // namespace

std::optional<QDateTime> fromSerial(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < (date1904 ? 0.0 : 1.0) || serial > lastSerial)
        return std::nullopt;
    double days = std::floor(serial);
    qint64 seconds = qRound64((serial - days) * 86400.0);
    if (seconds >= 86400) {
        days += 1;
        seconds -= 86400;
    }
    QDate day;
    if (date1904)
        day = epoch1904.addDays(qint64(days));
    else if (days < 60)
        day = epoch1900.addDays(qint64(days) + 1); // before the phantom 29 February 1900
    else if (days == 60)
        day = QDate(1900, 2, 28); // the phantom day itself
    else
        day = epoch1900.addDays(qint64(days));
    return localAt(day, int(seconds));
}

double toSerial(const QDateTime& moment)
{
    const QDate day = moment.date();
    double days = double(epoch1900.daysTo(day));
    if (days < 61)
        days -= 1;
    return days + double(moment.time().msecsSinceStartOfDay() / 1000) / 86400.0;
}

bool isDateFormat(int numFmtId, const QString& formatCode)
{
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36) ||
        (numFmtId >= 45 && numFmtId <= 47) || (numFmtId >= 50 && numFmtId <= 58))
        return true;
    if (numFmtId < 164 || formatCode.isEmpty())
        return false;
    // Leave out literal text ("..." and \x) and [Red] sections; elapsed time ([h]) still counts.
    QString code;
    bool quoted = false;
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar ch = formatCode[i];
        if (ch == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
            ++i;
        } else if (ch == QLatin1Char('[')) {
            const qsizetype end = formatCode.indexOf(QLatin1Char(']'), i);
            const QString section = formatCode.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (section == QLatin1String("h") || section == QLatin1String("hh") ||
                section == QLatin1String("mm") || section == QLatin1String("ss"))
                return true;
            i = end < 0 ? formatCode.size() : end;
        } else {
            code += ch.toLower();
        }
    }
    return code.contains(QLatin1Char('d')) || code.contains(QLatin1Char('y')) ||
           code.contains(QLatin1Char('h')) || code.contains(QLatin1Char('s'));
}

std::optional<QDateTime> parse(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QString time = QStringLiteral(R"((?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?(?:\.\d+)?)?)");
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2}))") + time + "$");
    static const QRegularExpression dayFirst(QStringLiteral(R"(^(\d{1,2})([/.\-])(\d{1,2})\2(\d{4}|\d{2}))") +
                                             time + "$");
    static const QRegularExpression named(
        QStringLiteral(R"(^(\d{1,2})[ \-]([A-Za-z]{3,9})\.?[ \-,]+(\d{4}|\d{2}))") + time + "$");
    static const QRegularExpression monthYear(QStringLiteral(R"(^(\d{1,2})[/.\-](\d{4})$)"));
    static const QRegularExpression yearMonth(QStringLiteral(R"(^(\d{4})[/.\-](\d{1,2})$)"));
    static const QRegularExpression namedMonthYear(QStringLiteral(R"(^([A-Za-z]{3,9})\.?[ \-,]+(\d{4})$)"));
    static const QRegularExpression compact(QStringLiteral(R"(^(\d{4})(\d{2})(\d{2})$)"));

    QRegularExpressionMatch m;
    if ((m = iso.match(text)).hasMatch())
        return dayAt(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                     timeOfDay(m.captured(4), m.captured(5), m.captured(6)));
    if ((m = dayFirst.match(text)).hasMatch())
        return dayAt(fullYear(m.captured(4).toInt(), m.capturedLength(4)), m.captured(3).toInt(),
                     m.captured(1).toInt(), timeOfDay(m.captured(5), m.captured(6), m.captured(7)));
    if ((m = named.match(text)).hasMatch()) {
        const int month = monthOf(m.captured(2));
        if (month == 0)
            return std::nullopt;
        return dayAt(fullYear(m.captured(3).toInt(), m.capturedLength(3)), month, m.captured(1).toInt(),
                     timeOfDay(m.captured(4), m.captured(5), m.captured(6)));
    }
    if ((m = compact.match(text)).hasMatch())
        return dayAt(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), 0);
    if ((m = monthYear.match(text)).hasMatch())
        return monthEnd(m.captured(2).toInt(), m.captured(1).toInt());
    if ((m = yearMonth.match(text)).hasMatch())
        return monthEnd(m.captured(1).toInt(), m.captured(2).toInt());
    if ((m = namedMonthYear.match(text)).hasMatch()) {
        const int month = monthOf(m.captured(1));
        return month == 0 ? std::nullopt : monthEnd(m.captured(2).toInt(), month);
    }
    return std::nullopt;
}

} // namespace SheetDates
