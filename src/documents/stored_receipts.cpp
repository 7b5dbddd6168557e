#include "documents/stored_receipts.h"

#include "database/pack_levels.h"
#include "database/sales_activity.h"
#include "database/tax_schema.h"
#include "util/formatting.h"

namespace StoredReceipts {

namespace {

// A line as it was sold: "2 strips (20 tab)" at the price of a strip.
ReceiptLine lineOf(const SaleItem& item)
{
    const qint64 size = Units::soldUnitSize(item);
    const qint64 count = item.quantity / size;
    return {
        item.drugName, count, size == 1 ? item.unitPrice : item.totalPrice / double(count), item.totalPrice,
        item.unit ? Units::lineQuantity(item.quantity, item.unit, item.packName, item.packSize) : QString()};
}

void fillCustomer(ReceiptData& data, const Sale& sale)
{
    data.customerName = sale.customerName.value_or(QString());
    data.customerPhone = sale.customerPhone.value_or(QString());
    data.paymentMethod = sale.paymentMethod;
}

} // namespace

ReceiptFiscal fiscalOf(const FiscalEntry& entry)
{
    if (entry.status != TaxSchema::Status::sent)
        return {};
    return {entry.fiscalNumber, entry.verificationCode, entry.qrText};
}

std::optional<QList<Tax::SummaryRow>> taxSummaryOf(const QList<SaleItem>& items, const Tax::Book& book)
{
    QList<Tax::StoredLine> lines;
    for (const SaleItem& item : items)
        if (item.taxCategoryId)
            lines.append({*item.taxCategoryId, item.taxRate.value_or(0),
                          item.totalPrice - item.discountShare.value_or(0), item.taxAmount.value_or(0)});
    if (lines.isEmpty())
        return std::nullopt;
    return Tax::summarise(book, lines);
}

ReceiptData copyOf(const SaleDetails& details, const QDateTime& reprintedAt, const SaleVat& vat)
{
    ReceiptData data;
    data.sale = ReceiptData::StoredSale{details.sale.receiptNumber, details.sale.saleDate};
    data.marks = {QStringLiteral("COPY"),
                  QStringLiteral("Reprinted ") + Fmt::date(reprintedAt, Fmt::Pattern::DateTime)};
    if (details.sale.isCancelled)
        data.marks << QStringLiteral("VOID");
    if (details.voided && details.voided->action == SalesActivity::voidSale &&
        !details.voided->reason.isEmpty())
        data.notes << QStringLiteral("Reason: ") + details.voided->reason;
    fillCustomer(data, details.sale);
    if (!details.cashierName.isEmpty())
        data.cashierName = details.cashierName;
    for (const SaleItem& item : details.items)
        data.lines.append(lineOf(item));
    data.subtotal = details.sale.totalAmount;
    data.discount = details.sale.discount;
    data.total = details.sale.finalAmount;
    data.taxSummary = taxSummaryOf(details.items, vat.book);
    if (vat.fiscal)
        data.fiscal = fiscalOf(*vat.fiscal);
    return data;
}

ReceiptData refundSlipOf(const ReturnOutcome& outcome, const std::optional<QString>& servedBy)
{
    ReceiptData data;
    data.title = QStringLiteral("REFUND SLIP");
    data.sale = ReceiptData::StoredSale{outcome.original.receiptNumber, outcome.at};
    fillCustomer(data, outcome.original);
    data.cashierName = servedBy;
    if (!outcome.reason.trimmed().isEmpty())
        data.notes << QStringLiteral("Reason: ") + outcome.reason;
    if (!outcome.approverName.isEmpty())
        data.notes << QStringLiteral("Approved by: ") + outcome.approverName;
    if (outcome.kept)
        data.notes << QStringLiteral("Kept items: Receipt #") + outcome.kept->receiptNumber;
    data.closingLine = QStringLiteral("Refund given: keep this slip with your receipt");
    for (const SaleItem& item : outcome.plan.returned) {
        data.lines.append(lineOf(item));
        data.subtotal += item.totalPrice;
    }
    data.total = outcome.plan.refund;
    // What the returned lines cost less what comes back: the share of the discount they had.
    data.discount = data.subtotal - data.total;
    data.extraAmounts = {{QStringLiteral("Refund"), outcome.plan.refund}};
    return data;
}

} // namespace StoredReceipts
