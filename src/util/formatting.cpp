#include "util/formatting.h"

#include <QLocale>
#include <QRegularExpression>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>

namespace Fmt {
namespace {

const QLocale& usLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Groups the digits of a non-negative whole number with commas.
QString groupDigits(const QString& digits)
{
    QString out;
    const int n = int(digits.size());
    out.reserve(n + n / 3);
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

QString formatFixed(double amount, int maxDecimals)
{
    if (std::isnan(amount))
        return QStringLiteral("NaN");
    if (std::isinf(amount))
        return amount < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    const double scale = std::pow(10.0, maxDecimals);
    // Round half away from zero on the scaled value; the small nudge absorbs binary error (2.675).
    double scaled = std::round(std::fabs(amount) * scale * (1 + 1e-15));
    const bool negative = amount < 0 && scaled != 0;
    QString digits = QString::number(scaled, 'f', 0);
    QString fraction;
    if (maxDecimals > 0) {
        while (digits.size() <= maxDecimals)
            digits.prepend(QLatin1Char('0'));
        fraction = digits.right(maxDecimals);
        digits.chop(maxDecimals);
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
    }
    QString out = groupDigits(digits);
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    return negative ? QLatin1Char('-') + out : out;
}

// The figure of readDecimal/readWhole without its separators ("-12500.75"), or an empty text.
QString plainFigure(const QString& text, bool decimals)
{
    static const QRegularExpression whole(QStringLiteral(R"(^([+-]?)([0-9]{1,3}(?:,[0-9]{3})+|[0-9]+)$)"));
    static const QRegularExpression decimal(
        QStringLiteral(R"(^([+-]?)((?:[0-9]{1,3}(?:,[0-9]{3})+|[0-9]+)(?:\.[0-9]*)?|\.[0-9]+)$)"));
    const QRegularExpressionMatch match = (decimals ? decimal : whole).match(text.trimmed());
    if (!match.hasMatch())
        return {};
    QString figure = match.captured(1) + match.captured(2);
    figure.remove(QLatin1Char(','));
    return figure;
}

} // namespace

std::optional<double> readDecimal(const QString& text)
{
    const QString figure = plainFigure(text, true);
    bool ok = false;
    const double value = QLocale::c().toDouble(figure, &ok);
    // An infinite amount would poison every total that uses it.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> readWhole(const QString& text)
{
    const QString figure = plainFigure(text, false);
    bool ok = false;
    const qint64 value = QLocale::c().toLongLong(figure, &ok);
    return ok ? std::optional(value) : std::nullopt;
}

QString grouped(double amount)
{
    return formatFixed(amount, 0);
}
QString grouped2(double amount)
{
    return formatFixed(amount, 2);
}
QString money(double amount)
{
    return currencyCode + QLatin1Char(' ') + grouped(amount);
}
QString money2(double amount)
{
    return currencyCode + QLatin1Char(' ') + grouped2(amount);
}

QString shortestDouble(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    // Shortest round-trip digits in scientific form: d.ddde±x
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    const bool negative = sci[0] == '-';
    if (negative)
        sci.erase(0, 1);
    const auto ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    const int exponent = std::stoi(sci.substr(ePos + 1));
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    std::string out;
    if (exponent >= 21 || exponent < -6) {
        // Exponent form, as JavaScript-like runtimes print such magnitudes.
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += exponent >= 0 ? "e+" + std::to_string(exponent) : "e" + std::to_string(exponent);
    } else if (exponent >= 0) {
        const size_t intLen = size_t(exponent) + 1;
        if (digits.size() <= intLen)
            out = digits + std::string(intLen - digits.size(), '0') + ".0";
        else
            out = digits.substr(0, intLen) + "." + digits.substr(intLen);
    } else {
        out = "0." + std::string(size_t(-exponent - 1), '0') + digits;
    }
    return QString::fromStdString((negative ? "-" : "") + out);
}

QString percent(double value)
{
    return QString::number(value, 'f', 1) + QLatin1Char('%');
}

QString date(const QDateTime& moment, const char* qtPattern)
{
    return usLocale().toString(moment, QString::fromLatin1(qtPattern));
}

QString date(const QDate& day, const char* qtPattern)
{
    return usLocale().toString(day, QString::fromLatin1(qtPattern));
}

namespace {

// The settings' texts and their patterns; the first is the default.
constexpr std::array<std::pair<const char*, const char*>, 3> shownDateOrders{{
    {"DD/MM/YYYY", Pattern::Date},
    {"MM/DD/YYYY", "MM/dd/yyyy"},
    {"YYYY-MM-DD", "yyyy-MM-dd"},
}};
std::atomic<int> shownDateOrder{0};

} // namespace

void showDatesAs(const QString& setting)
{
    for (int i = 0; i < int(shownDateOrders.size()); ++i) {
        if (setting == QLatin1String(shownDateOrders[size_t(i)].first)) {
            shownDateOrder = i;
            return;
        }
    }
    shownDateOrder = 0;
}

QString shownDatePattern()
{
    return QString::fromLatin1(shownDateOrders[size_t(shownDateOrder.load())].second);
}

QString shownDate(const QDate& day)
{
    return usLocale().toString(day, shownDatePattern());
}

QString shownDate(const QDateTime& moment)
{
    return usLocale().toString(moment, shownDatePattern());
}

QString shownDateTime(const QDateTime& moment)
{
    return usLocale().toString(moment, shownDatePattern() + QStringLiteral(" HH:mm"));
}

} // namespace Fmt
