#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// What a pack's barcode says, as a scanner types it. A GS1 DataMatrix, GS1-128 or GS1 QR code
// carries an element string of Application Identifiers, either raw (variable-length fields ended
// by the group separator, ASCII 29, often with a symbology identifier such as "]d2" in front), in
// the bracketed human-readable form "(01)09506000134352(17)261231(10)AB12", or as a GS1 Digital
// Link URI ("https://id.gs1.org/01/09506000134352/10/AB12?17=261231"). An EAN/UPC symbol carries
// a GTIN alone.
//
// The identifiers a pharmacy uses are read into fields: (01) GTIN, (17) expiry, (10) batch or lot,
// (21) serial number. Any other identifier of the GS1 tables is kept in elements() and otherwise
// ignored.
struct Gs1Code {
    struct Element {
        QString ai;
        QString value;
        bool operator==(const Element&) const = default;
    };

    QString gtin;                // 14 digits (GTIN-8, -12 and -13 padded with zeros), check digit verified
    QString batch;               // (10), empty when absent
    QString serial;              // (21), empty when absent
    QString expiryText;          // (17) as written, YYMMDD; empty when absent
    std::optional<QDate> expiry; // (17) read; none when absent or not a date (see expiryProblem)
    QString expiryProblem;       // why (17) is not a date, empty otherwise
    QList<Element> elements;     // every element in the order of the code
    // Read without group separators with (10) last: the batch ran to the end of the code and may
    // hold the fields that followed it ("ABCD12342110" for batch ABCD1234 and serial (21) 10).
    bool batchUnended = false;

    // The GTIN without the zeros that pad it to 14 digits, as the pack's EAN/UPC symbol shows it
    // (13 digits at least).
    QString ean13() const;
    // A drug's barcode field names this pack when it holds the GTIN in any of its lengths (GTIN-8,
    // -12, -13 or -14, compared as GTIN-14).
    bool matchesBarcode(const QString& barcode) const;
    // When the batch ran on (batchUnended): whether the end of (10) reads as further fields, so
    // that where the batch stops cannot be told from the code alone.
    bool batchMayHoldMore() const;
    // The code with the batch ending after `storedBatch`, a stored batch number that (10) starts
    // with; the rest of (10) read as the fields that follow it. None when the rest does not read.
    std::optional<Gs1Code> withBatch(const QString& storedBatch, const QDate& today) const;
};

// The result of reading a scan.
struct Gs1Reading {
    enum class Kind {
        NotGs1,     // an ordinary barcode or a typed search text: look `text` up as it is
        Code,       // read; code holds the fields
        Unreadable, // it is GS1 but cannot be used; error says why
    };
    Kind kind = Kind::NotGs1;
    Gs1Code code;
    QString error;
    QString text;      // the scan trimmed, its symbology identifier taken off
    QString symbology; // the identifier without its "]" ("E0", "d2"), empty when none was sent
    bool isEanUpc() const { return symbology.startsWith(QLatin1Char('E')); }

    // Reads the scanned text. A text counts as GS1 when it carries a symbology identifier of a GS1
    // symbol, a group separator, the bracketed form, a Digital Link URI with a GTIN, or is all
    // digits starting with (01) and reads completely with a valid GTIN check digit (so a plain
    // EAN-13 or an internal code is never taken for one). Two-digit expiry years are placed in the
    // century that GS1 prescribes around `today` (at most 49 years back, 50 ahead); a day of 00
    // means the last day of the month.
    static Gs1Reading read(const QString& scan, const QDate& today);
};

namespace Gs1 {
// The group separator that ends a variable-length field.
inline constexpr QChar groupSeparator = QChar(0x1D);
// Its visible stand-in (U+241D) for a text field, which takes no control characters; read as the
// separator.
inline constexpr QChar separatorSymbol = QChar(0x241D);
// True when the digits end in the correct GS1 mod-10 check digit (GTIN-8/12/13/14).
bool hasValidCheckDigit(const QString& digits);
// True when the text has the digits of a GTIN-8, -12, -13 or -14 (whatever its check digit).
bool looksLikeGtin(const QString& text);
// The GTIN as GTIN-14 (padded with zeros), when the text is a GTIN-8, -12, -13 or -14 with a valid
// check digit.
std::optional<QString> gtin14(const QString& text);
} // namespace Gs1
