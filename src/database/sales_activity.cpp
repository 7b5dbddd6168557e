#include "database/sales_activity.h"

#include <QRegularExpression>

namespace SalesActivity {

namespace {
const QString keptPrefix = QStringLiteral("; kept items in Sale #");
const QString allReturned = QStringLiteral("; all items returned");
} // namespace

QString voidDetails(qint64 saleId, const QString& receiptNumber, const QString& reason)
{
    return QStringLiteral("Sale #%1 (%2) voided: %3").arg(saleId).arg(receiptNumber, reason);
}

QString expiredPackDetails(const QString& drugName, const QString& batch, const QDate& packExpiry,
                           const QString& reason)
{
    return QStringLiteral("%1, batch %2: pack expired on %3, sold with approval: %4")
        .arg(drugName, batch, packExpiry.toString(QStringLiteral("dd/MM/yyyy")), reason);
}

QString returnDetails(qint64 saleId, const QString& receiptNumber, const QString& reason,
                      std::optional<qint64> keptSaleId, const QString& keptReceiptNumber)
{
    QString text = voidDetails(saleId, receiptNumber, QStringLiteral("Return (%1)").arg(reason));
    if (keptSaleId)
        text += keptPrefix + QStringLiteral("%1 (%2)").arg(*keptSaleId).arg(keptReceiptNumber);
    else
        text += allReturned;
    return text;
}

std::optional<Correction> parseCorrection(const QString& action, const QString& details)
{
    // Receipt numbers hold no ") voided: ", so the shortest match ends the receipt number.
    static const QRegularExpression voidRow(QStringLiteral("^Sale #(\\d+) \\((.*?)\\) voided: (.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression returnRow(
        QStringLiteral(
            "^Sale #(\\d+) \\((.*?)\\) voided: Return(?: \\((.*)\\))?(?:; kept items in Sale #(\\d+) "
            "\\((.*)\\)|; all items returned)$"),
        QRegularExpression::DotMatchesEverythingOption);
    if (action == voidSale) {
        const QRegularExpressionMatch m = voidRow.match(details);
        if (!m.hasMatch())
            return std::nullopt;
        return Correction{m.captured(1).toLongLong(), m.captured(2), m.captured(3), std::nullopt, {}};
    }
    if (action == returnSale) {
        const QRegularExpressionMatch m = returnRow.match(details);
        if (!m.hasMatch())
            return std::nullopt;
        Correction c{m.captured(1).toLongLong(), m.captured(2), m.captured(3), std::nullopt, m.captured(5)};
        if (!m.captured(4).isEmpty())
            c.keptSaleId = m.captured(4).toLongLong();
        return c;
    }
    return std::nullopt;
}

QString detailsPatternForSale(qint64 saleId)
{
    return QStringLiteral("Sale #%1 (%").arg(saleId);
}

QString detailsPatternForKeptSale(qint64 saleId)
{
    return QStringLiteral("%") + keptPrefix + QStringLiteral("%1 (%").arg(saleId);
}

} // namespace SalesActivity
