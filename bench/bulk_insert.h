#pragma once

#include "database/schema.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <sqlite3.h>

// One prepared INSERT over chosen columns of a table descriptor, reused for every row: the data
// set is written through the application's own table descriptors, at the speed SQLite allows.
class BulkInsert final {
public:
    BulkInsert(sqlite3* db, const TableInfo& table, const QStringList& columns);
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    // Values by position in the column list given at construction.
    void integer(int column, qint64 value);
    void real(int column, double value);
    void text(int column, const QByteArray& utf8);
    void text(int column, const char* utf8, int size);
    void text(int column, const QString& value) { text(column, value.toUtf8()); }
    void optionalText(int column, const std::optional<QString>& value);
    void null(int column);
    // Inserts the bound row and gives its id.
    qint64 insert();

private:
    void check(int rc);
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};
