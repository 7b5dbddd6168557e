#include "database/stock_queries.h"

#include "database/app_database.h"
#include "database/stock_rules.h"

namespace {

// The columns after m.* in the movement reads below.
enum Extra { UserName = 9, DrugName, BatchNumber, BuyingPrice };

const QString movementColumns =
    QStringLiteral("SELECT m.*, u.full_name, d.name, d.batch_number, d.buying_price FROM stock_movements m "
                   "LEFT JOIN drugs d ON d.id = m.drug_id LEFT JOIN users u ON u.id = m.user_id ");

MovementLine lineFromRow(const Row& row)
{
    MovementLine line;
    line.movement = StockMovement::fromRow(row);
    const QVariant user = row.value(UserName);
    line.userName = user.isNull() ? QStringLiteral("User #%1").arg(line.movement.userId) : user.toString();
    line.drugName = row.value(DrugName).toString();
    line.batchNumber = row.value(BatchNumber).toString();
    line.buyingPrice = row.value(BuyingPrice).toDouble();
    return line;
}

// The period and filter conditions, with their arguments appended in order.
QString periodWhere(const QDateTime& start, const QDateTime& end, const MovementFilter& filter,
                    QVariantList& args)
{
    QString where = QStringLiteral("WHERE m.movement_date >= ? AND m.movement_date <= ?");
    args << toEpochSeconds(start) << toEpochSeconds(end);
    if (filter.type) {
        where += QStringLiteral(" AND m.movement_type = ?");
        args << *filter.type;
    }
    if (filter.categoryId) {
        where += QStringLiteral(" AND d.category_id = ?");
        args << *filter.categoryId;
    }
    if (filter.userId) {
        where += QStringLiteral(" AND m.user_id = ?");
        args << *filter.userId;
    }
    return where;
}

QVariantList filterKey(const QDateTime& start, const QDateTime& end, const MovementFilter& filter)
{
    return {toEpochSeconds(start), toEpochSeconds(end), filter.type.value_or(QStringLiteral("*")),
            filter.categoryId.value_or(0), filter.userId.value_or(0)};
}

} // namespace

QList<int> stockCardGaps(const StockCard& card)
{
    QList<int> gaps;
    for (int i = 1; i < card.lines.size(); ++i) {
        if (card.lines[i].movement.previousStock != card.lines[i - 1].movement.newStock)
            gaps.append(i);
    }
    return gaps;
}

StockAgreement stockAgreement(const StockCard& card)
{
    StockAgreement agreement;
    agreement.quantity = card.drug ? card.drug->quantity : 0;
    if (card.lines.isEmpty()) {
        agreement.difference = agreement.quantity;
        agreement.kind =
            agreement.quantity == 0 ? StockAgreement::Kind::Agrees : StockAgreement::Kind::NoMovements;
        return agreement;
    }
    const StockMovement& last = card.lines.last().movement;
    agreement.difference = agreement.quantity - last.newStock;
    if (agreement.difference != 0) {
        agreement.kind = StockAgreement::Kind::Differs;
        agreement.since = last.movementDate;
    }
    return agreement;
}

namespace Ops {

StockCard stockCard(Connection& c, qint64 drugId)
{
    StockCard card;
    card.drug = getDrugById(c, drugId);
    if (card.drug) {
        const QVariant category = c.scalar(QStringLiteral("SELECT name FROM drug_categories WHERE id = ?"),
                                           {card.drug->categoryId});
        if (!category.isNull())
            card.category = category.toString();
    }
    c.forEachRow(movementColumns + QStringLiteral("WHERE m.drug_id = ? ORDER BY m.movement_date, m.id"),
                 {drugId}, &StockMovement::table(),
                 [&](const Row& row) { card.lines.append(lineFromRow(row)); });
    return card;
}

MovementsReport movementsReport(Connection& c, const QDateTime& start, const QDateTime& end,
                                const MovementFilter& filter, int latestLimit)
{
    MovementsReport report;
    QVariantList args;
    const QString where = periodWhere(start, end, filter, args);
    c.forEachRow(QStringLiteral("SELECT m.movement_type, COUNT(*), SUM(m.quantity), "
                                "SUM(m.quantity * COALESCE(d.buying_price, 0)) FROM stock_movements m "
                                "LEFT JOIN drugs d ON d.id = m.drug_id ") +
                     where + QStringLiteral(" GROUP BY m.movement_type"),
                 args, nullptr, [&](const Row& row) {
                     const QString type = row.text(0);
                     const qint64 units = row.integer(2);
                     const double value = row.real(3);
                     report.totals.movements += row.integer(1);
                     if (type == StockRules::MovementType::in) {
                         report.totals.unitsIn += units;
                         report.totals.valueIn += value;
                     } else if (type == StockRules::MovementType::out) {
                         report.totals.unitsOut += units;
                         report.totals.valueOut += value;
                     } else if (type == StockRules::MovementType::adjustment) {
                         report.totals.unitsAdjusted += units;
                         report.totals.valueAdjusted += value;
                     }
                 });
    if (latestLimit > 0 && report.totals.movements > 0) {
        args << latestLimit;
        c.forEachRow(
            movementColumns + where + QStringLiteral(" ORDER BY m.movement_date DESC, m.id DESC LIMIT ?"),
            args, &StockMovement::table(), [&](const Row& row) { report.latest.append(lineFromRow(row)); });
    }
    return report;
}

QList<MovementLine> movementsBetween(Connection& c, const QDateTime& start, const QDateTime& end,
                                     const MovementFilter& filter)
{
    QList<MovementLine> lines;
    QVariantList args;
    const QString where = periodWhere(start, end, filter, args);
    c.forEachRow(movementColumns + where + QStringLiteral(" ORDER BY m.movement_date, m.id"), args,
                 &StockMovement::table(), [&](const Row& row) { lines.append(lineFromRow(row)); });
    return lines;
}

} // namespace Ops

LiveQuery<StockCard> StockQueries::watchStockCard(qint64 drugId) const
{
    return LiveQuery<StockCard>(
        m_database.liveQueries(), QStringLiteral("stock:card"), {drugId},
        {"stock_movements", "drugs", "drug_categories", "users"},
        [drugId](Connection& c) { return QList<StockCard>{Ops::stockCard(c, drugId)}; });
}

LiveQuery<MovementsReport> StockQueries::watchMovementsReport(const QDateTime& start, const QDateTime& end,
                                                              const MovementFilter& filter,
                                                              int latestLimit) const
{
    QVariantList key = filterKey(start, end, filter);
    key << latestLimit;
    return LiveQuery<MovementsReport>(m_database.liveQueries(), QStringLiteral("stock:movementsReport"), key,
                                      {"stock_movements", "drugs", "users"}, [=](Connection& c) {
                                          return QList<MovementsReport>{
                                              Ops::movementsReport(c, start, end, filter, latestLimit)};
                                      });
}

LiveQuery<StockCount> StockQueries::watchStockTakeCounts() const
{
    return LiveQuery<StockCount>(m_database.liveQueries(), QStringLiteral("stock:takeCounts"), {},
                                 {"settings"}, [](Connection& c) { return Ops::getStockTakeCounts(c); });
}

QFuture<StockCard> StockQueries::getStockCard(qint64 drugId) const
{
    return m_database.run([drugId](Connection& c) { return Ops::stockCard(c, drugId); });
}

QFuture<QList<MovementLine>> StockQueries::getMovementsBetween(const QDateTime& start, const QDateTime& end,
                                                               const MovementFilter& filter) const
{
    return m_database.run([=](Connection& c) { return Ops::movementsBetween(c, start, end, filter); });
}

QFuture<QList<VarianceLine>> StockQueries::getStockTakeVariance() const
{
    return m_database.run([](Connection& c) { return Ops::stockTakeVariance(c); });
}
