#pragma once

#include "database/operations_stock.h"
#include "database/pack_levels.h"
#include "database/records.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// The entries of the stock screens as typed (delivery lines, adjustments, counts), and the rules
// that turn them into the operations' inputs or into messages shown at the fields. No widget in
// here.
namespace StockEntry {

// A figure typed into a field, or the message that says why it cannot be used.
template <class T> using Reading = std::variant<T, QString>;

// Whole units: digits, with or without thousands separators, blanks around them ignored. `minimum` is 0 for
// counts and set-to adjustments, 1 for anything received or taken away.
Reading<qint64> readUnits(const QString& text, qint64 minimum);
// The same in base units of a drug with packs, in any mix of its units ("3 box", "2 box 5 strip");
// a figure without a unit counts `unitLevel`.
Reading<qint64> readUnits(const QString& text, qint64 minimum, const PackLevels& units, int unitLevel);
// A price such as 12,500 or 12.5, 0 or more.
Reading<double> readPrice(const QString& text);
// A day typed as dd/MM/yyyy (one-digit day and month, "-" or "." between them are fine too).
Reading<QDate> readDay(const QString& text);

// The adjustment reasons offered, in order; the last one ("Other") asks for a text.
const QStringList& adjustmentReasons();
bool needsOwnText(const QString& reason);

struct FieldMessage {
    enum class Field {
        Reference,
        Drug,
        Quantity,
        BatchNumber,
        ExpiryDate,
        BuyingPrice,
        SellingPrice,
        Reason
    };
    Field field;
    QString text;
    bool operator==(const FieldMessage&) const = default;
};
using FieldMessages = QList<FieldMessage>;

// The adjustment dialog's entries.
struct AdjustmentEntries {
    StockAdjustment::Mode mode = StockAdjustment::Mode::Subtract;
    QString quantity;
    int unitLevel = 0; // the unit a figure without one counts: 0 the base unit, 1 to 3 a pack
    QString reason;    // one of adjustmentReasons()
    QString otherText;
};
// Judged against the stock the dialog shows; the operation checks again against the stored one.
std::variant<StockAdjustment, FieldMessages> checkAdjustment(const Drug& drug,
                                                             const AdjustmentEntries& entries);

// One line being typed into a delivery.
struct DeliveryLineEntries {
    std::optional<Drug> drug; // the batch chosen, or the drug a new batch copies
    bool newBatch = false;
    QString quantity;
    int unitLevel = 0; // the unit of the quantity and of the buying price: 0 the base unit, 1 to 3 a pack
    QString batchNumber;
    QString expiryDate;   // dd/MM/yyyy
    QString buyingPrice;  // of one of the chosen unit: the batch keeps the base unit's share
    QString sellingPrice; // of one base unit
};
// `existingBatches` are the batch numbers the chosen drug's name already has; `today` refuses a
// new batch that is already expired.
std::variant<DeliveryLine, FieldMessages>
checkDeliveryLine(const DeliveryLineEntries& entries, const QStringList& existingBatches, const QDate& today);
// The reference must hold more than blanks.
std::optional<FieldMessage> checkReference(const QString& reference);

} // namespace StockEntry
