#include "database/operations_sales.h"

#include "database/app_database.h"
#include "database/operations.h"
#include "database/operations_dispensing.h"
#include "database/operations_fiscal.h"
#include "util/clock.h"

#include <QRegularExpression>

namespace Ops {

QString receiptNumberAt(const QDateTime& moment)
{
    return QStringLiteral("RCP") + QString::number(moment.toMSecsSinceEpoch());
}

Sale recordSale(Connection& c, const SaleDraft& draft)
{
    const QDateTime now = Clock::now();
    // A prescription-only line without what the law asks for stores nothing.
    const Supply supply = checkSupply(c, draft, now.date());
    // The number comes from the clock at the till: another till, or a return in the same
    // millisecond, may hold it already. The taken number is skipped rather than the sale failed.
    SalesCompanion row = draft.sale;
    if (draft.dispensing.patientId)
        row.patientId = draft.dispensing.patientId;
    std::optional<Sale> stored;
    while (!stored) {
        const auto [sqlText, args] = insertStatement(
            SalesCompanion::table(), heldValues(c, SalesCompanion::table(), row.values()), row.toString());
        c.forEachRow(sqlText + QStringLiteral(" ON CONFLICT (receipt_number) DO NOTHING RETURNING *"), args,
                     &Sale::table(), [&](const Row& found) { stored = Sale::fromRow(found); });
        if (!stored)
            row.receiptNumber = receiptNumberAfter(row.receiptNumber.value_or(QString()));
    }
    const std::optional<qint64> prescriptionId = recordPrescription(c, *stored, draft, supply, now);
    const QList<qint64> itemIds = completeSale(
        c, stored->id, draft.items, stored->cashierId,
        DrugRegister::Context{.saleId = stored->id,
                              .prescriptionId = prescriptionId,
                              .patientName = supply.patientName.isEmpty() ? std::nullopt
                                                                          : std::optional(supply.patientName),
                              .userId = draft.dispensing.approverId});
    recordDispensing(c, *stored, itemIds, draft, supply, prescriptionId, now);
    if (draft.fiscalise)
        queueFiscalReceipt(c, *stored); // sent by the fiscal queue: the sale never waits for the service
    return *stored;
}

std::optional<Sale> findRecordedSale(Connection& c, const SaleDraft& draft)
{
    // The numbers an attempt may have taken: its own, then each next one that was free at its time.
    // A number once taken stays taken, so the walk ends at the first free one.
    QString number = draft.sale.receiptNumber.value_or(QString());
    for (int step = 0; step < 1000 && !number.isEmpty(); ++step) {
        const std::optional<Sale> sale =
            c.selectOne<Sale>(QStringLiteral("SELECT * FROM sales WHERE receipt_number = ?"), {number});
        if (!sale)
            return std::nullopt;
        SaleDraft stored;
        stored.sale = SalesCompanion::of(*sale);
        for (const SaleItem& item : c.select<SaleItem>(
                 QStringLiteral("SELECT * FROM sale_items WHERE sale_id = ? ORDER BY id"), {sale->id}))
            stored.items.append(SaleItemsCompanion::of(item));
        if (stored.sameSaleAs(draft))
            return sale;
        number = receiptNumberAfter(number);
    }
    return std::nullopt;
}

std::optional<QDateTime> receiptNumberTime(const QString& number)
{
    static const QRegularExpression written(QStringLiteral("^RCP(\\d{1,18})$"));
    const QRegularExpressionMatch match = written.match(number);
    if (!match.hasMatch())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(match.captured(1).toLongLong());
}

QString receiptNumberAfter(const QString& taken)
{
    const std::optional<QDateTime> moment = receiptNumberTime(taken);
    return receiptNumberAt(moment ? moment->addMSecs(1) : Clock::now());
}

} // namespace Ops

bool SaleDraft::sameSaleAs(const SaleDraft& other) const
{
    auto line = [](const SaleItemsCompanion& i) {
        return std::tuple(i.drugId, i.drugName, i.batchNumber, i.quantity, i.unitPrice, i.totalPrice);
    };
    if (items.size() != other.items.size())
        return false;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (line(items[i]) != line(other.items[i]))
            return false;
    auto head = [](const SalesCompanion& s) {
        // A discount left out is the column's 0; an empty customer is no customer.
        auto text = [](const std::optional<std::optional<QString>>& v) {
            return v ? v->value_or(QString()) : QString();
        };
        return std::tuple(s.totalAmount, s.discount.value_or(0.0), s.finalAmount, s.paymentMethod,
                          text(s.customerName), text(s.customerPhone), s.cashierId);
    };
    return head(sale) == head(other.sale);
}

QFuture<Sale> recordSale(AppDatabase& database, const SaleDraft& draft)
{
    SaleDraft unapproved = draft;
    unapproved.dispensing.approverId.reset(); // approved only through Dispensing::recordSale, which checks it
    return database.transactionOnce(
        [unapproved](Connection& c) { return Ops::recordSale(c, unapproved); },
        [unapproved](Connection& c) { return Ops::findRecordedSale(c, unapproved); },
        unapproved.repeatsAttempt);
}
