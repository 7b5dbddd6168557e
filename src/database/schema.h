#pragma once

#include <QList>
#include <QString>
#include <optional>

// Descriptors of the eight tables: the single source of the file format.
struct ColumnInfo {
    QString name;    // SQL column name, snake case
    QString field;   // record field name, lower camel case
    QString sqlType; // INTEGER, TEXT or REAL
    bool nullable = false;
    QString defaultSql; // empty: no default; an expression is already in parentheses
    QString constraint; // e.g. UNIQUE, PRIMARY KEY AUTOINCREMENT
    bool required = false;
    std::optional<int> minLength;
    std::optional<int> maxLength;

    // "name" TYPE NOT NULL [DEFAULT x] [constraint]
    QString definition() const;
    bool hasDefault() const { return !defaultSql.isEmpty(); }
};

struct TableInfo {
    QString name;
    QList<ColumnInfo> columns;

    QString createStatement() const;
    // The same table on a PostgreSQL server (types and defaults as Dialect maps them).
    QString serverCreateStatement() const;
    const ColumnInfo* column(const QString& columnName) const;
    QStringList columnNames() const;
};

namespace Schema {
inline constexpr int version = 1;
// The longest customer name and phone a sale takes (checked by the validation layer).
inline constexpr int customerNameLength = 100;
inline constexpr int customerPhoneLength = 20;

const TableInfo& users();
const TableInfo& drugCategories();
const TableInfo& drugs();
const TableInfo& sales();
const TableInfo& saleItems();
const TableInfo& stockMovements();
const TableInfo& activityLogs();
const TableInfo& settings();
// In order of creation.
const QList<const TableInfo*>& allTables();
// Every statement that makes the schema of a new file, in order: the tables (and any index of the
// application's own). A file's schema is checked against what these statements make.
QStringList creationStatements();
} // namespace Schema
