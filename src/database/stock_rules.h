#pragma once

#include <QDate>
#include <QString>

// The stock vocabulary shared by every operation that changes a drug's quantity, the screens that
// show it and the demo data. Every change of a quantity writes exactly one movement in the same
// transaction: `quantity` is the positive amount for IN and OUT and the signed change for
// ADJUSTMENT; `previous_stock` and `new_stock` always hold the stock before and after.
namespace StockRules {

// A drug is low on stock at or below its own reorder level: one rule for the dashboard, the
// inventory's "Low Stock" list and marks, and the reports. The screens name it in these words.
inline const QString lowStockRule = QStringLiteral("at or below their reorder level");
// The words every low-stock figure is named with (its tooltip and screen-reader description).
inline const QString lowStockMeaning = QStringLiteral("Low Stock: drugs ") + lowStockRule;
// A drug is "expiring soon" when it expires no later than this many days ahead (expired included).
inline constexpr int expiringSoonDays = 30;

namespace MovementType {
inline const QString in = QStringLiteral("IN");
inline const QString out = QStringLiteral("OUT");
inline const QString adjustment = QStringLiteral("ADJUSTMENT");
} // namespace MovementType

namespace Reason {
inline QString sale(qint64 saleId)
{
    return QStringLiteral("Sale #%1").arg(saleId);
}
inline QString voidOfSale(qint64 saleId)
{
    return QStringLiteral("Void of Sale #%1").arg(saleId);
}
inline QString delivery(const QString& reference)
{
    return QStringLiteral("Delivery %1").arg(reference);
}
inline QString stockTake(const QDate& day)
{
    return QStringLiteral("Stock take %1").arg(day.toString(QStringLiteral("dd/MM/yyyy")));
}
inline const QString openingStock = QStringLiteral("Opening stock");
// Units that an imported catalogue file adds to a batch the catalogue already holds.
inline const QString addedByImport = QStringLiteral("Added by import");
inline const QString editedInDrugEditor = QStringLiteral("Edited in drug editor");
inline const QString expired = QStringLiteral("Expired");
inline const QString damaged = QStringLiteral("Damaged");
inline const QString countCorrection = QStringLiteral("Count correction");
inline const QString returnedToSupplier = QStringLiteral("Returned to supplier");
// The units a return note sends back: "Returned to supplier RTS-00012".
inline QString returnToSupplier(const QString& returnNumber)
{
    return returnedToSupplier + QLatin1Char(' ') + returnNumber;
}
inline const QString other = QStringLiteral("Other");
} // namespace Reason

} // namespace StockRules
