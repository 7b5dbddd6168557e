#include "database/operations_sales.h"

#include "database/app_database.h"
#include "database/operations.h"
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
    // The number comes from the clock at the till: another till, or a return in the same
    // millisecond, may hold it already. The taken number is skipped rather than the sale failed.
    SalesCompanion row = draft.sale;
    std::optional<Sale> stored;
    while (!stored) {
        const auto [sqlText, args] = insertStatement(SalesCompanion::table(), row.values(), row.toString());
        c.forEachRow(sqlText + QStringLiteral(" ON CONFLICT (receipt_number) DO NOTHING RETURNING *"), args,
                     &Sale::table(), [&](const Row& found) { stored = Sale::fromRow(found); });
        if (!stored)
            row.receiptNumber = receiptNumberAfter(row.receiptNumber.value_or(QString()));
    }
    completeSale(c, stored->id, draft.items, stored->cashierId);
    if (draft.fiscalise)
        queueFiscalReceipt(c, *stored); // sent by the fiscal queue: the sale never waits for the service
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
    return database.transaction([draft](Connection& c) { return Ops::recordSale(c, draft); });
}
