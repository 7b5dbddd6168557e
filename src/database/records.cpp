#include "database/records.h"

#include "database/connection.h"
#include "util/formatting.h"

#include <QHashFunctions>

User User::fromRow(const Row& r)
{
    return {r.integer(0), r.text(1), r.text(2), r.text(3),     r.text(4),
            r.text(5),    r.text(6), r.flag(7), r.dateTime(8), r.optDateTime(9)};
}

DrugCategory DrugCategory::fromRow(const Row& r)
{
    return {r.integer(0), r.text(1), r.optText(2), r.dateTime(3)};
}

Drug Drug::fromRow(const Row& r)
{
    return {r.integer(0), r.text(1),     r.optText(2),   r.integer(3),  r.text(4),  r.real(5),
            r.real(6),    r.integer(7),  r.integer(8),   r.dateTime(9), r.text(10), r.optText(11),
            r.text(12),   r.optText(13), r.dateTime(14), r.dateTime(15)};
}

Sale Sale::fromRow(const Row& r)
{
    return {r.integer(0), r.text(1),    r.real(2),    r.real(3),     r.real(4), r.text(5),
            r.optText(6), r.optText(7), r.integer(8), r.dateTime(9), r.flag(10)};
}

SaleItem SaleItem::fromRow(const Row& r)
{
    return {r.integer(0), r.integer(1), r.integer(2), r.text(3),    r.text(4),
            r.integer(5), r.real(6),    r.real(7),    r.dateTime(8)};
}

StockMovement StockMovement::fromRow(const Row& r)
{
    return {r.integer(0), r.integer(1), r.text(2),    r.integer(3), r.integer(4),
            r.integer(5), r.optText(6), r.integer(7), r.dateTime(8)};
}

ActivityLog ActivityLog::fromRow(const Row& r)
{
    return {r.integer(0), r.integer(1), r.text(2), r.text(3), r.optText(4), r.optText(5), r.dateTime(6)};
}

Setting Setting::fromRow(const Row& r)
{
    return {r.integer(0), r.text(1), r.text(2), r.text(3), r.dateTime(4)};
}

namespace {

template <class T> size_t hashOptional(const std::optional<T>& v, size_t seed)
{
    return v ? qHash(*v, seed) : seed ^ 0x9e3779b9u;
}

} // namespace

size_t qHash(const User& r, size_t seed)
{
    return qHashMulti(seed, r.id, r.username, r.password, r.fullName, r.email, r.phone, r.role, r.isActive,
                      r.createdAt, hashOptional(r.lastLogin, seed));
}
size_t qHash(const DrugCategory& r, size_t seed)
{
    return qHashMulti(seed, r.id, r.name, hashOptional(r.description, seed), r.createdAt);
}
size_t qHash(const Drug& r, size_t seed)
{
    return qHashMulti(seed, r.id, r.name, hashOptional(r.genericName, seed), r.categoryId, r.batchNumber,
                      r.buyingPrice, r.sellingPrice, r.quantity, r.reorderLevel, r.expiryDate, r.supplier,
                      hashOptional(r.supplierContact, seed), r.unit, hashOptional(r.barcode, seed),
                      r.createdAt, r.updatedAt);
}
size_t qHash(const Sale& r, size_t seed)
{
    return qHashMulti(seed, r.id, r.receiptNumber, r.totalAmount, r.discount, r.finalAmount, r.paymentMethod,
                      hashOptional(r.customerName, seed), hashOptional(r.customerPhone, seed), r.cashierId,
                      r.saleDate, r.isCancelled);
}
size_t qHash(const SaleItem& r, size_t seed)
{
    return qHashMulti(seed, r.id, r.saleId, r.drugId, r.drugName, r.batchNumber, r.quantity, r.unitPrice,
                      r.totalPrice, r.createdAt);
}
size_t qHash(const StockMovement& r, size_t seed)
{
    return qHashMulti(seed, r.id, r.drugId, r.movementType, r.quantity, r.previousStock, r.newStock,
                      hashOptional(r.reason, seed), r.userId, r.movementDate);
}
size_t qHash(const ActivityLog& r, size_t seed)
{
    return qHashMulti(seed, r.id, r.userId, r.action, r.module, hashOptional(r.details, seed),
                      hashOptional(r.ipAddress, seed), r.timestamp);
}
size_t qHash(const Setting& r, size_t seed)
{
    return qHashMulti(seed, r.id, r.key, r.value, r.type, r.updatedAt);
}

// ---- partial records ----

namespace {

template <class T> std::optional<QVariant> v(const Field<T>& field)
{
    if (!field)
        return std::nullopt;
    return QVariant::fromValue(*field);
}

template <class T> std::optional<QVariant> v(const Field<std::optional<T>>& field)
{
    if (!field)
        return std::nullopt;
    return *field ? QVariant::fromValue(**field) : QVariant();
}

QString displayValue(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("null");
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
        return Fmt::shortestDouble(value.toDouble());
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    default:
        return value.toString();
    }
}

// A message quotes at most this much of a value: enough to recognise it, never a whole document.
constexpr qsizetype quotedLength = 80;

QString quoted(const QString& text)
{
    if (text.size() <= quotedLength)
        return text;
    qsizetype cut = quotedLength;
    if (text.at(cut - 1).isHighSurrogate())
        --cut; // never half a character
    return text.left(cut) + QStringLiteral("… (%1 characters)").arg(text.size());
}

} // namespace

namespace Companion {

ColumnValues toColumns(const TableInfo& table, const FieldValues& values)
{
    ColumnValues out;
    for (int i = 0; i < values.size(); ++i)
        if (values[i])
            out.append({table.columns[i].name, *values[i]});
    return out;
}

QString toString(const QString& name, const TableInfo& table, const FieldValues& values)
{
    QStringList parts;
    for (int i = 0; i < values.size(); ++i) {
        const ColumnInfo& column = table.columns[i];
        QString shown;
        if (!values[i])
            shown = QStringLiteral("Value.absent()");
        else if (column.name == QLatin1String("password"))
            shown = QStringLiteral("Value(***)");
        else
            shown = QStringLiteral("Value(") + quoted(displayValue(*values[i])) + QLatin1Char(')');
        parts << column.field + QStringLiteral(": ") + shown;
    }
    return name + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace Companion

FieldValues UsersCompanion::values() const
{
    return {v(id),    v(username), v(password), v(fullName),  v(email),
            v(phone), v(role),     v(isActive), v(createdAt), v(lastLogin)};
}

FieldValues DrugCategoriesCompanion::values() const
{
    return {v(id), v(name), v(description), v(createdAt)};
}

FieldValues DrugsCompanion::values() const
{
    return {v(id),           v(name),     v(genericName),  v(categoryId), v(batchNumber), v(buyingPrice),
            v(sellingPrice), v(quantity), v(reorderLevel), v(expiryDate), v(supplier),    v(supplierContact),
            v(unit),         v(barcode),  v(createdAt),    v(updatedAt)};
}

FieldValues SalesCompanion::values() const
{
    return {v(id),           v(receiptNumber), v(totalAmount), v(discount), v(finalAmount), v(paymentMethod),
            v(customerName), v(customerPhone), v(cashierId),   v(saleDate), v(isCancelled)};
}

FieldValues SaleItemsCompanion::values() const
{
    return {v(id),       v(saleId),    v(drugId),     v(drugName), v(batchNumber),
            v(quantity), v(unitPrice), v(totalPrice), v(createdAt)};
}

FieldValues StockMovementsCompanion::values() const
{
    return {v(id),       v(drugId), v(movementType), v(quantity),    v(previousStock),
            v(newStock), v(reason), v(userId),       v(movementDate)};
}

FieldValues ActivityLogsCompanion::values() const
{
    return {v(id), v(userId), v(action), v(module), v(details), v(ipAddress), v(timestamp)};
}

FieldValues SettingsCompanion::values() const
{
    return {v(id), v(key), v(value), v(type), v(updatedAt)};
}
