#include "database/schema.h"

#include "database/dialect.h"

namespace {

const QString nowDefault = QStringLiteral("(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))");

ColumnInfo idColumn()
{
    return {"id", "id", "INTEGER", false, {}, "PRIMARY KEY AUTOINCREMENT", false, {}, {}};
}

ColumnInfo text(const char* name, const char* field, bool required, std::optional<int> min = {},
                std::optional<int> max = {}, const char* constraint = "")
{
    return {name, field, "TEXT", false, {}, constraint, required, min, max};
}

ColumnInfo optionalText(const char* name, const char* field, std::optional<int> max = {})
{
    return {name, field, "TEXT", true, {}, {}, false, {}, max};
}

ColumnInfo integer(const char* name, const char* field, bool required, const char* constraint = "")
{
    return {name, field, "INTEGER", false, {}, constraint, required, {}, {}};
}

ColumnInfo real(const char* name, const char* field, bool required)
{
    return {name, field, "REAL", false, {}, {}, required, {}, {}};
}

ColumnInfo withDefault(ColumnInfo column, const QString& defaultSql)
{
    column.defaultSql = defaultSql;
    return column;
}

ColumnInfo flag(const char* name, const char* field, const char* defaultValue)
{
    ColumnInfo c = integer(name, field, false);
    c.defaultSql = defaultValue;
    c.constraint = QStringLiteral("CHECK (\"%1\" IN (0, 1))").arg(QLatin1String(name));
    return c;
}

ColumnInfo nowColumn(const char* name, const char* field)
{
    return withDefault(integer(name, field, false), nowDefault);
}

} // namespace

QString ColumnInfo::definition() const
{
    QString out = QLatin1Char('"') + name + QStringLiteral("\" ") + sqlType +
                  (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    if (hasDefault())
        out += QStringLiteral(" DEFAULT ") + defaultSql;
    if (!constraint.isEmpty())
        out += QLatin1Char(' ') + constraint;
    return out;
}

QString TableInfo::createStatement() const
{
    QStringList defs;
    for (const auto& c : columns)
        defs << c.definition();
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2);")
        .arg(name, defs.join(QStringLiteral(", ")));
}

QString TableInfo::serverCreateStatement() const
{
    QStringList defs;
    for (const auto& c : columns) {
        QString def = QLatin1Char('"') + c.name + QStringLiteral("\" ") +
                      Dialect::serverColumnType(c.sqlType, c.constraint) +
                      (c.nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
        if (c.hasDefault())
            def += QStringLiteral(" DEFAULT ") + Dialect::serverDefault(c.defaultSql);
        if (const QString constraint = Dialect::serverConstraint(c.constraint); !constraint.isEmpty())
            def += QLatin1Char(' ') + constraint;
        defs << def;
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2)")
        .arg(name, defs.join(QStringLiteral(", ")));
}

const ColumnInfo* TableInfo::column(const QString& columnName) const
{
    for (const auto& c : columns)
        if (c.name == columnName)
            return &c;
    return nullptr;
}

QStringList TableInfo::columnNames() const
{
    QStringList names;
    for (const auto& c : columns)
        names << c.name;
    return names;
}

namespace Schema {

const TableInfo& users()
{
    static const TableInfo t{"users",
                             {idColumn(),
                              text("username", "username", true, 3, 50, "UNIQUE"),
                              text("password", "password", true),
                              text("full_name", "fullName", true, 2, 100),
                              text("email", "email", true, 5, 100),
                              text("phone", "phone", true, 10, 20),
                              text("role", "role", true, 1, 20),
                              flag("is_active", "isActive", "1"),
                              nowColumn("created_at", "createdAt"),
                              {"last_login", "lastLogin", "INTEGER", true, {}, {}, false, {}, {}}}};
    return t;
}

const TableInfo& drugCategories()
{
    static const TableInfo t{"drug_categories",
                             {idColumn(), text("name", "name", true, 2, 100, "UNIQUE"),
                              optionalText("description", "description"),
                              nowColumn("created_at", "createdAt")}};
    return t;
}

const TableInfo& drugs()
{
    static const TableInfo t{
        "drugs",
        {idColumn(), text("name", "name", true, 2, 200), optionalText("generic_name", "genericName"),
         integer("category_id", "categoryId", true, "REFERENCES drug_categories (id)"),
         text("batch_number", "batchNumber", true, 1, 50), real("buying_price", "buyingPrice", true),
         real("selling_price", "sellingPrice", true), integer("quantity", "quantity", true),
         withDefault(integer("reorder_level", "reorderLevel", false), "10"),
         integer("expiry_date", "expiryDate", true), text("supplier", "supplier", true, 2, 200),
         optionalText("supplier_contact", "supplierContact"),
         withDefault(text("unit", "unit", false), "'piece'"), optionalText("barcode", "barcode"),
         nowColumn("created_at", "createdAt"), nowColumn("updated_at", "updatedAt")}};
    return t;
}

const TableInfo& sales()
{
    static const TableInfo t{
        "sales",
        {idColumn(), text("receipt_number", "receiptNumber", true, {}, {}, "UNIQUE"),
         real("total_amount", "totalAmount", true), withDefault(real("discount", "discount", false), "0.0"),
         real("final_amount", "finalAmount", true), text("payment_method", "paymentMethod", true),
         // A receipt holds the customer on a line or two: a name as long as an account's, a phone
         // number as long as one can be.
         optionalText("customer_name", "customerName", Schema::customerNameLength),
         optionalText("customer_phone", "customerPhone", Schema::customerPhoneLength),
         integer("cashier_id", "cashierId", true, "REFERENCES users (id)"),
         nowColumn("sale_date", "saleDate"), flag("is_cancelled", "isCancelled", "0")}};
    return t;
}

const TableInfo& saleItems()
{
    static const TableInfo t{"sale_items",
                             {idColumn(), integer("sale_id", "saleId", true, "REFERENCES sales (id)"),
                              integer("drug_id", "drugId", true, "REFERENCES drugs (id)"),
                              text("drug_name", "drugName", true), text("batch_number", "batchNumber", true),
                              integer("quantity", "quantity", true), real("unit_price", "unitPrice", true),
                              real("total_price", "totalPrice", true), nowColumn("created_at", "createdAt")}};
    return t;
}

const TableInfo& stockMovements()
{
    static const TableInfo t{
        "stock_movements",
        {idColumn(), integer("drug_id", "drugId", true, "REFERENCES drugs (id)"),
         text("movement_type", "movementType", true), integer("quantity", "quantity", true),
         integer("previous_stock", "previousStock", true), integer("new_stock", "newStock", true),
         optionalText("reason", "reason"), integer("user_id", "userId", true, "REFERENCES users (id)"),
         nowColumn("movement_date", "movementDate")}};
    return t;
}

const TableInfo& activityLogs()
{
    static const TableInfo t{"activity_logs",
                             {idColumn(), integer("user_id", "userId", true, "REFERENCES users (id)"),
                              text("action", "action", true), text("module", "module", true),
                              optionalText("details", "details"), optionalText("ip_address", "ipAddress"),
                              nowColumn("timestamp", "timestamp")}};
    return t;
}

const TableInfo& settings()
{
    static const TableInfo t{"settings",
                             {idColumn(), text("key", "key", true, {}, {}, "UNIQUE"),
                              text("value", "value", true), text("type", "type", true),
                              nowColumn("updated_at", "updatedAt")}};
    return t;
}

const QList<const TableInfo*>& allTables()
{
    static const QList<const TableInfo*> all{&users(),     &drugCategories(), &drugs(),        &sales(),
                                             &saleItems(), &stockMovements(), &activityLogs(), &settings()};
    return all;
}

QStringList creationStatements()
{
    QStringList out;
    for (const TableInfo* table : allTables())
        out << table->createStatement();
    return out;
}

} // namespace Schema
