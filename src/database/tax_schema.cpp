#include "database/tax_schema.h"

#include "database/record_fields.h"

namespace TaxSchema {

namespace {

using RecordFields::column;

ColumnInfo id()
{
    return column<qint64>("id", 0, {.name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT"});
}

} // namespace

const TableInfo& taxCategories()
{
    static const TableInfo t{
        "tax_categories",
        {id(), column<QString>("name", {}, {.name = "name", .constraint = "UNIQUE", .required = true}),
         column<QString>("treatment", {},
                         {.name = "treatment",
                          .constraint = "CHECK (\"treatment\" IN ('standard', 'zero', 'exempt'))",
                          .required = true}),
         column<QDateTime>("createdAt", {}, {.name = "created_at", .byDefault = ColumnDefault::Now})}};
    return t;
}

const TableInfo& taxRates()
{
    static const TableInfo t{
        "tax_rates",
        {id(),
         column<qint64>(
             "categoryId", 0,
             {.name = "category_id", .constraint = "REFERENCES tax_categories (id)", .required = true}),
         column<double>("rate", 0, {.name = "rate", .required = true}), // a fraction: 0.18
         column<QDateTime>("effectiveFrom", {},
                           {.name = "effective_from", .required = true}), // local midnight
         column<QDateTime>("createdAt", {}, {.name = "created_at", .byDefault = ColumnDefault::Now})}};
    return t;
}

const TableInfo& fiscalDocuments()
{
    static const TableInfo t{
        "fiscal_documents",
        {id(), column<QString>("kind", {}, {.name = "kind", .required = true}),
         column<qint64>("saleId", 0,
                        {.name = "sale_id", .constraint = "REFERENCES sales (id)", .required = true}),
         column<QString>("reference", {}, {.name = "reference", .constraint = "UNIQUE", .required = true}),
         column<QString>("status", Status::pending, {.name = "status", .byDefault = ColumnDefault::Initial}),
         column<qint64>("attempts", 0, {.name = "attempts", .byDefault = ColumnDefault::Initial}),
         column<std::optional<QDateTime>>("nextAttemptAt", {}, {.name = "next_attempt_at"}),
         column<std::optional<QDateTime>>("claimedUntil", {}, {.name = "claimed_until"}),
         column<std::optional<QString>>("lastError", {}, {.name = "last_error"}),
         column<std::optional<QString>>("fiscalNumber", {}, {.name = "fiscal_number"}),
         column<std::optional<QString>>("verificationCode", {}, {.name = "verification_code"}),
         column<std::optional<QString>>("qrText", {}, {.name = "qr_text"}),
         column<std::optional<QString>>("documentId", {}, {.name = "document_id"}),
         column<QDateTime>("createdAt", {}, {.name = "created_at", .byDefault = ColumnDefault::Now}),
         column<std::optional<QDateTime>>("sentAt", {}, {.name = "sent_at"})}};
    return t;
}

const TableInfo& fiscalGoods()
{
    static const TableInfo t{
        "fiscal_goods",
        {id(),
         column<qint64>("drugId", 0,
                        {.name = "drug_id", .constraint = "UNIQUE REFERENCES drugs (id)", .required = true}),
         column<QString>("goodsCode", {}, {.name = "goods_code", .required = true}),
         column<QDateTime>("registeredAt", {}, {.name = "registered_at", .byDefault = ColumnDefault::Now}),
         column<qint64>("reportedMovementId", 0,
                        {.name = "reported_movement_id", .byDefault = ColumnDefault::Initial})}};
    return t;
}

const TableInfo& inputVat()
{
    static const TableInfo t{
        "input_vat",
        {id(), column<QString>("reference", {}, {.name = "reference", .required = true}),
         column<std::optional<QString>>("supplier", {}, {.name = "supplier"}),
         column<double>("amount", 0, {.name = "amount", .required = true}),
         column<QDateTime>("receivedAt", {}, {.name = "received_at", .byDefault = ColumnDefault::Now}),
         column<qint64>("userId", 0,
                        {.name = "user_id", .constraint = "REFERENCES users (id)", .required = true})}};
    return t;
}

QList<const TableInfo*> tables()
{
    return {&taxCategories(), &taxRates(), &fiscalDocuments(), &fiscalGoods(), &inputVat()};
}

} // namespace TaxSchema
