#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// What a pack's GS1 DataMatrix or GS1-128 barcode says, as a scanner types it: the element string
// with its Application Identifiers, either raw (variable-length fields ended by the group
// separator, ASCII 29, and often a symbology identifier such as "]d2" in front) or in the
// bracketed human-readable form "(01)09506000134352(17)261231(10)AB12".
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

    QString gtin;                // 14 digits, check digit verified
    QString batch;               // (10), empty when absent
    QString serial;              // (21), empty when absent
    QString expiryText;          // (17) as written, YYMMDD; empty when absent
    std::optional<QDate> expiry; // (17) read; none when absent or not a date (see expiryProblem)
    QString expiryProblem;       // why (17) is not a date, empty otherwise
    QList<Element> elements;     // every element in the order of the code

    // The GTIN as shops print it on a 13-digit EAN when its first digit is 0; the GTIN otherwise.
    QString ean13() const;
    // A drug's barcode field names this pack when it holds the GTIN or its 13-digit EAN form.
    bool matchesBarcode(const QString& barcode) const;
};

// The result of reading a scan.
struct Gs1Reading {
    enum class Kind {
        NotGs1,     // an ordinary barcode or a typed search text: look it up as it is
        Code,       // read; code holds the fields
        Unreadable, // it is GS1 but cannot be used; error says why
    };
    Kind kind = Kind::NotGs1;
    Gs1Code code;
    QString error;

    // Reads the scanned text. A text counts as GS1 when it carries a symbology identifier of a GS1
    // symbol, a group separator, the bracketed form, or is all digits starting with (01) and reads
    // completely with a valid GTIN check digit (so a plain EAN-13 or an internal code is never
    // taken for one). Two-digit expiry years are placed in the century that GS1 prescribes around
    // `today` (at most 49 years back, 50 ahead); a day of 00 means the last day of the month.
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
} // namespace Gs1
