#include "database/buying_tables.h"

#include "database/record_fields.h"

#include <QDateTime>

namespace BuyingTables {

namespace {

using RecordFields::column;
using Moment = QDateTime;
using OptionalText = std::optional<QString>;
using OptionalId = std::optional<qint64>;
using OptionalMoment = std::optional<QDateTime>;

ColumnInfo id()
{
    return column<qint64>("id", 0, {.name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT"});
}

QString references(const char* table)
{
    return QStringLiteral("REFERENCES %1 (id)").arg(QLatin1String(table));
}

ColumnInfo reference(const char* name, const char* field, const char* table)
{
    return column<qint64>(field, 0, {.name = name, .constraint = references(table), .required = true});
}

ColumnInfo optionalReference(const char* name, const char* field, const char* table)
{
    return column<OptionalId>(field, {}, {.name = name, .constraint = references(table)});
}

ColumnInfo stamp(const char* name, const char* field)
{
    return column<Moment>(field, {}, {.name = name, .byDefault = ColumnDefault::Now});
}

ColumnInfo status(const QStringList& states, const QString& initial)
{
    return column<QString>(
        "status", initial,
        {.name = "status",
         .constraint =
             QStringLiteral("CHECK (\"status\" IN ('%1'))").arg(states.join(QStringLiteral("', '"))),
         .byDefault = ColumnDefault::Initial});
}

} // namespace

const TableInfo& suppliers()
{
    static const TableInfo t{
        "suppliers",
        {id(),
         column<QString>(
             "name", {},
             {.name = "name", .constraint = "UNIQUE", .required = true, .minLength = 2, .maxLength = 200}),
         column<OptionalText>("contactPerson", {}, {.name = "contact_person"}),
         column<OptionalText>("phone", {}, {.name = "phone"}),
         column<OptionalText>("email", {}, {.name = "email"}),
         column<OptionalText>("address", {}, {.name = "address"}),
         column<OptionalText>("tin", {}, {.name = "tin"}),
         column<qint64>("paymentTermsDays", 30,
                        {.name = "payment_terms_days", .byDefault = ColumnDefault::Initial}),
         column<qint64>("leadTimeDays", 7, {.name = "lead_time_days", .byDefault = ColumnDefault::Initial}),
         column<bool>("isActive", true, {.name = "is_active", .byDefault = ColumnDefault::Initial}),
         stamp("created_at", "createdAt")}};
    return t;
}

const TableInfo& purchaseOrders()
{
    static const TableInfo t{"purchase_orders",
                             {id(), reference("supplier_id", "supplierId", "suppliers"),
                              status({OrderStatus::draft, OrderStatus::sent, OrderStatus::partlyReceived,
                                      OrderStatus::received, OrderStatus::closed},
                                     OrderStatus::draft),
                              column<OptionalText>("notes", {}, {.name = "notes"}),
                              reference("created_by", "createdBy", "users"), stamp("created_at", "createdAt"),
                              column<OptionalMoment>("sentAt", {}, {.name = "sent_at"}),
                              column<OptionalMoment>("closedAt", {}, {.name = "closed_at"})}};
    return t;
}

const TableInfo& purchaseOrderLines()
{
    static const TableInfo t{
        "purchase_order_lines",
        {id(), reference("order_id", "orderId", "purchase_orders"), reference("drug_id", "drugId", "drugs"),
         column<QString>("drugName", {}, {.name = "drug_name", .required = true}),
         column<qint64>("quantity", 0, {.name = "quantity", .required = true}),
         column<qint64>("packSize", 1, {.name = "pack_size", .byDefault = ColumnDefault::Initial}),
         column<double>("unitCost", 0, {.name = "unit_cost", .required = true}),
         column<qint64>("received", 0, {.name = "received", .byDefault = ColumnDefault::Initial})}};
    return t;
}

const TableInfo& deliveries()
{
    static const TableInfo t{"deliveries",
                             {id(), column<QString>("reference", {}, {.name = "reference", .required = true}),
                              optionalReference("supplier_id", "supplierId", "suppliers"),
                              optionalReference("order_id", "orderId", "purchase_orders"),
                              reference("received_by", "receivedBy", "users"),
                              stamp("received_at", "receivedAt")}};
    return t;
}

const TableInfo& deliveryLines()
{
    static const TableInfo t{"delivery_lines",
                             {id(), reference("delivery_id", "deliveryId", "deliveries"),
                              reference("drug_id", "drugId", "drugs"),
                              optionalReference("order_line_id", "orderLineId", "purchase_order_lines"),
                              column<qint64>("quantity", 0, {.name = "quantity", .required = true}),
                              column<double>("unitCost", 0, {.name = "unit_cost", .required = true})}};
    return t;
}

const TableInfo& supplierInvoices()
{
    static const TableInfo t{
        "supplier_invoices",
        {id(), reference("supplier_id", "supplierId", "suppliers"),
         optionalReference("delivery_id", "deliveryId", "deliveries"),
         column<QString>("invoiceNumber", {}, {.name = "invoice_number", .required = true}),
         column<double>("amount", 0, {.name = "amount", .required = true}),
         column<Moment>("invoiceDate", {}, {.name = "invoice_date", .required = true}),
         column<Moment>("dueDate", {}, {.name = "due_date", .required = true}),
         stamp("created_at", "createdAt")}};
    return t;
}

const TableInfo& supplierPayments()
{
    static const TableInfo t{"supplier_payments",
                             {id(), reference("invoice_id", "invoiceId", "supplier_invoices"),
                              column<double>("amount", 0, {.name = "amount", .required = true}),
                              column<Moment>("paidAt", {}, {.name = "paid_at", .required = true}),
                              column<QString>("method", {}, {.name = "method", .required = true}),
                              column<OptionalText>("reference", {}, {.name = "reference"}),
                              reference("user_id", "userId", "users"), stamp("created_at", "createdAt")}};
    return t;
}

const TableInfo& supplierReturns()
{
    static const TableInfo t{
        "supplier_returns",
        {id(), reference("supplier_id", "supplierId", "suppliers"),
         column<QString>("reason", {}, {.name = "reason", .required = true}),
         status({ReturnStatus::awaitingCredit, ReturnStatus::credited}, ReturnStatus::awaitingCredit),
         column<double>("value", 0, {.name = "value", .required = true}),
         reference("created_by", "createdBy", "users"), stamp("created_at", "createdAt"),
         column<OptionalText>("creditNoteNumber", {}, {.name = "credit_note_number"}),
         column<std::optional<double>>("creditAmount", {}, {.name = "credit_amount"}),
         column<OptionalMoment>("creditedAt", {}, {.name = "credited_at"})}};
    return t;
}

const TableInfo& supplierReturnLines()
{
    static const TableInfo t{"supplier_return_lines",
                             {id(), reference("return_id", "returnId", "supplier_returns"),
                              reference("drug_id", "drugId", "drugs"),
                              column<QString>("drugName", {}, {.name = "drug_name", .required = true}),
                              column<QString>("batchNumber", {}, {.name = "batch_number", .required = true}),
                              column<Moment>("expiryDate", {}, {.name = "expiry_date", .required = true}),
                              column<qint64>("quantity", 0, {.name = "quantity", .required = true}),
                              column<double>("unitCost", 0, {.name = "unit_cost", .required = true})}};
    return t;
}

const QList<const TableInfo*>& all()
{
    static const QList<const TableInfo*> tables{
        &suppliers(),        &purchaseOrders(),  &purchaseOrderLines(),
        &deliveries(),       &deliveryLines(),   &supplierInvoices(),
        &supplierPayments(), &supplierReturns(), &supplierReturnLines()};
    return tables;
}

const QStringList& linkStatements()
{
    // A name's first batch (by id) gives the record its spelling; a contact with an "@" is taken
    // for the e-mail address, any other for the phone number.
    static const QStringList statements{
        QStringLiteral(
            "INSERT INTO suppliers (name, email, phone) SELECT TRIM(f.supplier), g.email, g.phone FROM drugs "
            "f "
            "JOIN (SELECT MIN(id) AS first_id, MIN(CASE WHEN supplier_contact LIKE '%@%' THEN "
            "TRIM(supplier_contact) END) AS email, MIN(CASE WHEN supplier_contact NOT LIKE '%@%' AND "
            "TRIM(supplier_contact) <> '' THEN TRIM(supplier_contact) END) AS phone FROM drugs WHERE "
            "supplier_id IS NULL AND TRIM(supplier) <> '' GROUP BY LOWER(TRIM(supplier))) g ON f.id = "
            "g.first_id WHERE NOT EXISTS (SELECT 1 FROM suppliers s WHERE LOWER(s.name) = "
            "LOWER(TRIM(f.supplier))) ORDER BY f.id"),
        QStringLiteral(
            "UPDATE drugs SET supplier_id = (SELECT MIN(s.id) FROM suppliers s WHERE LOWER(s.name) = "
            "LOWER(TRIM(drugs.supplier))) WHERE supplier_id IS NULL"),
    };
    return statements;
}

} // namespace BuyingTables
