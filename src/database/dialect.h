#pragma once

#include <QByteArray>
#include <QString>

struct ColumnInfo;

// What differs between the embedded SQLite file and a PostgreSQL server, in one place: the
// application's SQL is written once, in SQLite's words, and translated here for the server; the
// tables' column types and defaults, the schema version's home and the errors' codes are mapped
// here too. Everything else (operations, records, validation) is shared.
namespace Dialect {

// A statement translated for PostgreSQL.
struct ServerStatement {
    QByteArray text; // $1, $2… placeholders; BEGIN IMMEDIATE as BEGIN; LIKE as ILIKE
    int parameterCount = 0;
    // The table an INSERT, UPDATE or DELETE writes, else empty. Such a statement always returns
    // the ids of the rows it changed, in a result column named "id" (appended when the statement
    // did not ask for it), so that the writes can be announced row by row as SQLite's update hook
    // does for the file.
    QString writtenTable;
    bool isCommit = false;
    bool isRollback = false;
};
ServerStatement toServer(const QString& sql);

// Column types and defaults of the table descriptors (written in SQLite's words) on the server.
// Integers are 64-bit and REAL is double precision, as in the file; ids are identity columns.
QString serverColumnType(const QString& sqliteType, const QString& constraint);
QString serverDefault(const QString& sqliteDefault);
QString serverConstraint(const QString& sqliteConstraint);
// A column of a table descriptor as the server defines it: "name" TYPE [NOT] NULL [DEFAULT x] [constraint].
QString serverColumnDefinition(const ColumnInfo& column);

// The server keeps the schema version in the comment of the settings table (the file keeps it in
// its user_version): "quorvel-pharmacy schema 2".
inline constexpr const char* schemaCommentPrefix = "quorvel-pharmacy schema ";

// A server error (its SQLSTATE) as the SQLite result code that the rest of the application
// understands: unique and other constraint violations, a read-only or full server, a busy one.
int sqliteCodeForSqlState(const QByteArray& sqlState);

} // namespace Dialect
