#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The descriptions of the records and their tables: the single source of the file format, and of
// how people see and enter each field. Each record's fields are listed once, in records.h; the
// table, the record's row mapping and its partial record are made from that list, and the forms,
// imports, exports and tables on screen read the description instead of naming fields.

// What a field holds; the C++ type of the record's field decides it (record_fields.h).
enum class ValueKind {
    Integer,  // INTEGER
    Text,     // TEXT
    Money,    // REAL: an amount in currency units
    DateTime, // INTEGER: a local date-time as whole seconds since the epoch
    Flag,     // INTEGER 0 or 1
};

// What an insert that leaves the column out stores.
enum class ColumnDefault {
    None,    // nothing: the column must be given (or is NULL when it may be)
    Initial, // the record's initial value (the third item of the field's entry)
    Now,     // the moment of the insert, in whole seconds
};

// How people enter a field in the record's editor, and so in a file imported as such records.
enum class EditorRule {
    None,        // nobody enters it (ids, stamps)
    Line,        // a text as typed
    WholeNumber, // digits and thousands separators: 0 or more
    Money,       // a decimal number of 0 or more
    Date,        // a day picked in a calendar; asked for after the other fields
    Pick,        // one row of the table its REFERENCES names, chosen (and imported) by name
    Choice,      // one of the column's `choices` (a stored or imported text outside them is kept)
};

struct ColumnInfo {
    // ---- the file format ----
    QString name;       // SQL column name, snake case
    QString constraint; // e.g. UNIQUE, PRIMARY KEY AUTOINCREMENT, REFERENCES users (id)
    ColumnDefault byDefault = ColumnDefault::None;
    bool required = false; // an insert must give it (validation); people must enter it (starred)
    std::optional<int> minLength;
    std::optional<int> maxLength;
    int since = 1; // the schema version whose migration step added the column
    // ---- how people see and enter it (all empty for a field nobody edits or reads) ----
    QString label;       // the editor's caption: "Drug Name"
    QString heading;     // the column's heading in a file and on screen: "Name"; empty: in no file
    QStringList aliases; // further headings an import recognises, normalised: lower-case letters and digits
    EditorRule editor = EditorRule::None;
    QString missing;      // the editor's message for a required entry left empty
    QStringList choices;  // what a Choice entry offers
    int formRow = 0;      // the editor's row; the fields of one row stand side by side
    int place = 0;        // the order people read the fields in: in the editor's rows, files and tables
    bool inTable = false; // a column of the record's table on screen
    // ---- made from the record's field (record_fields.h), never written in an entry ----
    QString field;   // record field name, lower camel case
    QString sqlType; // INTEGER, TEXT or REAL
    ValueKind kind = ValueKind::Text;
    bool nullable = false;
    QVariant initial;   // a new record's value (null for an empty optional)
    QString defaultSql; // empty: no default; an expression is already in parentheses

    // "name" TYPE NOT NULL [DEFAULT x] [constraint]
    QString definition() const;
    // The same on a PostgreSQL server (types and defaults as Dialect maps them).
    QString serverDefinition() const;
    bool hasDefault() const { return !defaultSql.isEmpty(); }
};

struct TableInfo {
    QString name;
    QList<ColumnInfo> columns; // in column order: every column of the current schema version

    // The table as schema version `version` made it: the columns that had arrived by then. A file
    // is always made as version 1 and brought up to date by the migration steps, so that a new file
    // and an upgraded one are built alike; so version 1 by default.
    QString createStatement(int version = 1) const;
    QString serverCreateStatement(int version = 1) const;
    // The statement of a migration step that adds a later column as described: ALTER TABLE ... ADD
    // COLUMN with its type, default and constraint. Throws std::logic_error for a column that a
    // file cannot take this way (a key, UNIQUE, a moment of insert, NOT NULL without a default).
    QString addColumnStatement(const QString& columnName) const;
    QString serverAddColumnStatement(const QString& columnName) const;

    const ColumnInfo* column(const QString& columnName) const;
    QStringList columnNames() const;
};

namespace Schema {
inline constexpr int version = 1;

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
// Every statement that makes the schema of a new file, in order: the version-1 tables (and any
// index of the application's own). A file's schema is checked against what these statements make.
QStringList creationStatements();
} // namespace Schema
