#include "bulk_insert.h"

#include "database/connection.h"
#include "database/database_error.h"

BulkInsert::BulkInsert(sqlite3* db, const TableInfo& table, int version)
    : BulkInsert(db, table, [&] {
          QList<int> columns;
          for (int i = 0; i < table.columns.size(); ++i)
              if (table.columns[i].name != QLatin1String("id") && table.columns[i].since <= version)
                  columns << i;
          return columns;
      }())
{
}

BulkInsert::BulkInsert(sqlite3* db, const TableInfo& table, const QList<int>& columns)
    : m_db(db), m_table(table), m_columns(columns.begin(), columns.end())
{
    QStringList quoted, marks;
    for (int column : columns) {
        quoted << QLatin1Char('"') + table.columns[column].name + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    const QByteArray sql =
        QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
            .arg(table.name, quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
            .toUtf8();
    check(sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_statement,
                             nullptr));
}

BulkInsert::~BulkInsert()
{
    sqlite3_finalize(m_statement);
}

int BulkInsert::parameterOf(int column) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == column)
            return int(i);
    throw DatabaseError(QStringLiteral("The insert into %1 does not write %2")
                            .arg(m_table.name, m_table.columns.value(column).name));
}

void BulkInsert::check(int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void BulkInsert::integerAt(int parameter, qint64 value)
{
    check(sqlite3_bind_int64(m_statement, parameter + 1, value));
}

void BulkInsert::realAt(int parameter, double value)
{
    check(sqlite3_bind_double(m_statement, parameter + 1, value));
}

void BulkInsert::textAt(int parameter, const char* utf8, int size)
{
    check(sqlite3_bind_text(m_statement, parameter + 1, utf8, size, SQLITE_TRANSIENT));
}

void BulkInsert::nullAt(int parameter)
{
    check(sqlite3_bind_null(m_statement, parameter + 1));
}

void BulkInsert::bindValue(int parameter, const QVariant& value)
{
    if (value.isNull()) {
        nullAt(parameter);
        return;
    }
    switch (m_table.columns[m_columns[size_t(parameter)]].kind) {
    case ValueKind::Integer:
    case ValueKind::Flag:
        integerAt(parameter, value.toLongLong());
        return;
    case ValueKind::DateTime:
        integerAt(parameter, toEpochSeconds(value.toDateTime()));
        return;
    case ValueKind::Money:
        realAt(parameter, value.toDouble());
        return;
    case ValueKind::Text:
        break;
    }
    const QByteArray utf8 = value.toString().toUtf8();
    textAt(parameter, utf8.constData(), int(utf8.size()));
}

qint64 BulkInsert::insert()
{
    const int rc = sqlite3_step(m_statement);
    sqlite3_reset(m_statement);
    check(rc);
    return sqlite3_last_insert_rowid(m_db);
}
