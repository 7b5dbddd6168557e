#include "database/tax_schema.h"

#include <QDate>

namespace {

const QString nowDefault = QStringLiteral("(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))");

// Fields set by name: the descriptor's other members keep their defaults.
ColumnInfo column(const char* name, const char* field, const char* sqlType, bool nullable,
                  QString defaultSql = {}, QString constraint = {})
{
    ColumnInfo c;
    c.name = QString::fromLatin1(name);
    c.field = QString::fromLatin1(field);
    c.sqlType = QString::fromLatin1(sqlType);
    c.nullable = nullable;
    c.defaultSql = std::move(defaultSql);
    c.constraint = std::move(constraint);
    return c;
}

ColumnInfo id()
{
    return column("id", "id", "INTEGER", false, {}, QStringLiteral("PRIMARY KEY AUTOINCREMENT"));
}

ColumnInfo moment(const char* name, const char* field)
{
    return column(name, field, "INTEGER", false, nowDefault);
}

} // namespace

namespace TaxSchema {

const TableInfo& taxCategories()
{
    static const TableInfo t{
        QStringLiteral("tax_categories"),
        {id(), column("name", "name", "TEXT", false, {}, QStringLiteral("UNIQUE")),
         column("treatment", "treatment", "TEXT", false, {},
                QStringLiteral("CHECK (\"treatment\" IN ('standard', 'zero', 'exempt'))")),
         moment("created_at", "createdAt")}};
    return t;
}

const TableInfo& taxRates()
{
    static const TableInfo t{QStringLiteral("tax_rates"),
                             {id(),
                              column("category_id", "categoryId", "INTEGER", false, {},
                                     QStringLiteral("REFERENCES tax_categories (id)")),
                              column("rate", "rate", "REAL", false),                       // a fraction: 0.18
                              column("effective_from", "effectiveFrom", "INTEGER", false), // local midnight
                              moment("created_at", "createdAt")}};
    return t;
}

const TableInfo& fiscalDocuments()
{
    static const TableInfo t{
        QStringLiteral("fiscal_documents"),
        {id(), column("kind", "kind", "TEXT", false),
         column("sale_id", "saleId", "INTEGER", false, {}, QStringLiteral("REFERENCES sales (id)")),
         column("reference", "reference", "TEXT", false, {}, QStringLiteral("UNIQUE")),
         column("status", "status", "TEXT", false, QStringLiteral("'pending'")),
         column("attempts", "attempts", "INTEGER", false, QStringLiteral("0")),
         column("next_attempt_at", "nextAttemptAt", "INTEGER", true),
         column("claimed_until", "claimedUntil", "INTEGER", true),
         column("last_error", "lastError", "TEXT", true),
         column("fiscal_number", "fiscalNumber", "TEXT", true),
         column("verification_code", "verificationCode", "TEXT", true),
         column("qr_text", "qrText", "TEXT", true), column("document_id", "documentId", "TEXT", true),
         moment("created_at", "createdAt"), column("sent_at", "sentAt", "INTEGER", true)}};
    return t;
}

const TableInfo& fiscalGoods()
{
    static const TableInfo t{
        QStringLiteral("fiscal_goods"),
        {id(),
         column("drug_id", "drugId", "INTEGER", false, {}, QStringLiteral("UNIQUE REFERENCES drugs (id)")),
         column("goods_code", "goodsCode", "TEXT", false), moment("registered_at", "registeredAt"),
         column("reported_movement_id", "reportedMovementId", "INTEGER", false, QStringLiteral("0"))}};
    return t;
}

const TableInfo& inputVat()
{
    static const TableInfo t{
        QStringLiteral("input_vat"),
        {id(), column("reference", "reference", "TEXT", false), column("supplier", "supplier", "TEXT", true),
         column("amount", "amount", "REAL", false), moment("received_at", "receivedAt"),
         column("user_id", "userId", "INTEGER", false, {}, QStringLiteral("REFERENCES users (id)"))}};
    return t;
}

QList<const TableInfo*> tables()
{
    return {&taxCategories(), &taxRates(), &fiscalDocuments(), &fiscalGoods(), &inputVat()};
}

const ColumnInfo& drugTaxCategory()
{
    static const ColumnInfo c = column("tax_category_id", "taxCategoryId", "INTEGER", true);
    return c;
}

QList<ColumnInfo> saleItemTaxColumns()
{
    return {column("tax_category_id", "taxCategoryId", "INTEGER", true),
            column("tax_rate", "taxRate", "REAL", true), column("tax_amount", "taxAmount", "REAL", true),
            column("discount_share", "discountShare", "REAL", true)};
}

} // namespace TaxSchema
