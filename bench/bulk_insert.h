#pragma once

#include "database/schema.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <sqlite3.h>
#include <type_traits>
#include <vector>

// One prepared INSERT over chosen columns of a table descriptor, reused for every row: the data
// set is written through the application's own table descriptors, at the speed SQLite allows.
// Columns are named by their record's Column (Sale::Column::totalAmount); a column the insert
// does not write takes its default.
class BulkInsert final {
public:
    template <class Column>
    requires std::is_enum_v<Column> BulkInsert(sqlite3* db, const TableInfo& table,
                                               std::initializer_list<Column> columns)
        : BulkInsert(db, table, indices(columns))
    {
    }
    // Every column but the id that a file of schema `version` has, bound from whole records with
    // bind(): a field added later is left out of an earlier version's file.
    BulkInsert(sqlite3* db, const TableInfo& table, int version);
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    // Every written column from the record, as its description says.
    template <class Record> void bind(const Record& record)
    {
        for (size_t i = 0; i < m_columns.size(); ++i)
            bindValue(int(i), record.fieldValue(m_columns[i]));
    }
    template <class Column> void integer(Column column, qint64 value) { integerAt(parameter(column), value); }
    template <class Column> void real(Column column, double value) { realAt(parameter(column), value); }
    template <class Column> void text(Column column, const QByteArray& utf8)
    {
        textAt(parameter(column), utf8.constData(), int(utf8.size()));
    }
    template <class Column> void text(Column column, const char* utf8, int size)
    {
        textAt(parameter(column), utf8, size);
    }
    template <class Column> void text(Column column, const QString& value) { text(column, value.toUtf8()); }
    template <class Column> void null(Column column) { nullAt(parameter(column)); }
    // Inserts the bound row and gives its id.
    qint64 insert();

private:
    BulkInsert(sqlite3* db, const TableInfo& table, const QList<int>& columns);
    template <class Column> static QList<int> indices(std::initializer_list<Column> columns)
    {
        QList<int> out;
        for (Column column : columns)
            out << int(column);
        return out;
    }
    template <class Column> int parameter(Column column) const { return parameterOf(int(column)); }
    int parameterOf(int column) const;
    void integerAt(int parameter, qint64 value);
    void realAt(int parameter, double value);
    void textAt(int parameter, const char* utf8, int size);
    void nullAt(int parameter);
    void bindValue(int parameter, const QVariant& value);
    void check(int rc);

    sqlite3* m_db;
    const TableInfo& m_table;
    std::vector<int> m_columns; // the written columns, in parameter order
    sqlite3_stmt* m_statement = nullptr;
};
