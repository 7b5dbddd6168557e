#pragma once

#include "database/operations_stock.h"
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
    QString reason; // one of adjustmentReasons()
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
    QString batchNumber;
    QString expiryDate; // dd/MM/yyyy
    QString buyingPrice;
    QString sellingPrice;
};
// `existingBatches` are the batch numbers the chosen drug's name already has; `today` refuses a
// new batch that is already expired.
std::variant<DeliveryLine, FieldMessages>
checkDeliveryLine(const DeliveryLineEntries& entries, const QStringList& existingBatches, const QDate& today);
// The reference must hold more than blanks.
std::optional<FieldMessage> checkReference(const QString& reference);

} // namespace StockEntry
