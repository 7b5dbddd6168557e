#include "database/operations_orders.h"

#include "database/app_database.h"
#include "database/attached_lines.h"
#include "database/buying_tables.h"
#include "database/database_error.h"
#include "database/operations.h"
#include "database/operations_stock.h"
#include "database/period_index.h"
#include "database/stock_rules.h"
#include "util/clock.h"

#include <QSet>
#include <cmath>

using namespace BuyingTables;

namespace {

const QString orderSelect = QStringLiteral(
    "SELECT o.id, o.status, o.notes, u.full_name, o.created_by, o.created_at, o.sent_at, o.closed_at, "
    "s.id, s.name, s.contact_person, s.phone, s.email, s.address, s.tin, s.payment_terms_days, "
    "s.lead_time_days, s.is_active, s.created_at FROM purchase_orders o JOIN suppliers s ON s.id = "
    "o.supplier_id LEFT JOIN users u ON u.id = o.created_by ");

std::optional<QString> optionalText(const Row& row, int k)
{
    return row.isNull(k) ? std::nullopt : std::optional(row.text(k));
}

std::optional<QDateTime> optionalMoment(const Row& row, int k)
{
    return row.isNull(k) ? std::nullopt : std::optional(row.dateTime(k));
}

QList<PurchaseOrder> readOrders(Connection& c, const QString& where, const QVariantList& args)
{
    QList<PurchaseOrder> orders;
    c.forEachRow(
        orderSelect + where + QStringLiteral(" ORDER BY o.id DESC"), args, nullptr, [&](const Row& row) {
            PurchaseOrder o;
            o.id = row.integer(0);
            o.status = row.text(1);
            o.notes = optionalText(row, 2);
            o.createdBy = row.isNull(3) ? QStringLiteral("User #%1").arg(row.integer(4)) : row.text(3);
            o.createdAt = row.dateTime(5);
            o.sentAt = optionalMoment(row, 6);
            o.closedAt = optionalMoment(row, 7);
            o.supplier = {row.integer(8),        row.text(9),           optionalText(row, 10),
                          optionalText(row, 11), optionalText(row, 12), optionalText(row, 13),
                          optionalText(row, 14), row.integer(15),       row.integer(16),
                          row.flag(17),          row.dateTime(18)};
            orders.append(o);
        });
    attachLines(
        c, orders,
        QStringLiteral("SELECT order_id, id, drug_id, drug_name, quantity, pack_size, unit_cost, received "
                       "FROM purchase_order_lines"),
        QStringLiteral("order_id"), [](PurchaseOrder& order, const Row& row) {
            order.lines.append({row.integer(1), row.integer(2), row.text(3), row.integer(4), row.integer(5),
                                row.real(6), row.integer(7)});
        });
    return orders;
}

PurchaseOrder requireOrder(Connection& c, qint64 id)
{
    const std::optional<PurchaseOrder> order = Ops::getPurchaseOrder(c, id);
    if (!order)
        throw DatabaseError(QStringLiteral("This purchase order was deleted meanwhile"));
    return *order;
}

void checkLines(const QList<OrderLine>& lines)
{
    if (lines.isEmpty())
        throw DatabaseError(QStringLiteral("An order needs at least one line"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const OrderLine& line = lines[i];
        const QString at = QStringLiteral("Line %1: ").arg(i + 1);
        if (line.quantity <= 0)
            throw DatabaseError(at + QStringLiteral("the quantity must be more than 0"));
        if (line.packSize <= 0)
            throw DatabaseError(at + QStringLiteral("the pack size must be more than 0"));
        if (!std::isfinite(line.unitCost) || line.unitCost < 0)
            throw DatabaseError(at + QStringLiteral("the cost must be 0 or more"));
    }
}

void insertLines(Connection& c, qint64 orderId, const QList<OrderLine>& lines)
{
    for (const OrderLine& line : lines)
        c.execute(QStringLiteral("INSERT INTO purchase_order_lines (order_id, drug_id, drug_name, quantity, "
                                 "pack_size, unit_cost) VALUES (?, ?, ?, ?, ?, ?)"),
                  {orderId, line.drugId, line.drugName, line.quantity, line.packSize, line.unitCost});
}

QVariant optionalValue(const std::optional<QString>& text)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
}

// The state an order reaches from its lines' deliveries.
QString stateAfterDelivery(const PurchaseOrder& order)
{
    bool all = true, any = false;
    for (const OrderLine& line : order.lines) {
        all = all && line.received >= line.quantity;
        any = any || line.received > 0;
    }
    return all ? OrderStatus::received : (any ? OrderStatus::partlyReceived : order.status);
}

// Sales items of a period through the period index (see operations_reports.cpp).
void forEachItemSold(Connection& c, const QDateTime& from, const QDateTime& to,
                     const std::function<void(const Row&)>& visit)
{
    const qint64 start = toEpochSeconds(from), end = toEpochSeconds(to);
    const IdRanges items = c.periods().itemsOf(c, c.periods().sales(c, start, end));
    for (const IdRange& range : items)
        c.forEachRow(
            QStringLiteral("SELECT si.drug_id, si.drug_name, s.sale_date, si.quantity FROM sale_items si "
                           "JOIN sales s ON s.id = si.sale_id WHERE si.id >= ? AND si.id <= ? AND "
                           "s.sale_date >= ? AND s.sale_date <= ? AND s.is_cancelled = 0 ORDER BY si.id"),
            {range.first, range.last, start, end}, nullptr, visit);
}

} // namespace

double PurchaseOrder::value() const
{
    double total = 0;
    for (const OrderLine& line : lines)
        total += line.value();
    return total;
}

qint64 PurchaseOrder::outstandingUnits() const
{
    qint64 units = 0;
    for (const OrderLine& line : lines)
        units += line.outstanding();
    return units;
}

bool PurchaseOrder::isOpen() const
{
    return status == OrderStatus::draft || status == OrderStatus::sent ||
           status == OrderStatus::partlyReceived;
}

namespace Buying {

QString orderNumber(qint64 id)
{
    return QStringLiteral("PO-%1").arg(id, 5, 10, QLatin1Char('0'));
}

} // namespace Buying

namespace Ops {

QList<qint64> createOrders(Connection& c, const QList<OrderDraft>& drafts, qint64 userId)
{
    if (drafts.isEmpty())
        throw DatabaseError(QStringLiteral("There is nothing to order"));
    QList<qint64> ids;
    for (const OrderDraft& draft : drafts) {
        if (!getSupplier(c, draft.supplierId))
            throw DatabaseError(QStringLiteral("Choose a supplier for every line to order"));
        checkLines(draft.lines);
        const qint64 id =
            c.scalar(QStringLiteral("INSERT INTO purchase_orders (supplier_id, notes, created_by, "
                                    "created_at) VALUES (?, ?, ?, ?) RETURNING id"),
                     {draft.supplierId, optionalValue(draft.notes), userId, Clock::now()})
                .toLongLong();
        insertLines(c, id, draft.lines);
        ids.append(id);
    }
    return ids;
}

void saveOrder(Connection& c, qint64 orderId, const QList<OrderLine>& lines,
               const std::optional<QString>& notes)
{
    const PurchaseOrder order = requireOrder(c, orderId);
    if (order.status != OrderStatus::draft)
        throw DatabaseError(
            QStringLiteral("%1 was sent: only a draft can be changed").arg(Buying::orderNumber(orderId)));
    checkLines(lines);
    c.execute(QStringLiteral("DELETE FROM purchase_order_lines WHERE order_id = ?"), {orderId});
    insertLines(c, orderId, lines);
    c.execute(QStringLiteral("UPDATE purchase_orders SET notes = ? WHERE id = ?"),
              {optionalValue(notes), orderId});
}

void markOrderSent(Connection& c, qint64 orderId, const QDateTime& at)
{
    const PurchaseOrder order = requireOrder(c, orderId);
    if (order.status == OrderStatus::closed)
        throw DatabaseError(QStringLiteral("%1 is closed").arg(Buying::orderNumber(orderId)));
    if (order.status == OrderStatus::draft)
        c.execute(QStringLiteral("UPDATE purchase_orders SET status = ?, sent_at = ? WHERE id = ?"),
                  {OrderStatus::sent, at, orderId});
}

void closeOrder(Connection& c, qint64 orderId, const QDateTime& at)
{
    const PurchaseOrder order = requireOrder(c, orderId);
    if (!order.isOpen())
        throw DatabaseError(
            QStringLiteral("%1 is already %2").arg(Buying::orderNumber(orderId), order.status.toLower()));
    c.execute(QStringLiteral("UPDATE purchase_orders SET status = ?, closed_at = ? WHERE id = ?"),
              {OrderStatus::closed, at, orderId});
}

QList<PurchaseOrder> getPurchaseOrders(Connection& c)
{
    return readOrders(c, {}, {});
}

std::optional<PurchaseOrder> getPurchaseOrder(Connection& c, qint64 id)
{
    const QList<PurchaseOrder> found = readOrders(c, QStringLiteral("WHERE o.id = ?"), {id});
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

QHash<QString, qint64> onOrderByDrug(Connection& c)
{
    QHash<QString, qint64> units;
    c.forEachRow(
        QStringLiteral("SELECT COALESCE(d.name, l.drug_name), l.quantity - l.received FROM "
                       "purchase_order_lines l JOIN purchase_orders o ON o.id = l.order_id LEFT JOIN drugs d "
                       "ON d.id = l.drug_id WHERE o.status IN (?, ?, ?) AND l.quantity > l.received"),
        {OrderStatus::draft, OrderStatus::sent, OrderStatus::partlyReceived}, nullptr,
        [&](const Row& row) { units[row.text(0)] += row.integer(1); });
    return units;
}

std::optional<qint64> checkDeliveryLinks(Connection& c, const DeliveryDraft& delivery)
{
    std::optional<qint64> supplierId = delivery.supplierId;
    if (supplierId && !getSupplier(c, *supplierId))
        throw DatabaseError(QStringLiteral("The delivery's supplier was deleted meanwhile"));
    if (delivery.orderId) {
        const PurchaseOrder order = requireOrder(c, *delivery.orderId);
        if (!order.isOpen())
            throw DatabaseError(QStringLiteral("%1 is %2: nothing more is expected against it")
                                    .arg(Buying::orderNumber(order.id), order.status.toLower()));
        if (supplierId && *supplierId != order.supplier.id)
            throw DatabaseError(QStringLiteral("%1 was ordered from %2, not from the delivery's supplier")
                                    .arg(Buying::orderNumber(order.id), order.supplier.name));
        supplierId = order.supplier.id;
        QSet<qint64> lines;
        for (const OrderLine& line : order.lines)
            lines.insert(line.id);
        for (qsizetype i = 0; i < delivery.lines.size(); ++i) {
            const std::optional<qint64> orderLine = delivery.lines[i].orderLineId;
            if (orderLine && !lines.contains(*orderLine))
                throw DatabaseError(QStringLiteral("Line %1: the order line is not one of %2")
                                        .arg(i + 1)
                                        .arg(Buying::orderNumber(order.id)));
        }
    } else {
        for (qsizetype i = 0; i < delivery.lines.size(); ++i)
            if (delivery.lines[i].orderLineId)
                throw DatabaseError(
                    QStringLiteral("Line %1: choose the order it was delivered against").arg(i + 1));
    }
    if (delivery.invoice && !supplierId)
        throw DatabaseError(QStringLiteral("Choose the supplier of the invoice"));
    return supplierId;
}

qint64 recordDelivery(Connection& c, const DeliveryDraft& delivery, const QList<qint64>& batchIds,
                      const QList<double>& unitCosts, qint64 userId)
{
    const std::optional<qint64> supplierId = checkDeliveryLinks(c, delivery);
    const qint64 id =
        c.scalar(QStringLiteral("INSERT INTO deliveries (reference, supplier_id, order_id, received_by, "
                                "received_at) VALUES (?, ?, ?, ?, ?) RETURNING id"),
                 {delivery.reference.trimmed(), supplierId ? QVariant(*supplierId) : QVariant(),
                  delivery.orderId ? QVariant(*delivery.orderId) : QVariant(), userId, Clock::now()})
            .toLongLong();
    for (qsizetype i = 0; i < delivery.lines.size(); ++i) {
        const DeliveryLine& line = delivery.lines[i];
        c.execute(QStringLiteral(
                      "INSERT INTO delivery_lines (delivery_id, drug_id, order_line_id, quantity, unit_cost) "
                      "VALUES (?, ?, ?, ?, ?)"),
                  {id, batchIds[i], line.orderLineId ? QVariant(*line.orderLineId) : QVariant(),
                   line.quantity, unitCosts[i]});
        if (line.orderLineId)
            c.execute(QStringLiteral("UPDATE purchase_order_lines SET received = received + ? WHERE id = ?"),
                      {line.quantity, *line.orderLineId});
    }
    if (delivery.orderId) {
        const PurchaseOrder order = requireOrder(c, *delivery.orderId);
        const QString state = stateAfterDelivery(order);
        if (state != order.status)
            c.execute(
                QStringLiteral(
                    "UPDATE purchase_orders SET status = ?, closed_at = ?, sent_at = COALESCE(sent_at, ?) "
                    "WHERE id = ?"),
                {state, state == OrderStatus::received ? QVariant(Clock::now()) : QVariant(), Clock::now(),
                 order.id});
    }
    if (delivery.invoice)
        addInvoice(c, *supplierId, id, *delivery.invoice);
    return id;
}

QList<ReorderDrug> reorderDrugs(Connection& c, const QDateTime& from)
{
    QList<ReorderDrug> drugs;
    QHash<QString, qsizetype> byName;
    QHash<qint64, qsizetype> ofBatch;
    // The newest batch last: it decides the supplier, cost, unit and reorder level.
    c.forEachRow(QStringLiteral("SELECT id, name, unit, supplier_id, buying_price, reorder_level, quantity, "
                                "expiry_date, created_at FROM drugs ORDER BY name, id"),
                 {}, nullptr, [&](const Row& row) {
                     const QString name = row.text(1);
                     auto found = byName.constFind(name);
                     if (found == byName.cend()) {
                         found = byName.insert(name, drugs.size());
                         ReorderDrug drug;
                         drug.name = name;
                         drug.firstStocked = row.dateTime(8).date();
                         drugs.append(drug);
                     }
                     ReorderDrug& drug = drugs[*found];
                     ofBatch.insert(row.integer(0), *found);
                     drug.drugId = row.integer(0);
                     drug.unit = row.text(2);
                     if (!row.isNull(3))
                         drug.supplierId = row.integer(3);
                     drug.unitCost = row.real(4);
                     drug.reorderLevel = row.integer(5);
                     const qint64 quantity = row.integer(6);
                     drug.stockNow += quantity;
                     if (quantity > 0)
                         drug.batches.append({quantity, row.dateTime(7).date()});
                     drug.firstStocked = std::min(drug.firstStocked, row.dateTime(8).date());
                 });
    // The pack of the last order line of each drug from each supplier.
    QHash<QPair<QString, qint64>, qint64> packs;
    c.forEachRow(
        QStringLiteral("SELECT COALESCE(d.name, l.drug_name), o.supplier_id, l.pack_size FROM "
                       "purchase_order_lines l JOIN purchase_orders o ON o.id = l.order_id LEFT JOIN drugs d "
                       "ON d.id = l.drug_id ORDER BY l.id"),
        {}, nullptr, [&](const Row& row) {
            packs.insert({row.text(0), row.integer(1)}, row.integer(2));
        });
    const QHash<QString, qint64> onOrder = onOrderByDrug(c);
    for (ReorderDrug& drug : drugs) {
        if (drug.supplierId)
            drug.packSize = std::max<qint64>(1, packs.value({drug.name, *drug.supplierId}, 1));
        drug.onOrder = onOrder.value(drug.name);
    }
    c.forEachRow(
        QStringLiteral("SELECT drug_id, movement_date, new_stock - previous_stock FROM stock_movements WHERE "
                       "movement_date >= ? ORDER BY movement_date, id"),
        {from}, nullptr, [&](const Row& row) {
            const auto drug = ofBatch.constFind(row.integer(0));
            if (drug != ofBatch.cend() && row.integer(2) != 0)
                drugs[*drug].changes.append({row.dateTime(1), row.integer(2)});
        });
    forEachItemSold(c, from, Clock::now(), [&](const Row& row) {
        auto drug = ofBatch.constFind(row.integer(0));
        qsizetype index = drug != ofBatch.cend() ? *drug : byName.value(row.text(1), -1);
        if (index < 0)
            return; // a drug no longer in the catalogue
        QList<ReorderDrug::Sold>& sold = drugs[index].sold;
        const QDate day = row.dateTime(2).date();
        if (!sold.isEmpty() && sold.last().day == day)
            sold.last().units += row.integer(3);
        else
            sold.append({day, row.integer(3)});
    });
    // Items come in id order, which is nearly always day order; the rules want day order.
    for (ReorderDrug& drug : drugs)
        std::stable_sort(
            drug.sold.begin(), drug.sold.end(),
            [](const ReorderDrug::Sold& a, const ReorderDrug::Sold& b) { return a.day < b.day; });
    return drugs;
}

StockHistory stockHistory(Connection& c, const QDateTime& from)
{
    StockHistory history;
    QHash<QString, int> byName;
    c.forEachRow(QStringLiteral("SELECT id, name, quantity, created_at FROM drugs ORDER BY name, id"), {},
                 nullptr, [&](const Row& row) {
                     const QString name = row.text(1);
                     auto found = byName.constFind(name);
                     if (found == byName.cend()) {
                         found = byName.insert(name, int(history.drugs.size()));
                         history.drugs.append({name, 0, row.dateTime(3).date(), 0});
                     }
                     StockHistory::Drug& drug = history.drugs[*found];
                     drug.stockNow += row.integer(2);
                     drug.firstStocked = std::min(drug.firstStocked, row.dateTime(3).date());
                     history.drugOfBatch.insert(row.integer(0), *found);
                 });
    c.forEachRow(QStringLiteral("SELECT drug_id, SUM(new_stock - previous_stock) FROM stock_movements WHERE "
                                "movement_date >= ? GROUP BY drug_id"),
                 {from}, nullptr, [&](const Row& row) {
                     const auto drug = history.drugOfBatch.constFind(row.integer(0));
                     if (drug != history.drugOfBatch.cend())
                         history.drugs[*drug].changeSince += row.integer(1);
                 });
    return history;
}

void forEachStockChange(Connection& c, const StockHistory& history, const QDateTime& from,
                        const QDateTime& to,
                        const std::function<void(int drug, const QDateTime& at, qint64 units)>& visit)
{
    c.forEachRow(
        QStringLiteral("SELECT drug_id, movement_date, new_stock - previous_stock FROM stock_movements WHERE "
                       "movement_date >= ? AND movement_date <= ? ORDER BY movement_date, id"),
        {from, to}, nullptr, [&](const Row& row) {
            const auto drug = history.drugOfBatch.constFind(row.integer(0));
            if (drug != history.drugOfBatch.cend() && row.integer(2) != 0)
                visit(*drug, row.dateTime(1), row.integer(2));
        });
}

QList<SupplierPurchases> purchasesBySupplier(Connection& c, const QDateTime& start, const QDateTime& end)
{
    QList<SupplierPurchases> rows;
    QHash<qint64, qsizetype> at; // by supplier id, 0 for none
    auto rowOf = [&](qint64 supplierId, const QString& name) -> SupplierPurchases& {
        auto found = at.constFind(supplierId);
        if (found == at.cend()) {
            found = at.insert(supplierId, rows.size());
            rows.append({supplierId == 0 ? Buying::noSupplier : name});
        }
        return rows[*found];
    };
    c.forEachRow(
        QStringLiteral(
            "SELECT COALESCE(d.supplier_id, 0), COALESCE(s.name, ''), COUNT(DISTINCT d.id), SUM(l.quantity), "
            "SUM(l.quantity * l.unit_cost) FROM deliveries d JOIN delivery_lines l ON l.delivery_id "
            "= d.id LEFT JOIN suppliers s ON s.id = d.supplier_id WHERE d.received_at >= ? AND "
            "d.received_at <= ? GROUP BY COALESCE(d.supplier_id, 0), COALESCE(s.name, '')"),
        {start, end}, nullptr, [&](const Row& row) {
            SupplierPurchases& r = rowOf(row.integer(0), row.text(1));
            r.deliveries = row.integer(2);
            r.units = row.integer(3);
            r.value = row.real(4);
        });
    c.forEachRow(QStringLiteral(
                     "SELECT i.supplier_id, s.name, SUM(i.amount) FROM supplier_invoices i JOIN suppliers s "
                     "ON s.id = i.supplier_id WHERE i.invoice_date >= ? AND i.invoice_date <= ? GROUP BY "
                     "i.supplier_id, s.name"),
                 {start, end}, nullptr,
                 [&](const Row& row) { rowOf(row.integer(0), row.text(1)).invoiced = row.real(2); });
    c.forEachRow(QStringLiteral(
                     "SELECT r.supplier_id, s.name, SUM(r.value) FROM supplier_returns r JOIN suppliers s ON "
                     "s.id = r.supplier_id WHERE r.created_at >= ? AND r.created_at <= ? GROUP BY "
                     "r.supplier_id, s.name"),
                 {start, end}, nullptr,
                 [&](const Row& row) { rowOf(row.integer(0), row.text(1)).returned = row.real(2); });
    std::stable_sort(rows.begin(), rows.end(), [](const SupplierPurchases& a, const SupplierPurchases& b) {
        return a.value != b.value ? a.value > b.value : a.supplier < b.supplier;
    });
    return rows;
}

QList<ExpiryLoss> expiryLosses(Connection& c, const QDateTime& start, const QDateTime& end)
{
    QList<ExpiryLoss> losses;
    c.forEachRow(QStringLiteral(
                     "SELECT m.movement_date, m.drug_id, d.name, d.batch_number, d.supplier, -m.quantity, "
                     "d.buying_price FROM stock_movements m LEFT JOIN drugs d ON d.id = m.drug_id WHERE "
                     "m.movement_date >= ? AND m.movement_date <= ? AND m.movement_type = ? AND m.reason = ? "
                     "AND m.quantity < 0 ORDER BY m.movement_date, m.id"),
                 {start, end, StockRules::MovementType::adjustment, StockRules::Reason::expired}, nullptr,
                 [&](const Row& row) {
                     const bool gone = row.isNull(2);
                     losses.append(
                         {row.dateTime(0),
                          gone ? QStringLiteral("Deleted drug #%1").arg(row.integer(1)) : row.text(2),
                          gone ? QString() : row.text(3), gone ? QString() : row.text(4), row.integer(5),
                          gone ? 0.0 : row.real(6)});
                 });
    return losses;
}

} // namespace Ops

LiveQuery<PurchaseOrder> watchPurchaseOrders(AppDatabase& database)
{
    return LiveQuery<PurchaseOrder>(database.liveQueries(), QStringLiteral("buying:orders"), {},
                                    {"purchase_orders", "purchase_order_lines", "suppliers", "users"},
                                    [](Connection& c) { return Ops::getPurchaseOrders(c); });
}

LiveQuery<QHash<QString, qint64>> watchOnOrder(AppDatabase& database)
{
    return LiveQuery<QHash<QString, qint64>>(
        database.liveQueries(), QStringLiteral("buying:onOrder"), {},
        {"purchase_orders", "purchase_order_lines", "drugs"},
        [](Connection& c) { return QList<QHash<QString, qint64>>{Ops::onOrderByDrug(c)}; });
}

QFuture<QList<qint64>> createOrders(AppDatabase& database, const QList<OrderDraft>& drafts, qint64 userId)
{
    return database.transaction([=](Connection& c) { return Ops::createOrders(c, drafts, userId); });
}

QFuture<void> saveOrder(AppDatabase& database, qint64 orderId, const QList<OrderLine>& lines,
                        const std::optional<QString>& notes)
{
    return database.transaction([=](Connection& c) { Ops::saveOrder(c, orderId, lines, notes); });
}

QFuture<void> markOrderSent(AppDatabase& database, qint64 orderId)
{
    const QDateTime now = Clock::now();
    return database.transaction([=](Connection& c) { Ops::markOrderSent(c, orderId, now); });
}

QFuture<void> closeOrder(AppDatabase& database, qint64 orderId)
{
    const QDateTime now = Clock::now();
    return database.transaction([=](Connection& c) { Ops::closeOrder(c, orderId, now); });
}

LiveQuery<SupplierPurchases> watchPurchasesBySupplier(AppDatabase& database, const QDateTime& start,
                                                      const QDateTime& end)
{
    return LiveQuery<SupplierPurchases>(
        database.liveQueries(), QStringLiteral("buying:purchases"), {start, end},
        {"deliveries", "delivery_lines", "supplier_invoices", "supplier_returns", "suppliers"},
        [=](Connection& c) { return Ops::purchasesBySupplier(c, start, end); });
}

LiveQuery<ExpiryLoss> watchExpiryLosses(AppDatabase& database, const QDateTime& start, const QDateTime& end)
{
    return LiveQuery<ExpiryLoss>(database.liveQueries(), QStringLiteral("buying:expiryLosses"), {start, end},
                                 {"stock_movements", "drugs"},
                                 [=](Connection& c) { return Ops::expiryLosses(c, start, end); });
}
