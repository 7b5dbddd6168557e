#include "services/gs1_code.h"

#include <QRegularExpression>

namespace {

bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// How many digits the application identifier starting with these two digits has, as the GS1 table
// of identifier prefixes fixes them; 0 for a prefix that no identifier uses.
int identifierLength(int prefix)
{
    if ((prefix >= 0 && prefix <= 4) || (prefix >= 10 && prefix <= 22) || prefix == 30 || prefix == 37 ||
        prefix >= 90)
        return 2;
    if (prefix == 23 || prefix == 24 || prefix == 25 || prefix == 40 || prefix == 41 || prefix == 42 ||
        prefix == 71)
        return 3;
    if ((prefix >= 31 && prefix <= 36) || prefix == 39 || prefix == 43 || prefix == 70 || prefix == 72 ||
        (prefix >= 80 && prefix <= 82))
        return 4;
    return 0;
}

// The data length of the identifiers that are never followed by a separator (the GS1 table of
// predefined lengths, by the first two digits); 0 for a variable-length identifier.
int predefinedLength(int prefix)
{
    switch (prefix) {
    case 0:
        return 18;
    case 1:
    case 2:
    case 3:
        return 14;
    case 4:
        return 16;
    case 20:
        return 2;
    case 41:
        return 13;
    default:
        break;
    }
    if (prefix >= 11 && prefix <= 19)
        return 6;
    if (prefix >= 31 && prefix <= 36)
        return 6;
    return 0;
}

struct Parsed {
    QList<Gs1Code::Element> elements;
    QString error;
};

QString describe(const QString& ai)
{
    return QLatin1Char('(') + ai + QLatin1Char(')');
}

Parsed parseRaw(QStringView text)
{
    Parsed out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text[i] == Gs1::groupSeparator) {
            ++i;
            continue;
        }
        if (i + 2 > n || !allDigits(text.mid(i, 2))) {
            out.error = QStringLiteral("No Application Identifier at \"%1\"").arg(text.mid(i, 8));
            return out;
        }
        const int prefix = text.mid(i, 2).toInt();
        const int length = identifierLength(prefix);
        if (length == 0 || i + length > n || !allDigits(text.mid(i, length))) {
            out.error = QStringLiteral("Unknown Application Identifier at \"%1\"").arg(text.mid(i, 8));
            return out;
        }
        const QString ai = text.mid(i, length).toString();
        i += length;
        QString value;
        if (const int fixed = predefinedLength(prefix)) {
            if (i + fixed > n) {
                out.error = QStringLiteral("%1 is cut short").arg(describe(ai));
                return out;
            }
            value = text.mid(i, fixed).toString();
            i += fixed;
        } else {
            qsizetype end = text.indexOf(Gs1::groupSeparator, i);
            if (end < 0)
                end = n;
            value = text.mid(i, end - i).toString();
            i = end;
        }
        out.elements.append({ai, value});
    }
    return out;
}

Parsed parseBracketed(QStringView text)
{
    static const QRegularExpression element(QStringLiteral("\\((\\d{2,4})\\)([^()]*)"));
    Parsed out;
    const QString subject = text.toString();
    qsizetype i = 0;
    while (i < subject.size()) {
        const QRegularExpressionMatch match = element.match(subject, i, QRegularExpression::NormalMatch,
                                                            QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch()) {
            out.error = QStringLiteral("Unreadable element at \"%1\"").arg(subject.mid(i, 12));
            return out;
        }
        const QString ai = match.captured(1);
        // Typed human-readable codes often carry spaces between the elements.
        QString value = match.captured(2).trimmed();
        value.remove(Gs1::groupSeparator);
        const int prefix = ai.left(2).toInt();
        if (identifierLength(prefix) != ai.size()) {
            out.error = QStringLiteral("Unknown Application Identifier %1").arg(describe(ai));
            return out;
        }
        const int fixed = predefinedLength(prefix);
        if (fixed && value.size() != fixed) {
            out.error = QStringLiteral("%1 must have %2 characters").arg(describe(ai)).arg(fixed);
            return out;
        }
        out.elements.append({ai, value});
        i = match.capturedEnd(0);
    }
    return out;
}

// (17) as a date: the century placed around today, day 00 the month's last day.
void readExpiry(Gs1Code& code, const QDate& today)
{
    const QString& text = code.expiryText;
    const QString notADate = QStringLiteral("Expiry (17) %1 is not a date").arg(text);
    if (text.size() != 6 || !allDigits(text)) {
        code.expiryProblem = notADate;
        return;
    }
    const int yy = text.left(2).toInt();
    const int month = text.mid(2, 2).toInt();
    const int day = text.mid(4, 2).toInt();
    const int currentYear = today.isValid() ? today.year() : 2000;
    int century = currentYear / 100 * 100;
    const int difference = yy - currentYear % 100;
    if (difference >= 51)
        century -= 100;
    else if (difference <= -50)
        century += 100;
    const int year = century + yy;
    if (month < 1 || month > 12) {
        code.expiryProblem = notADate;
        return;
    }
    const QDate date = day == 0 ? QDate(year, month, 1).addMonths(1).addDays(-1) : QDate(year, month, day);
    if (!date.isValid()) {
        code.expiryProblem = notADate;
        return;
    }
    code.expiry = date;
}

} // namespace

namespace Gs1 {

bool hasValidCheckDigit(const QString& digits)
{
    if (digits.size() < 8 || !allDigits(digits))
        return false;
    int sum = 0;
    // From the right, leaving out the check digit: weights 3, 1, 3, ...
    for (qsizetype i = digits.size() - 2, weight = 3; i >= 0; --i, weight = 4 - weight)
        sum += digits[i].digitValue() * int(weight);
    return (10 - sum % 10) % 10 == digits.back().digitValue();
}

} // namespace Gs1

QString Gs1Code::ean13() const
{
    return gtin.size() == 14 && gtin.startsWith(QLatin1Char('0')) ? gtin.mid(1) : gtin;
}

bool Gs1Code::matchesBarcode(const QString& barcode) const
{
    return !gtin.isEmpty() && (barcode == gtin || barcode == ean13());
}

Gs1Reading Gs1Reading::read(const QString& scan, const QDate& today)
{
    Gs1Reading reading;
    QString text = scan.trimmed();
    text.replace(Gs1::separatorSymbol, Gs1::groupSeparator);
    bool marked = false;
    // A symbology identifier of a GS1 symbol: DataMatrix ]d2, GS1-128 ]C1, QR ]Q3, DataBar ]e0.
    static const QRegularExpression identifier(QStringLiteral("^\\](d2|C1|Q3|e0)"));
    if (const QRegularExpressionMatch match = identifier.match(text); match.hasMatch()) {
        text = text.mid(match.capturedLength());
        marked = true;
    }
    const bool bracketed = text.startsWith(QLatin1Char('('));
    marked = marked || bracketed || text.contains(Gs1::groupSeparator);
    const bool looksRaw =
        text.size() >= 16 && text.startsWith(QLatin1String("01")) && allDigits(text.left(16));
    if (!marked && !looksRaw)
        return reading;

    const Parsed parsed = bracketed ? parseBracketed(text) : parseRaw(text);
    auto unreadable = [&](const QString& why) {
        // Only a text that announced itself as GS1 is reported; anything else is searched as typed.
        if (marked) {
            reading.kind = Kind::Unreadable;
            reading.error = why;
        }
        return reading;
    };
    if (!parsed.error.isEmpty())
        return unreadable(parsed.error);

    Gs1Code code;
    code.elements = parsed.elements;
    for (const Gs1Code::Element& element : parsed.elements) {
        if (element.ai == QLatin1String("01") && code.gtin.isEmpty()) {
            if (!allDigits(element.value) || !Gs1::hasValidCheckDigit(element.value))
                return unreadable(QStringLiteral("GTIN (01) %1 has a wrong check digit").arg(element.value));
            code.gtin = element.value;
        } else if (element.ai == QLatin1String("17") && code.expiryText.isEmpty()) {
            code.expiryText = element.value;
        } else if (element.ai == QLatin1String("10") && code.batch.isEmpty()) {
            code.batch = element.value;
        } else if (element.ai == QLatin1String("21") && code.serial.isEmpty()) {
            code.serial = element.value;
        }
    }
    if (code.gtin.isEmpty())
        return unreadable(QStringLiteral("The code has no GTIN (01)"));
    if (!code.expiryText.isEmpty())
        readExpiry(code, today);
    reading.kind = Kind::Code;
    reading.code = std::move(code);
    return reading;
}
