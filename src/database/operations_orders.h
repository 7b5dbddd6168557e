#pragma once

#include "database/connection.h"
#include "database/live_query.h"
#include "database/operations_suppliers.h"

#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <algorithm>
#include <optional>

class AppDatabase;
struct DeliveryDraft;

// Purchase orders from draft to received, what they still bring, the facts the reorder rules
// weigh, and the reads of the buying reports. A drug is ordered by name: an order line names one
// of its batches (the newest) and keeps the name it had when ordered.

struct OrderLine {
    qint64 id = 0; // 0: not stored yet
    qint64 drugId = 0;
    QString drugName;
    qint64 quantity = 0; // units ordered
    qint64 packSize = 1; // units per pack the supplier sells
    double unitCost = 0; // expected buying price per unit
    qint64 received = 0; // units delivered against the line so far

    qint64 outstanding() const { return std::max<qint64>(0, quantity - received); }
    qint64 packs() const { return packSize > 0 ? (quantity + packSize - 1) / packSize : quantity; }
    double value() const { return double(quantity) * unitCost; }
    bool operator==(const OrderLine&) const = default;
};

struct PurchaseOrder {
    qint64 id = 0;
    Supplier supplier;
    QString status; // BuyingTables::OrderStatus
    std::optional<QString> notes;
    QString createdBy; // the user's full name
    QDateTime createdAt;
    std::optional<QDateTime> sentAt;
    std::optional<QDateTime> closedAt;
    QList<OrderLine> lines;

    double value() const;
    qint64 outstandingUnits() const;
    // Still expecting goods (a draft, sent, or partly received).
    bool isOpen() const;
    bool operator==(const PurchaseOrder&) const = default;
};

struct OrderDraft {
    qint64 supplierId = 0;
    QList<OrderLine> lines;
    std::optional<QString> notes;
};

// One drug (all its batches by name) as the reorder rules weigh it.
struct ReorderDrug {
    struct Batch {
        qint64 quantity = 0;
        QDate expiry;
        bool operator==(const Batch&) const = default;
    };
    struct Change {
        QDateTime at;
        qint64 units = 0; // signed
        bool operator==(const Change&) const = default;
    };
    struct Sold {
        QDate day;
        qint64 units = 0;
        bool operator==(const Sold&) const = default;
    };

    QString name;
    QString unit;
    qint64 drugId = 0;                // the newest batch
    std::optional<qint64> supplierId; // of the newest batch that has one
    double unitCost = 0;              // the newest batch's buying price
    qint64 packSize = 1;              // of the last order of the drug from that supplier
    qint64 reorderLevel = 0;          // the newest batch's
    qint64 onOrder = 0;
    QList<Batch> batches; // those holding stock
    qint64 stockNow = 0;
    QDate firstStocked;    // the day its first batch was entered
    QList<Change> changes; // every stock change since the start asked for, in time order
    QList<Sold> sold;      // units sold per day since then (voided sales left out), in day order

    bool operator==(const ReorderDrug&) const = default;
};

// Every drug by name with its stock now and the changes of a stretch, read in one pass: the
// stock-out reads walk the changes without holding them.
struct StockHistory {
    struct Drug {
        QString name;
        qint64 stockNow = 0;
        QDate firstStocked;
        qint64 changeSince = 0; // the signed sum of every change at or after the stretch's start
    };
    QList<Drug> drugs; // by name
    QHash<qint64, int> drugOfBatch;
};

struct SupplierPurchases {
    QString supplier; // "No supplier" for deliveries without one
    qint64 deliveries = 0;
    qint64 units = 0;
    double value = 0;    // delivered lines at their cost
    double invoiced = 0; // invoices dated in the period
    double returned = 0; // returns made in the period, at cost

    bool operator==(const SupplierPurchases&) const = default;
};

struct ExpiryLoss {
    QDateTime writtenOff;
    QString drugName; // "Deleted drug #<id>" when the batch is gone
    QString batchNumber;
    QString supplier;
    qint64 units = 0;
    double unitCost = 0;

    double value() const { return double(units) * unitCost; }
    bool operator==(const ExpiryLoss&) const = default;
};

namespace Buying {
// "PO-00012": an order's number, from its id.
QString orderNumber(qint64 id);
inline const QString noSupplier = QStringLiteral("No supplier");
} // namespace Buying

namespace Ops {

// One draft order per draft, in order; gives their ids. Refuses an order without lines, a line
// without units or with a negative cost, and an unknown supplier.
QList<qint64> createOrders(Connection& c, const QList<OrderDraft>& drafts, qint64 userId);
// Replaces a draft's lines and notes. Refuses an order that is no longer a draft.
void saveOrder(Connection& c, qint64 orderId, const QList<OrderLine>& lines,
               const std::optional<QString>& notes);
// A draft becomes sent (at `at`); an order already sent stays as it is.
void markOrderSent(Connection& c, qint64 orderId, const QDateTime& at);
// Nothing more is expected: what is outstanding is no longer on order.
void closeOrder(Connection& c, qint64 orderId, const QDateTime& at);
QList<PurchaseOrder> getPurchaseOrders(Connection& c);
std::optional<PurchaseOrder> getPurchaseOrder(Connection& c, qint64 id);
// Units outstanding on open orders (drafts included), by drug name.
QHash<QString, qint64> onOrderByDrug(Connection& c);

// Checks what a delivery names beyond its lines (the supplier, the order and each line's order
// line, the invoice) before any stock moves; gives the delivery's supplier.
std::optional<qint64> checkDeliveryLinks(Connection& c, const DeliveryDraft& delivery);
// Keeps the received delivery: its row and lines, the order lines' received units and the
// order's state, and its invoice. `batchIds` and `unitCosts` are per line.
qint64 recordDelivery(Connection& c, const DeliveryDraft& delivery, const QList<qint64>& batchIds,
                      const QList<double>& unitCosts, qint64 userId);

// The drugs with their stock, batches, orders and the stock changes and sales since `from`.
QList<ReorderDrug> reorderDrugs(Connection& c, const QDateTime& from);
StockHistory stockHistory(Connection& c, const QDateTime& from);
// Every stock change of a known drug with from <= date <= to, in time order.
void forEachStockChange(Connection& c, const StockHistory& history, const QDateTime& from,
                        const QDateTime& to,
                        const std::function<void(int drug, const QDateTime& at, qint64 units)>& visit);

// Deliveries received, invoices dated and returns made with start <= date <= end, by supplier
// (largest value first).
QList<SupplierPurchases> purchasesBySupplier(Connection& c, const QDateTime& start, const QDateTime& end);
// Batches written off as expired with start <= date <= end, in date order, at the batch's cost.
QList<ExpiryLoss> expiryLosses(Connection& c, const QDateTime& start, const QDateTime& end);

} // namespace Ops

LiveQuery<PurchaseOrder> watchPurchaseOrders(AppDatabase& database);
// The units on order per drug name, as one row.
LiveQuery<QHash<QString, qint64>> watchOnOrder(AppDatabase& database);
QFuture<QList<qint64>> createOrders(AppDatabase& database, const QList<OrderDraft>& drafts, qint64 userId);
QFuture<void> saveOrder(AppDatabase& database, qint64 orderId, const QList<OrderLine>& lines,
                        const std::optional<QString>& notes);
QFuture<void> markOrderSent(AppDatabase& database, qint64 orderId);
QFuture<void> closeOrder(AppDatabase& database, qint64 orderId);
LiveQuery<SupplierPurchases> watchPurchasesBySupplier(AppDatabase& database, const QDateTime& start,
                                                      const QDateTime& end);
LiveQuery<ExpiryLoss> watchExpiryLosses(AppDatabase& database, const QDateTime& start, const QDateTime& end);
