/*
 * Reads a scanned or typed text as a GS1 code and finds the pack's GTIN, batch, serial and expiry
 * in it. Gs1Reading::read() takes off the scanner's prefix and hands the text to one of three
 * parsers: raw, bracketed or Digital Link. Each gives the same list of elements, from which
 * fillFields() sets the named fields. A raw batch that no separator ended may have swallowed later
 * fields; batchMayHoldMore() detects this, and withBatch() divides it with the help of a known
 * batch, using the same raw parser and fillFields() again. Errors travel as texts, an empty one
 * meaning success.
 */
#include "services/gs1_code.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace {

// Accepts 0 to 9 and no digits of other scripts, so that the conversions to int that follow get
// plain numbers. An empty text is not a number.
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
    // For example 17 is complete with two digits, 24 needs a third (240) and 31 needs two more
    // (3103).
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
    // The lengths count the data alone, without the identifier's digits: prefix 41 is a
    // three-digit identifier followed by 13 characters.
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

bool isIdentifier(const QString& ai)
{
    // The length must match exactly: 240 is an identifier, while 24 and 2401 are not.
    return ai.size() >= 2 && allDigits(ai) && identifierLength(ai.left(2).toInt()) == ai.size();
}

// The elements stay in the order of the code. After an error the list may still hold those read
// before it, so the error must be looked at first.
struct Parsed {
    QList<Gs1Code::Element> elements;
    QString error;
    bool lastRanToEnd = false; // the last field is variable-length and no separator ended it
};

QString describe(const QString& ai)
{
    return QLatin1Char('(') + ai + QLatin1Char(')');
}

// Walks from field to field. In "0109506000134352" + "17261231" + "10AB12", 01 takes 14 characters
// and 17 takes 6 without any separator, and 10 takes the rest, AB12, which leaves lastRanToEnd
// true.
Parsed parseRaw(QStringView text)
{
    Parsed out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // Skips a separator wherever a field could begin, so a leading one, a doubled one or one
        // after a fixed-length field does no harm.
        if (text[i] == Gs1::groupSeparator) {
            ++i;
            continue;
        }
        // Cleared for each field, so that in the end it speaks of the last one alone.
        out.lastRanToEnd = false;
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
            // Only the number of characters is checked here. Whether they make a valid GTIN or
            // date is decided in fillFields().
            if (i + fixed > n) {
                out.error = QStringLiteral("%1 is cut short").arg(describe(ai));
                return out;
            }
            value = text.mid(i, fixed).toString();
            i += fixed;
        } else {
            // The value may be empty, when a separator or the end follows the identifier directly.
            // The position stays on the separator, which the next round skips.
            qsizetype end = text.indexOf(Gs1::groupSeparator, i);
            out.lastRanToEnd = end < 0;
            if (end < 0)
                end = n;
            value = text.mid(i, end - i).toString();
            i = end;
        }
        out.elements.append({ai, value});
    }
    return out;
}

// Whether the text reads whole as further fields, each with a value.
bool readsAsFields(QStringView text)
{
    // An identifier at the very end parses without an error but has an empty value, so the values
    // are checked as well.
    const Parsed parsed = parseRaw(text);
    return parsed.error.isEmpty() && !parsed.elements.isEmpty() &&
           std::all_of(parsed.elements.cbegin(), parsed.elements.cend(),
                       [](const Gs1Code::Element& e) { return !e.value.isEmpty(); });
}

// A fixed-length value of the bracketed form or a Digital Link has its length.
QString checkLength(const Gs1Code::Element& element)
{
    // A variable-length identifier gives 0 here and passes with a value of any length.
    const int fixed = predefinedLength(element.ai.left(2).toInt());
    if (fixed && element.value.size() != fixed)
        return QStringLiteral("%1 must have %2 characters").arg(describe(element.ai)).arg(fixed);
    return {};
}

// "(01)09506000134352(21)AB(C)D": an element begins at each bracketed identifier; anything else in
// brackets (a serial's own parentheses) belongs to the value.
Parsed parseBracketed(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("\\((\\d{2,4})\\)"));
    Parsed out;
    QList<QRegularExpressionMatch> markers;
    for (auto it = marker.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Brackets around digits that are no identifier stay in the value: in "(21)AB(50)C" no
        // identifier begins with 50, so the serial is AB(50)C.
        if (isIdentifier(match.captured(1)))
            markers.append(match);
    }
    // The text must begin with an identifier, since characters before the first one would belong
    // to no element.
    if (markers.isEmpty() || markers.first().capturedStart(0) != 0) {
        out.error = QStringLiteral("Unreadable element at \"%1\"").arg(text.left(12));
        return out;
    }
    for (qsizetype m = 0; m < markers.size(); ++m) {
        const qsizetype end = m + 1 < markers.size() ? markers[m + 1].capturedStart(0) : text.size();
        // Typed human-readable codes often carry spaces between the elements.
        QString value = text.mid(markers[m].capturedEnd(0), end - markers[m].capturedEnd(0)).trimmed();
        value.remove(Gs1::groupSeparator);
        const Gs1Code::Element element{markers[m].captured(1), value};
        if (const QString problem = checkLength(element); !problem.isEmpty()) {
            out.error = problem;
            return out;
        }
        out.elements.append(element);
    }
    return out;
}

// "https://id.gs1.org/01/09506000134352/10/AB12/21/S1?17=261231": the path from its GTIN on in
// pairs of identifier and value, then the identifiers of the query.
Parsed parseDigitalLink(const QString& text)
{
    Parsed out;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        out.error = QStringLiteral("Unreadable GS1 Digital Link");
        return out;
    }
    // Split while still percent-encoded, and decoded value by value below: a slash inside a batch
    // is written %2F and would otherwise cut the value in two.
    const QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Segments before the GTIN's identifier are passed over, so a link may have a path of its own
    // in front.
    const qsizetype start = segments.indexOf(QStringLiteral("01"));
    if (start < 0)
        return out; // no GTIN: not a pack's link
    if ((segments.size() - start) % 2 != 0) {
        out.error = QStringLiteral("The GS1 Digital Link has an identifier without a value");
        return out;
    }
    auto add = [&out](const QString& ai, const QString& value) {
        if (!isIdentifier(ai)) {
            out.error = QStringLiteral("Unknown Application Identifier %1").arg(describe(ai));
            return false;
        }
        Gs1Code::Element element{ai, value};
        // A link names a GTIN-8, -12 or -13 by its own digits.
        if (ai == QLatin1String("01"))
            element.value = Gs1::gtin14(value).value_or(value);
        if (const QString problem = checkLength(element); !problem.isEmpty()) {
            out.error = problem;
            return false;
        }
        out.elements.append(element);
        return true;
    };
    for (qsizetype i = start; i + 1 < segments.size(); i += 2)
        if (!add(segments[i], QUrl::fromPercentEncoding(segments[i + 1].toUtf8())))
            return out;
    // Query keys that are not numbers, such as those a web site adds, are ignored. A number that
    // is no identifier makes the whole link unreadable.
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        if (allDigits(key) && !add(key, value))
            return out;
    return out;
}

// (17) as a date: the century placed around today, day 00 the month's last day.
void readExpiry(Gs1Code& code, const QDate& today)
{
    // A bad expiry does not make the code unreadable: the reason goes into expiryProblem, expiry
    // stays unset, and the GTIN, batch and serial remain usable.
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
    // The division drops the year within the century, so 2026 gives 2000. From 2026, 76 is 50
    // years ahead and stays 2076, while 77 is 51 ahead and becomes 1977. Late in a century it goes
    // the other way: from 2060, 10 is 50 years back and becomes 2110.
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
    // 260200 starts at 1 February 2026, goes on a month and back a day, and gives 28 February. The
    // month was checked above because day 00 builds its date from it; a day that the month lacks,
    // such as 31 April, gives an invalid date.
    const QDate date = day == 0 ? QDate(year, month, 1).addMonths(1).addDays(-1) : QDate(year, month, day);
    if (!date.isValid()) {
        code.expiryProblem = notADate;
        return;
    }
    code.expiry = date;
}

// The fields of the elements; an error text when they do not name a pack.
QString fillFields(Gs1Code& code, const QDate& today)
{
    // Cleared first because withBatch() passes a copy whose fields are already filled, and the
    // loop below sets only empty ones.
    code.gtin.clear();
    code.batch.clear();
    code.serial.clear();
    code.expiryText.clear();
    code.expiry.reset();
    code.expiryProblem.clear();
    // The first value that is not empty wins for each field. Later duplicates and other
    // identifiers are left in the elements without any effect on the fields.
    for (const Gs1Code::Element& element : std::as_const(code.elements)) {
        if (element.ai == QLatin1String("01") && code.gtin.isEmpty()) {
            if (!allDigits(element.value) || !Gs1::hasValidCheckDigit(element.value))
                return QStringLiteral("GTIN (01) %1 has a wrong check digit").arg(element.value);
            // All three parsers have made sure of 14 characters by now, so a GTIN set here has 14
            // digits, as ean13() and matchesBarcode() expect.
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
        return QStringLiteral("The code has no GTIN (01)");
    if (!code.expiryText.isEmpty())
        readExpiry(code, today);
    return {};
}

} // namespace

namespace Gs1 {

bool hasValidCheckDigit(const QString& digits)
{
    if (digits.size() < 8 || !allDigits(digits))
        return false;
    // For 9506000134352 the twelve digits before the last give 78 with their weights, and 2 more
    // make a multiple of ten, which is the check digit.
    int sum = 0;
    // From the right, leaving out the check digit: weights 3, 1, 3, ...
    for (qsizetype i = digits.size() - 2, weight = 3; i >= 0; --i, weight = 4 - weight)
        sum += digits[i].digitValue() * int(weight);
    // The outer remainder turns 10 into 0, for a sum that is already a multiple of ten.
    return (10 - sum % 10) % 10 == digits.back().digitValue();
}

bool looksLikeGtin(const QString& text)
{
    // Judges the length and the digits alone; the check digit is left to gtin14().
    const qsizetype n = text.size();
    return (n == 8 || n == 12 || n == 13 || n == 14) && allDigits(text);
}

std::optional<QString> gtin14(const QString& text)
{
    if (!looksLikeGtin(text) || !hasValidCheckDigit(text))
        return std::nullopt;
    // Zeros in front do not change the check digit, because the weights are counted from the right
    // and a zero adds nothing to the sum.
    return text.rightJustified(14, QLatin1Char('0'));
}

} // namespace Gs1

QString Gs1Code::ean13() const
{
    QString digits = gtin;
    // Stops at 13 digits, so a shorter number keeps some of its padding zeros. 09506000134352
    // gives 9506000134352, while a GTIN that begins with 1 to 9 keeps all 14.
    while (digits.size() > 13 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return digits;
}

bool Gs1Code::matchesBarcode(const QString& barcode) const
{
    // A stored barcode of 8, 12 or 13 digits is compared in its 14-digit form. One that is no
    // valid GTIN has no such form and can match only by being the same text.
    return !gtin.isEmpty() && (barcode == gtin || Gs1::gtin14(barcode.trimmed()) == gtin);
}

bool Gs1Code::batchMayHoldMore() const
{
    if (!batchUnended)
        return false;
    // Starts at 1, so that at least one character is left for the batch. More than one split can
    // make sense: "AB1221S1" reads as AB1 with (22)1S1 and as AB12 with (21)S1, so this only says
    // that there is a doubt, and withBatch() needs a known batch to settle it.
    for (qsizetype split = 1; split < batch.size(); ++split)
        if (readsAsFields(QStringView(batch).mid(split)))
            return true;
    return false;
}

std::optional<Gs1Code> Gs1Code::withBatch(const QString& storedBatch, const QDate& today) const
{
    // With the stored batch AB12, "AB1221S1" leaves "21S1", which becomes serial S1. A stored
    // batch that the scanned text does not begin with gives nothing.
    if (!batchUnended || storedBatch.isEmpty() || !batch.startsWith(storedBatch))
        return std::nullopt;
    const QString rest = batch.mid(storedBatch.size());
    Gs1Code code = *this;
    code.batchUnended = false;
    // Searched from the end, because the batch that no separator ended is the last element.
    const auto last = std::find_if(code.elements.rbegin(), code.elements.rend(),
                                   [](const Element& e) { return e.ai == QLatin1String("10"); });
    if (last == code.elements.rend())
        return std::nullopt;
    last->value = storedBatch;
    if (!rest.isEmpty()) {
        // What follows the stored batch must read whole as fields; otherwise the stored batch
        // merely begins like the scanned one and is a different batch.
        if (!readsAsFields(rest))
            return std::nullopt;
        const Parsed parsed = parseRaw(rest);
        code.elements.append(parsed.elements);
        code.batchUnended = parsed.lastRanToEnd && parsed.elements.last().ai == QLatin1String("10");
    }
    // Run again over the new elements, so that a serial or an expiry that was hidden in the batch
    // reaches its field.
    if (!fillFields(code, today).isEmpty())
        return std::nullopt;
    return code;
}

Gs1Reading Gs1Reading::read(const QString& scan, const QDate& today)
{
    Gs1Reading reading;
    QString text = scan.trimmed();
    text.replace(Gs1::separatorSymbol, Gs1::groupSeparator);
    // The symbology identifier a scanner sends first: "]" + the symbol's letter + its modifier.
    static const QRegularExpression identifier(QStringLiteral("^\\]([A-Za-z][0-9A-Za-z])"));
    if (const QRegularExpressionMatch match = identifier.match(text); match.hasMatch()) {
        reading.symbology = match.captured(1);
        text = text.mid(match.capturedLength()).trimmed();
    }
    reading.text = text;
    // The GS1 symbols: GS1-128 ]C1, GS1 DataMatrix ]d2, GS1 QR ]Q3, GS1 DataBar ]e0, GS1 DotCode ]J1.
    static const QStringList gs1Symbologies{QStringLiteral("C1"), QStringLiteral("d2"), QStringLiteral("Q3"),
                                            QStringLiteral("e0"), QStringLiteral("J1")};
    const bool gs1Symbol = gs1Symbologies.contains(reading.symbology);
    // A scanner that names another symbology has settled that this is no GS1 code, even if the
    // digits look like one.
    if (!reading.symbology.isEmpty() && !gs1Symbol)
        return reading; // an EAN/UPC, a plain Code 128 or DataMatrix ...

    const bool link = text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                      text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    const bool bracketed = text.startsWith(QLatin1Char('('));
    // Says whether the text claims to be GS1, which decides below whether a failure is reported.
    bool marked = gs1Symbol || bracketed || text.contains(Gs1::groupSeparator);
    // 16 characters are the identifier 01 and its 14 digits. Such a text may be a plain number by
    // chance, so it is tried as a code but does not count as marked.
    const bool looksRaw =
        text.size() >= 16 && text.startsWith(QLatin1String("01")) && allDigits(text.left(16));
    if (!marked && !looksRaw && !link)
        return reading;

    Parsed parsed;
    if (link) {
        parsed = parseDigitalLink(text);
        if (parsed.error.isEmpty() && parsed.elements.isEmpty())
            return reading; // a web address that names no pack
        // A link that names a GTIN or cannot be parsed counts as GS1 from here on, so its errors
        // are reported.
        marked = true;
    } else {
        parsed = bracketed ? parseBracketed(text) : parseRaw(text);
    }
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
    if (const QString error = fillFields(code, today); !error.isEmpty())
        return unreadable(error);
    // Brackets and links show where a value ends, and a separator anywhere in the text shows that
    // the scanner passes them on, so a batch at the end is then complete. The doubt remains for a
    // raw text without any separator whose last field is the batch.
    code.batchUnended = !link && !bracketed && !text.contains(Gs1::groupSeparator) && parsed.lastRanToEnd &&
                        parsed.elements.last().ai == QLatin1String("10");
    reading.kind = Kind::Code;
    reading.code = std::move(code);
    return reading;
}
