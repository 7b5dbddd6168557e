#include "util/displayed_order.h"

#include "util/formatting.h"

#include <QDateTime>
#include <QLocale>
#include <optional>

namespace DisplayedOrder {

namespace {

std::optional<QDateTime> momentIn(const QString& text)
{
    for (const char* pattern : {Fmt::Pattern::DateTime, Fmt::Pattern::Date}) {
        const QDateTime moment = QDateTime::fromString(text.trimmed(), QLatin1String(pattern));
        if (moment.isValid())
            return moment;
    }
    return std::nullopt;
}

template <class T> int ordered(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

std::optional<double> numberShown(const QString& shown)
{
    QString text = shown.trimmed();
    if (text.startsWith(QLatin1String("UGX")))
        text = text.mid(3).trimmed();
    if (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale(QLocale::English, QLocale::UnitedStates).toDouble(text, &ok);
    return ok ? std::optional(value) : std::nullopt;
}

int compare(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return ordered(!a.isEmpty(), !b.isEmpty());
    if (const auto x = numberShown(a), y = numberShown(b); x && y)
        return ordered(*x, *y);
    if (const auto x = momentIn(a), y = momentIn(b); x && y)
        return ordered(*x, *y);
    return textCollator().compare(a, b);
}

const QCollator& textCollator()
{
    static const QCollator collator = [] {
        QCollator made{QLocale(QLocale::English, QLocale::UnitedStates)};
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setNumericMode(true);
        return made;
    }();
    return collator;
}

} // namespace DisplayedOrder
