#include "database/stock_queries.h"

#include "database/app_database.h"
#include "database/period_index.h"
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
    // The id comes from the movement itself, so a line whose account is gone still tells users
    // apart, as in "User #7".
    line.userName = user.isNull() ? QStringLiteral("User #%1").arg(line.movement.userId) : user.toString();
    // NULL turns into an empty string here and into 0 for the price, which is what drugExists
    // relies on.
    line.drugName = row.value(DrugName).toString();
    line.batchNumber = row.value(BatchNumber).toString();
    line.buyingPrice = row.value(BuyingPrice).toDouble();
    return line;
}

// The period and filter conditions after the id range (two parameters that each read puts first),
// with their arguments appended in order.
QString periodWhere(const QDateTime& start, const QDateTime& end, const MovementFilter& filter,
                    QVariantList& args)
{
    QString where = QStringLiteral("WHERE m.id >= ? AND m.id <= ? AND m.movement_date >= ? AND "
                                   "m.movement_date <= ?");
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

// The WHERE for one range. Outside an ordered stretch the ids say nothing of the dates: there the
// range is written `+m.id`, which keeps it from choosing how the rows are found, so that the index
// on the dates does.
QString whereIn(const QString& where, const IdRange& range)
{
    if (range.ordered)
        return where;
    return QString(where).replace(QStringLiteral("WHERE m.id >= ? AND m.id <= ?"),
                                  QStringLiteral("WHERE +m.id >= ? AND +m.id <= ?"));
}

// The range's ids, then the arguments. In the one stretch of a period whose dates follow the ids,
// every movement belongs to the period: its dates are given as open bounds, so that a server plans
// the read by the ids alone (see itemArgs in operations_reports.cpp).
QVariantList withRange(const IdRange& range, QVariantList args, const IdRanges& ranges)
{
    if (ranges.size() == 1 && range.ordered) {
        args[0] = std::numeric_limits<qint64>::min();
        args[1] = std::numeric_limits<qint64>::max();
    }
    return QVariantList{range.first, range.last} + args;
}

IdRanges periodMovements(Connection& c, const QDateTime& start, const QDateTime& end)
{
    return c.periods().movements(c, toEpochSeconds(start), toEpochSeconds(end));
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
    // The period's movements only, found by the period index: one pass summing them by type (no
    // grouping, which would sort them), and the newest by walking the ids backwards where the dates
    // follow the ids.
    MovementsReport report;
    QVariantList args;
    const QString where = periodWhere(start, end, filter, args);
    const IdRanges ranges = periodMovements(c, start, end);
    MovementTotals& totals = report.totals;
    if (c.isServer()) {
        // Summed by the server, range by range: only the totals travel.
        const QVariantList types{StockRules::MovementType::in, StockRules::MovementType::out,
                                 StockRules::MovementType::adjustment};
        QString sums = QStringLiteral("SELECT COUNT(*)");
        for (const QString& figure :
             {QStringLiteral("m.quantity"), QStringLiteral("m.quantity * COALESCE(d.buying_price, 0)")})
            for (int i = 0; i < 3; ++i)
                sums += QStringLiteral(", COALESCE(SUM(CASE WHEN m.movement_type = ? THEN %1 ELSE 0 END), 0)")
                            .arg(figure);
        sums += QStringLiteral(" FROM stock_movements m LEFT JOIN drugs d ON d.id = m.drug_id ");
        for (const IdRange& range : ranges) {
            c.forEachRow(
                sums + whereIn(where, range), types + types + withRange(range, args, ranges), nullptr,
                [&](const Row& row) {
                    totals.movements += row.integer(0);
                    totals.unitsIn += row.integer(1);
                    totals.unitsOut += row.integer(2);
                    totals.unitsAdjusted += row.integer(3);
                    totals.valueIn += row.real(4);
                    totals.valueOut += row.real(5);
                    totals.valueAdjusted += row.real(6);
                },
                Fetch::Planned);
        }
    } else {
        // One pass in id order, each movement valued from the kept prices; the drugs are joined
        // only to filter by their category.
        const QHash<qint64, double>& buyingPrice = c.periods().buyingPrices(c);
        const QByteArray in = StockRules::MovementType::in.toUtf8();
        const QByteArray out = StockRules::MovementType::out.toUtf8();
        const QByteArray adjustment = StockRules::MovementType::adjustment.toUtf8();
        const QString from =
            filter.categoryId
                ? QStringLiteral("FROM stock_movements m LEFT JOIN drugs d ON d.id = m.drug_id ")
                : QStringLiteral("FROM stock_movements m ");
        for (const IdRange& range : ranges) {
            c.forEachRow(QStringLiteral("SELECT m.movement_type, m.quantity, m.drug_id ") + from +
                             whereIn(where, range) + QStringLiteral(" ORDER BY m.id"),
                         withRange(range, args, ranges), nullptr, [&](const Row& row) {
                             ++totals.movements;
                             const QByteArrayView type = row.utf8(0);
                             const qint64 units = row.integer(1);
                             const double value = double(units) * buyingPrice.value(row.integer(2), 0.0);
                             if (type == in) {
                                 totals.unitsIn += units;
                                 totals.valueIn += value;
                             } else if (type == out) {
                                 totals.unitsOut += units;
                                 totals.valueOut += value;
                             } else if (type == adjustment) {
                                 totals.unitsAdjusted += units;
                                 totals.valueAdjusted += value;
                             }
                         });
        }
    }
    if (latestLimit > 0 && report.totals.movements > 0) {
        for (const IdRange& range : ranges) {
            c.forEachRow(
                movementColumns + whereIn(where, range) +
                    (range.ordered ? QStringLiteral(" ORDER BY m.id DESC LIMIT ?")
                                   : QStringLiteral(" ORDER BY m.movement_date DESC, m.id DESC LIMIT ?")),
                withRange(range, args, ranges) + QVariantList{latestLimit}, &StockMovement::table(),
                [&](const Row& row) { report.latest.append(lineFromRow(row)); }, Fetch::Planned);
        }
        std::sort(report.latest.begin(), report.latest.end(),
                  [](const MovementLine& a, const MovementLine& b) {
                      return a.movement.movementDate != b.movement.movementDate
                                 ? a.movement.movementDate > b.movement.movementDate
                                 : a.movement.id > b.movement.id;
                  });
        report.latest.resize(qMin(report.latest.size(), qsizetype(latestLimit)));
    }
    return report;
}

QList<MovementLine> movementsBetween(Connection& c, const QDateTime& start, const QDateTime& end,
                                     const MovementFilter& filter)
{
    QList<MovementLine> lines;
    QVariantList args;
    const QString where = periodWhere(start, end, filter, args);
    const IdRanges ranges = periodMovements(c, start, end);
    for (const IdRange& range : ranges) {
        c.forEachRow(
            movementColumns + whereIn(where, range) +
                (range.ordered ? QStringLiteral(" ORDER BY m.id")
                               : QStringLiteral(" ORDER BY m.movement_date, m.id")),
            withRange(range, args, ranges), &StockMovement::table(),
            [&](const Row& row) { lines.append(lineFromRow(row)); }, Fetch::InSlices);
    }
    if (ranges.size() > 1) {
        std::stable_sort(lines.begin(), lines.end(), [](const MovementLine& a, const MovementLine& b) {
            return a.movement.movementDate != b.movement.movementDate
                       ? a.movement.movementDate < b.movement.movementDate
                       : a.movement.id < b.movement.id;
        });
    }
    return lines;
}

} // namespace Ops

LiveQuery<StockCard> StockQueries::watchStockCard(qint64 drugId) const
{
    // The tables named include the joined ones, so a renamed user or category also refreshes the
    // card. The single card is wrapped in a list because the query delivers lists.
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
    // The dates and the filter are captured by copy, since the caller's objects may be gone when
    // the work runs.
    return m_database.run([=](Connection& c) { return Ops::movementsBetween(c, start, end, filter); });
}

QFuture<QList<VarianceLine>> StockQueries::getStockTakeVariance() const
{
    return m_database.run([](Connection& c) { return Ops::stockTakeVariance(c); });
}
