#pragma once

#include "database/records.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// The entries of the drug editor as typed, and the rules that turn them into a DrugsCompanion. No
// widget in here: the dialog fills these entries and shows what check() says.
struct DrugForm {
    // The fields that carry a check, in the order of the form.
    enum class Field {
        Name,
        Category,
        BatchNumber,
        Quantity,
        ReorderLevel,
        BuyingPrice,
        SellingPrice,
        Supplier
    };

    struct FieldMessage {
        Field field;
        QString text;
        bool operator==(const FieldMessage&) const = default;
    };

    // Step outcomes of a save, in the order they are tried.
    struct FieldErrors {
        QList<FieldMessage> messages;
    };
    struct MissingExpiry {};
    using Outcome = std::variant<FieldErrors, MissingExpiry, DrugsCompanion>;

    static const QStringList& units(); // piece, bottle, box, strip, pack
    static inline const QString defaultUnit = QStringLiteral("piece");
    static constexpr qint64 defaultReorderLevel = 10;

    QString name;
    QString genericName;
    QString batchNumber;
    QString quantity;
    QString unit = defaultUnit;
    QString reorderLevel = QStringLiteral("10");
    QString buyingPrice;
    QString sellingPrice;
    QString supplier;
    QString supplierContact;
    QString barcode;
    std::optional<QDateTime> expiryDate;
    std::optional<qint64> categoryId;

    // The add-mode entries, or the entries of a stored drug (prices as the shortest round-trip
    // decimal with a fractional part: 1500 -> "1500.0").
    static DrugForm forAdd() { return {}; }
    static DrugForm fromDrug(const Drug& drug);

    // The field checks only: an entry counts as empty only when it holds no characters at all.
    QList<FieldMessage> fieldMessages() const;
    // The number entries that cannot be read ("Enter a number, e.g. 12500") and negative prices.
    QList<FieldMessage> numberMessages() const;
    // The whole save decision: the field and number checks, then the expiry date.
    Outcome check() const;

    // What the quantity and reorder level entries accept: digits and thousands separators only,
    // so no negative or fractional stock.
    static QString wholeNumberPattern() { return QStringLiteral("[0-9,]*"); }
    static bool isWholeNumberEntry(const QString& text);

    // Number readers of the form (Fmt::readWhole, Fmt::readDecimal); std::nullopt when the text
    // cannot be read.
    static std::optional<qint64> readInteger(const QString& text);
    static std::optional<double> readDecimal(const QString& text);
};
