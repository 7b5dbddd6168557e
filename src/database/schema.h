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
    Check,       // a flag, ticked or not; "Yes" or "No" in a file
    Percent,     // a decimal number of percent, below 0 too (a discount)
};

struct ColumnInfo {
    // ---- the file format ----
    QString name;       // SQL column name, snake case
    QString constraint; // e.g. UNIQUE, PRIMARY KEY AUTOINCREMENT, REFERENCES users (id)
    ColumnDefault byDefault = ColumnDefault::None;
    bool required = false; // an insert must give it (validation); people must enter it (starred)
    std::optional<int> minLength;
    std::optional<int> maxLength;
    int since = 1; // the schema version whose step added the column; 1: the table is made with it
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

    // "name" TYPE NOT NULL [DEFAULT x] [constraint] (on a server: Dialect::serverColumnDefinition)
    QString definition() const;
    // The table whose rows a Pick field picks from: the one its REFERENCES names; empty for none.
    QString pickedTable() const;
    bool hasDefault() const { return !defaultSql.isEmpty(); }
};

struct TableInfo {
    QString name;
    QList<ColumnInfo> columns; // in column order: every column of the current schema version

    // The table with the columns it is made with and those that the steps up to `version` added
    // (their `since`). A database is always made with its tables' first columns and brought up to
    // date by the steps (database/migrations.h: Change::column adds a later column as described),
    // so that a new database and an upgraded one are built alike; hence the first columns alone by
    // default.
    QString createStatement(int version = 1) const;
    QString serverCreateStatement(int version = 1) const;

    const ColumnInfo* column(const QString& columnName) const;
    QStringList columnNames() const;
    // The table as a database of `version` holds it: the columns added up to that version.
    TableInfo atVersion(int version) const;
};

// The versions whose steps added fields that the records describe (their `since`).
namespace SchemaVersions {
inline constexpr int dispensing =
    8; // patients, prescriptions, the registers; the drug's class and register flag
} // namespace SchemaVersions

namespace Schema {
// The version a new file is made at and an older one brought up to (database/migrations.h).
inline constexpr int version = 8;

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
// Every statement that makes the schema of version 1, in order: the eight tables. The later
// versions' steps (database/migrations.h) follow them in a new file.
QStringList creationStatements();
} // namespace Schema
