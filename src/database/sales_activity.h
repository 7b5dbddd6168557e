#pragma once

#include <QDate>
#include <QString>
#include <optional>

// The activity rows of what happens to a sale after it was recorded: a void, a return and the
// end-of-day cash-up, all under the module "Sales". The details texts are read back (the history
// shows who voided a sale and why; the cash-up finds the day's refunds), so they are built and
// parsed here only.
namespace SalesActivity {

inline const QString module = QStringLiteral("Sales");
inline const QString voidSale = QStringLiteral("Void Sale");
inline const QString returnSale = QStringLiteral("Return Sale");
inline const QString cashUp = QStringLiteral("Cash Up");
// A pack past its own expiry (17) let into the cart by an administrator.
inline const QString expiredPack = QStringLiteral("Expired Pack Approved");

// "Sale #<id> (<receipt number>) voided: <reason>"
QString voidDetails(qint64 saleId, const QString& receiptNumber, const QString& reason);
// The void text with "Return (<reason>)" for its reason, then "; kept items in Sale #<id>
// (<receipt number>)" or, when every item came back, "; all items returned". Rows written before
// returns asked a reason read "Return" alone.
QString returnDetails(qint64 saleId, const QString& receiptNumber, const QString& reason,
                      std::optional<qint64> keptSaleId, const QString& keptReceiptNumber);

// "<drug>, batch <batch>: pack expired on <dd/MM/yyyy>, sold with approval: <reason>"
QString expiredPackDetails(const QString& drugName, const QString& batch, const QDate& packExpiry,
                           const QString& reason);

// What a void or return row says about its sales.
struct Correction {
    qint64 saleId = 0;                // the voided sale
    QString receiptNumber;            // its receipt's
    QString reason;                   // why it was voided or returned (empty for an older return)
    std::optional<qint64> keptSaleId; // a return's new sale holding the kept items
    QString keptReceiptNumber;
};
// The sales a "Void Sale" or "Return Sale" row names; none for any other text.
std::optional<Correction> parseCorrection(const QString& action, const QString& details);

// A LIKE pattern that matches the details of every void or return row of
// the sale, and one that matches the return row that kept items in the sale.
QString detailsPatternForSale(qint64 saleId);
QString detailsPatternForKeptSale(qint64 saleId);

} // namespace SalesActivity
