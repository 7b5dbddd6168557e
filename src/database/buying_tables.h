#pragma once

#include "database/schema.h"

#include <QList>
#include <QString>

// The tables of buying (schema version 5): suppliers, purchase orders and their lines, the
// deliveries received (with the order lines they answer), the suppliers' invoices and the payments
// against them, and the returns to a supplier awaiting their credit notes. Every drug batch names
// its supplier record in drugs.supplier_id (Drug::supplierId, a column of version 5);
// drugs.supplier keeps the supplier's name, as version 1 reads it.
namespace BuyingTables {

const TableInfo& suppliers();
const TableInfo& purchaseOrders();
const TableInfo& purchaseOrderLines();
const TableInfo& deliveries();
const TableInfo& deliveryLines();
const TableInfo& supplierInvoices();
const TableInfo& supplierPayments();
const TableInfo& supplierReturns();
const TableInfo& supplierReturnLines();
// In order of creation.
const QList<const TableInfo*>& all();

// The states of a purchase order, as stored and shown.
namespace OrderStatus {
inline const QString draft = QStringLiteral("Draft");
inline const QString sent = QStringLiteral("Sent");
inline const QString partlyReceived = QStringLiteral("Partly received");
inline const QString received = QStringLiteral("Received");
inline const QString closed = QStringLiteral("Closed");
} // namespace OrderStatus

// The states of a return to the supplier.
namespace ReturnStatus {
inline const QString awaitingCredit = QStringLiteral("Awaiting credit");
inline const QString credited = QStringLiteral("Credited");
} // namespace ReturnStatus

// The statements that give every batch without a supplier record the record of its supplier's
// name (matched without regard to case or surrounding blanks), making the records that are
// missing. The upgrade to version 5 runs them over the version-1 texts; every later write of a
// batch's supplier text runs them again (Ops::linkSuppliers).
const QStringList& linkStatements();

} // namespace BuyingTables
