#include "database/buying_tables.h"

namespace BuyingTables {

namespace {

const QString nowDefault = QStringLiteral("(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))");

ColumnInfo id()
{
    return {"id", "id", "INTEGER", false, {}, "PRIMARY KEY AUTOINCREMENT", false, {}, {}};
}

ColumnInfo column(const char* name, const char* field, const char* type, bool nullable = false,
                  const QString& defaultSql = {}, const QString& constraint = {})
{
    return {name, field, type, nullable, defaultSql, constraint, !nullable && defaultSql.isEmpty(), {}, {}};
}

ColumnInfo reference(const char* name, const char* field, const char* table, bool nullable = false)
{
    return column(name, field, "INTEGER", nullable, {},
                  QStringLiteral("REFERENCES %1 (id)").arg(QLatin1String(table)));
}

ColumnInfo created(const char* name, const char* field)
{
    ColumnInfo c = column(name, field, "INTEGER");
    c.defaultSql = nowDefault;
    c.required = false;
    return c;
}

ColumnInfo status(const QStringList& states, const QString& initial)
{
    ColumnInfo c = column("status", "status", "TEXT");
    c.defaultSql = QLatin1Char('\'') + initial + QLatin1Char('\'');
    c.required = false;
    c.constraint = QStringLiteral("CHECK (\"status\" IN ('%1'))").arg(states.join(QStringLiteral("', '")));
    return c;
}

} // namespace

const TableInfo& suppliers()
{
    static const TableInfo t{
        "suppliers",
        {id(),
         {"name", "name", "TEXT", false, {}, "UNIQUE", true, 2, 200},
         column("contact_person", "contactPerson", "TEXT", true),
         column("phone", "phone", "TEXT", true),
         column("email", "email", "TEXT", true),
         column("address", "address", "TEXT", true),
         column("tin", "tin", "TEXT", true),
         column("payment_terms_days", "paymentTermsDays", "INTEGER", false, QStringLiteral("30")),
         column("lead_time_days", "leadTimeDays", "INTEGER", false, QStringLiteral("7")),
         column("is_active", "isActive", "INTEGER", false, QStringLiteral("1"),
                QStringLiteral("CHECK (\"is_active\" IN (0, 1))")),
         created("created_at", "createdAt")}};
    return t;
}

const TableInfo& purchaseOrders()
{
    static const TableInfo t{
        "purchase_orders",
        {id(), reference("supplier_id", "supplierId", "suppliers"),
         status({OrderStatus::draft, OrderStatus::sent, OrderStatus::partlyReceived, OrderStatus::received,
                 OrderStatus::closed},
                OrderStatus::draft),
         column("notes", "notes", "TEXT", true), reference("created_by", "createdBy", "users"),
         created("created_at", "createdAt"), column("sent_at", "sentAt", "INTEGER", true),
         column("closed_at", "closedAt", "INTEGER", true)}};
    return t;
}

const TableInfo& purchaseOrderLines()
{
    static const TableInfo t{
        "purchase_order_lines",
        {id(), reference("order_id", "orderId", "purchase_orders"), reference("drug_id", "drugId", "drugs"),
         column("drug_name", "drugName", "TEXT"), column("quantity", "quantity", "INTEGER"),
         column("pack_size", "packSize", "INTEGER", false, QStringLiteral("1")),
         column("unit_cost", "unitCost", "REAL"),
         column("received", "received", "INTEGER", false, QStringLiteral("0"))}};
    return t;
}

const TableInfo& deliveries()
{
    static const TableInfo t{"deliveries",
                             {id(), column("reference", "reference", "TEXT"),
                              reference("supplier_id", "supplierId", "suppliers", true),
                              reference("order_id", "orderId", "purchase_orders", true),
                              reference("received_by", "receivedBy", "users"),
                              created("received_at", "receivedAt")}};
    return t;
}

const TableInfo& deliveryLines()
{
    static const TableInfo t{
        "delivery_lines",
        {id(), reference("delivery_id", "deliveryId", "deliveries"), reference("drug_id", "drugId", "drugs"),
         reference("order_line_id", "orderLineId", "purchase_order_lines", true),
         column("quantity", "quantity", "INTEGER"), column("unit_cost", "unitCost", "REAL")}};
    return t;
}

const TableInfo& supplierInvoices()
{
    static const TableInfo t{"supplier_invoices",
                             {id(), reference("supplier_id", "supplierId", "suppliers"),
                              reference("delivery_id", "deliveryId", "deliveries", true),
                              column("invoice_number", "invoiceNumber", "TEXT"),
                              column("amount", "amount", "REAL"),
                              column("invoice_date", "invoiceDate", "INTEGER"),
                              column("due_date", "dueDate", "INTEGER"), created("created_at", "createdAt")}};
    return t;
}

const TableInfo& supplierPayments()
{
    static const TableInfo t{"supplier_payments",
                             {id(), reference("invoice_id", "invoiceId", "supplier_invoices"),
                              column("amount", "amount", "REAL"), column("paid_at", "paidAt", "INTEGER"),
                              column("method", "method", "TEXT"),
                              column("reference", "reference", "TEXT", true),
                              reference("user_id", "userId", "users"), created("created_at", "createdAt")}};
    return t;
}

const TableInfo& supplierReturns()
{
    static const TableInfo t{
        "supplier_returns",
        {id(), reference("supplier_id", "supplierId", "suppliers"), column("reason", "reason", "TEXT"),
         status({ReturnStatus::awaitingCredit, ReturnStatus::credited}, ReturnStatus::awaitingCredit),
         column("value", "value", "REAL"), reference("created_by", "createdBy", "users"),
         created("created_at", "createdAt"), column("credit_note_number", "creditNoteNumber", "TEXT", true),
         column("credit_amount", "creditAmount", "REAL", true),
         column("credited_at", "creditedAt", "INTEGER", true)}};
    return t;
}

const TableInfo& supplierReturnLines()
{
    static const TableInfo t{
        "supplier_return_lines",
        {id(), reference("return_id", "returnId", "supplier_returns"),
         reference("drug_id", "drugId", "drugs"), column("drug_name", "drugName", "TEXT"),
         column("batch_number", "batchNumber", "TEXT"), column("expiry_date", "expiryDate", "INTEGER"),
         column("quantity", "quantity", "INTEGER"), column("unit_cost", "unitCost", "REAL")}};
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

const ColumnInfo& drugSupplierColumn()
{
    static const ColumnInfo c = reference("supplier_id", "supplierId", "suppliers", true);
    return c;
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
