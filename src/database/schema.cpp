#include "database/schema.h"

#include <QRegularExpression>

#include "database/dialect.h"
#include "database/records.h"
#include "util/formatting.h"

#include <stdexcept>

namespace {

// (A function, not a constant: the descriptions may be built while other files' constants are
// still being made.)
QString nowDefault()
{
    return QStringLiteral("(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))");
}

QString sqlTypeOf(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Text:
        return QStringLiteral("TEXT");
    case ValueKind::Money:
        return QStringLiteral("REAL");
    case ValueKind::Integer:
    case ValueKind::DateTime:
    case ValueKind::Flag:
        break;
    }
    return QStringLiteral("INTEGER");
}

// A constant as the column's DEFAULT clause writes it: 10, 0.0, 1, 'piece'.
QString literal(const QVariant& value, ValueKind kind)
{
    switch (kind) {
    case ValueKind::Text:
        return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    case ValueKind::Money:
        return Fmt::shortestDouble(value.toDouble());
    case ValueKind::Flag:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case ValueKind::Integer:
        return QString::number(value.toLongLong());
    case ValueKind::DateTime:
        break;
    }
    throw std::logic_error("a date-time column defaults to the moment of the insert, never to a constant");
}

QString nullability(const ColumnInfo& c)
{
    return c.nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
}

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

namespace RecordFields {

ColumnInfo complete(ColumnInfo column, const char* field, ValueKind kind, bool nullable,
                    const QVariant& initial)
{
    column.field = QString::fromLatin1(field);
    column.kind = kind;
    column.nullable = nullable;
    column.sqlType = sqlTypeOf(kind);
    column.initial = initial;
    if (kind == ValueKind::Flag && column.constraint.isEmpty())
        column.constraint = QStringLiteral("CHECK (\"%1\" IN (0, 1))").arg(column.name);
    switch (column.byDefault) {
    case ColumnDefault::None:
        break;
    case ColumnDefault::Initial:
        column.defaultSql = literal(initial, kind);
        break;
    case ColumnDefault::Now:
        column.defaultSql = nowDefault();
        break;
    }
    return column;
}

} // namespace RecordFields

QString ColumnInfo::pickedTable() const
{
    static const QRegularExpression references(QStringLiteral("REFERENCES\\s+(\\w+)"));
    return references.match(constraint).captured(1);
}

QString ColumnInfo::definition() const
{
    QString out = quoted(name) + QLatin1Char(' ') + sqlType + nullability(*this);
    if (hasDefault())
        out += QStringLiteral(" DEFAULT ") + defaultSql;
    if (!constraint.isEmpty())
        out += QLatin1Char(' ') + constraint;
    return out;
}

QString TableInfo::createStatement(int version) const
{
    QStringList defs;
    for (const auto& c : columns)
        if (c.since <= version)
            defs << c.definition();
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2);")
        .arg(name, defs.join(QStringLiteral(", ")));
}

QString TableInfo::serverCreateStatement(int version) const
{
    QStringList defs;
    for (const auto& c : columns)
        if (c.since <= version)
            defs << Dialect::serverColumnDefinition(c);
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

TableInfo TableInfo::atVersion(int version) const
{
    TableInfo out{name, {}};
    for (const auto& c : columns)
        if (c.since <= version)
            out.columns << c;
    return out;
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
    return User::table();
}

const TableInfo& drugCategories()
{
    return DrugCategory::table();
}

const TableInfo& drugs()
{
    return Drug::table();
}

const TableInfo& sales()
{
    return Sale::table();
}

const TableInfo& saleItems()
{
    return SaleItem::table();
}

const TableInfo& stockMovements()
{
    return StockMovement::table();
}

const TableInfo& activityLogs()
{
    return ActivityLog::table();
}

const TableInfo& settings()
{
    return Setting::table();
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
