#include "database/operations_history.h"

#include "database/operations_corrections.h"
#include "database/period_index.h"
#include "database/sales_activity.h"

namespace {

// The WHERE clause of the filter over `sales s` inside one stretch of ids (first the stretch's two
// parameters), with its arguments.
QPair<QString, QVariantList> whereOf(const SaleHistoryFilter& filter, const IdRange& ids)
{
    QString where = QStringLiteral("s.id >= ? AND s.id <= ? AND s.sale_date >= ? AND s.sale_date <= ?");
    QVariantList args{ids.first, ids.last, toEpochSeconds(filter.start), toEpochSeconds(filter.end)};
    if (!filter.search.isEmpty()) {
        // The text is matched as typed: LIKE's own characters in it are escaped.
        QString needle = filter.search.toLower();
        needle.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        const QString pattern = QLatin1Char('%') + needle + QLatin1Char('%');
        where += QStringLiteral(" AND (LOWER(s.receipt_number) LIKE ? ESCAPE '\\'"
                                " OR LOWER(s.customer_name) LIKE ? ESCAPE '\\'"
                                " OR LOWER(s.customer_phone) LIKE ? ESCAPE '\\')");
        args << pattern << pattern << pattern;
    }
    return {where, args};
}

// The ids that the period index gives for the filter's period.
IdRanges periodOf(Connection& c, const SaleHistoryFilter& filter)
{
    return c.periods().sales(c, toEpochSeconds(filter.start), toEpochSeconds(filter.end));
}

// `byId`: the page is sorted by date inside one stretch where the dates follow the ids, so the
// ids give the same order without sorting the period.
QString orderOf(const SaleHistorySort& sort, bool byId)
{
    const QString direction = sort.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    if (byId && sort.column == SaleHistoryColumn::Date)
        return QStringLiteral("s.id") + direction;
    QString key;
    switch (sort.column) {
    case SaleHistoryColumn::Receipt:
        key = QStringLiteral("s.receipt_number");
        break;
    case SaleHistoryColumn::Date:
        key = QStringLiteral("s.sale_date");
        break;
    case SaleHistoryColumn::Customer:
        key = QStringLiteral("COALESCE(s.customer_name, '')");
        break;
    case SaleHistoryColumn::Cashier:
        key = QStringLiteral("COALESCE(u.full_name, '')");
        break;
    case SaleHistoryColumn::Payment:
        key = QStringLiteral("s.payment_method");
        break;
    case SaleHistoryColumn::Amount:
        key = QStringLiteral("s.final_amount");
        break;
    case SaleHistoryColumn::Status:
        key = QStringLiteral("s.is_cancelled");
        break;
    }
    // Appended piece by piece: a one-expression builder from an empty key trips GCC's bounds check.
    QString order = key;
    order.append(direction);
    order.append(QStringLiteral(", s.id"));
    order.append(direction);
    return order;
}

// The left join keeps sales whose cashier has no user row; their name is then NULL and reads as an
// empty string.
const QString salesWithCashier = QStringLiteral(
    "SELECT s.*, u.full_name AS cashier_name FROM sales s LEFT JOIN users u ON u.id = s.cashier_id WHERE ");
// Counted from zero, so sales fills 0 to 10. A column added to sales moves the name, and this
// number must follow, here and in the page query, which selects in the same order.
constexpr int cashierNameColumn = 11; // after the eleven columns of sales

} // namespace

namespace Ops {

QList<SaleHistoryRow> saleHistoryPage(Connection& c, const SaleHistoryFilter& filter,
                                      const SaleHistorySort& sort, qint64 offset, int limit)
{
    const IdRanges ranges = periodOf(c, filter);
    if (ranges.isEmpty())
        return {};
    // One stretch from the first to the last candidate id: exactly the period where the dates
    // follow the ids (its WHERE on the dates keeps out what lies between stretches otherwise).
    const IdRange span{ranges.front().first, ranges.back().last,
                       ranges.size() == 1 && ranges.front().ordered};
    const auto [where, args] = whereOf(filter, span);
    // The page's ids are found first and only its rows are read whole: sorting a whole period of
    // full rows to keep a hundred of them costs several times more over years of sales.
    const QString order = orderOf(sort, span.ordered);
    const QString cashierJoin = sort.column == SaleHistoryColumn::Cashier
                                    ? QStringLiteral(" LEFT JOIN users u ON u.id = s.cashier_id")
                                    : QString();
    const QString page = QStringLiteral("SELECT s.id FROM sales s") + cashierJoin +
                         QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY ") + order +
                         QStringLiteral(" LIMIT ? OFFSET ?");
    QList<SaleHistoryRow> rows;
    c.forEachRow(
        QStringLiteral("SELECT s.*, u.full_name AS cashier_name FROM (") + page +
            QStringLiteral(") p JOIN sales s ON s.id = p.id LEFT JOIN users u ON u.id = s.cashier_id"
                           " ORDER BY ") +
            order,
        args + QVariantList{limit, offset}, &Sale::table(),
        [&](const Row& row) {
            rows.append({Sale::fromRow(row), row.value(cashierNameColumn).toString()});
        },
        Fetch::Planned);
    return rows;
}

SaleHistoryTotals saleHistoryTotals(Connection& c, const SaleHistoryFilter& filter)
{
    SaleHistoryTotals totals;
    for (const IdRange& range : periodOf(c, filter)) {
        const auto [where, args] = whereOf(filter, range);
        c.forEachRow(
            QStringLiteral("SELECT COUNT(*),"
                           " COALESCE(SUM(CASE WHEN s.is_cancelled = 0 THEN s.final_amount ELSE 0 END), 0),"
                           " COALESCE(SUM(CASE WHEN s.is_cancelled = 1 THEN 1 ELSE 0 END), 0),"
                           " COALESCE(SUM(CASE WHEN s.is_cancelled = 1 THEN s.final_amount ELSE 0 END), 0)"
                           " FROM sales s WHERE ") +
                where,
            args, nullptr,
            [&](const Row& row) {
                totals.count += row.integer(0);
                totals.amount += row.real(1);
                totals.voidedCount += row.integer(2);
                totals.voidedAmount += row.real(3);
            },
            Fetch::Planned);
    }
    return totals;
}

std::optional<SaleDetails> saleDetails(Connection& c, qint64 saleId)
{
    std::optional<SaleDetails> details;
    c.forEachRow(
        salesWithCashier + QStringLiteral("s.id = ?"), {saleId}, &Sale::table(), [&](const Row& row) {
            details =
                SaleDetails{Sale::fromRow(row), row.value(cashierNameColumn).toString(), {}, {}, {}, {}};
        });
    if (!details)
        return std::nullopt;
    details->items = getSaleItems(c, saleId);

    const QString correctionsOf =
        QStringLiteral("SELECT a.action, a.details, a.timestamp, u.full_name FROM activity_logs a"
                       " LEFT JOIN users u ON u.id = a.user_id"
                       " WHERE a.module = ? AND (a.action = ? OR a.action = ?) AND a.details LIKE ? ORDER BY "
                       "a.id DESC LIMIT 1");
    const QVariantList actions{SalesActivity::module, SalesActivity::voidSale, SalesActivity::returnSale};
    if (details->sale.isCancelled) {
        c.forEachRow(correctionsOf, actions + QVariantList{SalesActivity::detailsPatternForSale(saleId)},
                     nullptr, [&](const Row& row) {
                         const QString action = row.value(0).toString();
                         const auto parsed = SalesActivity::parseCorrection(action, row.value(1).toString());
                         if (!parsed)
                             return;
                         details->voided = SaleVoidNote{action,
                                                        parsed->reason,
                                                        fromEpochSeconds(row.value(2).toLongLong()),
                                                        row.value(3).toString(),
                                                        parsed->keptSaleId,
                                                        parsed->keptReceiptNumber};
                     });
    }
    c.forEachRow(correctionsOf, actions + QVariantList{SalesActivity::detailsPatternForKeptSale(saleId)},
                 nullptr, [&](const Row& row) {
                     const auto parsed =
                         SalesActivity::parseCorrection(row.value(0).toString(), row.value(1).toString());
                     if (parsed && parsed->keptSaleId == saleId) {
                         details->replacesSaleId = parsed->saleId;
                         details->replacesReceiptNumber = parsed->receiptNumber;
                     }
                 });
    return details;
}

} // namespace Ops
