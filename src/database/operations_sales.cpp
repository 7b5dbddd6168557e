#include "database/operations_sales.h"

#include "database/app_database.h"
#include "database/operations.h"
#include "database/operations_dispensing.h"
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
    return *stored;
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

QFuture<Sale> recordSale(AppDatabase& database, const SaleDraft& draft)
{
    SaleDraft unapproved = draft;
    unapproved.dispensing.approverId.reset(); // approved only through Dispensing::recordSale, which checks it
    return database.transaction([unapproved](Connection& c) { return Ops::recordSale(c, unapproved); });
}
