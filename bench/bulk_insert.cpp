#include "bulk_insert.h"

#include "database/database_error.h"

BulkInsert::BulkInsert(sqlite3* db, const TableInfo& table, const QStringList& columns) : m_db(db)
{
    QStringList quoted, marks;
    for (const QString& name : columns) {
        if (!table.column(name))
            throw DatabaseError(QStringLiteral("Table %1 has no column %2").arg(table.name, name));
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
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

void BulkInsert::check(int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void BulkInsert::integer(int column, qint64 value)
{
    check(sqlite3_bind_int64(m_statement, column + 1, value));
}

void BulkInsert::real(int column, double value)
{
    check(sqlite3_bind_double(m_statement, column + 1, value));
}

void BulkInsert::text(int column, const QByteArray& utf8)
{
    text(column, utf8.constData(), int(utf8.size()));
}

void BulkInsert::text(int column, const char* utf8, int size)
{
    check(sqlite3_bind_text(m_statement, column + 1, utf8, size, SQLITE_TRANSIENT));
}

void BulkInsert::optionalText(int column, const std::optional<QString>& value)
{
    if (value)
        text(column, *value);
    else
        null(column);
}

void BulkInsert::null(int column)
{
    check(sqlite3_bind_null(m_statement, column + 1));
}

qint64 BulkInsert::insert()
{
    const int rc = sqlite3_step(m_statement);
    sqlite3_reset(m_statement);
    check(rc);
    return sqlite3_last_insert_rowid(m_db);
}
