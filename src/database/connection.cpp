#include "database/connection.h"

#include "database/database_error.h"
#include "database/period_index.h"
#include "database/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QFileInfo>
#include <sqlite3.h>

qint64 toEpochSeconds(const QDateTime& moment)
{
    // Microseconds divided by a million, truncated toward zero.
    return moment.toMSecsSinceEpoch() / 1000;
}

QDateTime fromEpochSeconds(qint64 seconds)
{
    // A local date-time costs a call into the C library for the zone's offset, about a microsecond,
    // and live lists read the same rows again after every write (20,000 drugs, three dates each,
    // after every sale). The conversion depends on the second alone, so it is remembered per thread.
    thread_local QHash<qint64, QDateTime> known;
    if (const auto it = known.constFind(seconds); it != known.constEnd())
        return *it;
    if (known.size() >= (1 << 17))
        known.clear(); // bounded: a scan over years of sales must not keep every second it met
    return *known.insert(seconds, QDateTime::fromSecsSinceEpoch(seconds));
}

int Row::column(int field) const { return m_map ? (*m_map)[size_t(field)] : field; }

bool Row::isNull(int field) const { return sqlite3_column_type(m_statement, column(field)) == SQLITE_NULL; }

void Row::requireNotNull(int field) const
{
    if (isNull(field))
        throw DatabaseError(QStringLiteral("Unexpected NULL in column %1")
                                .arg(QString::fromUtf8(sqlite3_column_name(m_statement, column(field)))));
}

qint64 Row::integer(int field) const
{
    requireNotNull(field);
    return sqlite3_column_int64(m_statement, column(field));
}

double Row::real(int field) const
{
    requireNotNull(field);
    return sqlite3_column_double(m_statement, column(field));
}

QString Row::text(int field) const
{
    requireNotNull(field);
    const int c = column(field);
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, c));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, c));
}

QByteArrayView Row::utf8(int field) const
{
    requireNotNull(field);
    const int c = column(field);
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, c));
    return QByteArrayView(data, sqlite3_column_bytes(m_statement, c));
}

QDateTime Row::dateTime(int field) const { return fromEpochSeconds(integer(field)); }

std::optional<qint64> Row::exactInteger(int field) const
{
    const int c = column(field);
    if (sqlite3_column_type(m_statement, c) != SQLITE_INTEGER)
        return std::nullopt;
    return sqlite3_column_int64(m_statement, c);
}

std::optional<QString> Row::optText(int field) const
{
    return isNull(field) ? std::nullopt : std::optional(text(field));
}

std::optional<QDateTime> Row::optDateTime(int field) const
{
    return isNull(field) ? std::nullopt : std::optional(dateTime(field));
}

QVariant Row::value(int resultColumn) const
{
    switch (sqlite3_column_type(m_statement, resultColumn)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(m_statement, resultColumn));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, resultColumn);
    case SQLITE_TEXT: {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, resultColumn));
        return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, resultColumn));
    }
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, resultColumn)),
                          sqlite3_column_bytes(m_statement, resultColumn));
    default:
        return {};
    }
}

Connection::Connection(PathProvider pathProvider)
    : m_pathProvider(std::move(pathProvider)), m_periods(std::make_unique<SalePeriods>())
{
}

Connection::~Connection() { close(); }

QString Connection::filePath()
{
    if (m_path.isEmpty())
        m_path = m_pathProvider();
    return m_path;
}

void Connection::ensureOpen()
{
    if (m_db)
        return;
    m_path = m_pathProvider();
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        throw DatabaseError(QStringLiteral("Cannot create the folder %1").arg(info.absolutePath()));
    sqlite3* db = nullptr;
    const int access = m_readOnlyReason.isEmpty() ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    const int rc = sqlite3_open_v2(m_path.toUtf8().constData(), &db, access | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close(db);
        throw DatabaseError(QStringLiteral("Cannot open %1: %2").arg(m_path, message), code);
    }
    m_db = db;
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 5000);
    sqlite3_update_hook(m_db, &Connection::onUpdate, this);
    try {
        createSchemaIfNeeded();
    } catch (...) {
        close();
        throw;
    }
}

void Connection::createSchemaIfNeeded()
{
    const qint64 version = scalar(QStringLiteral("PRAGMA user_version")).toLongLong();
    if (version != 0)
        return;
    // Another process may be creating the same new file: the write lock is taken first and the
    // version read again under it, so the second one waits and then finds the tables made.
    execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        if (scalar(QStringLiteral("PRAGMA user_version")).toLongLong() != 0) {
            execute(QStringLiteral("COMMIT"));
            return;
        }
        for (const QString& statement : Schema::creationStatements())
            execute(statement);
        execute(QStringLiteral("PRAGMA user_version = %1;").arg(Schema::version));
        execute(QStringLiteral("COMMIT"));
    } catch (...) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    m_changes.clear();
}

void Connection::setReadOnly(const QString& reason)
{
    close();
    m_readOnlyReason = reason;
}

void Connection::close()
{
    for (sqlite3_stmt* s : std::as_const(m_statements))
        sqlite3_finalize(s);
    m_statements.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_changes.clear();
    // Another file may be opened next (a restore): nothing known about this one holds for it.
    m_periods->reset();
}

bool Connection::inTransaction() const { return m_db && !sqlite3_get_autocommit(m_db); }

void Connection::fail(const QString& context)
{
    QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("database is not open");
    if (!context.isEmpty())
        message = context + QStringLiteral(": ") + message;
    throw DatabaseError(message, m_db ? sqlite3_extended_errcode(m_db) : 0);
}

sqlite3_stmt* Connection::prepare(const QString& sql)
{
    // The window must never wait on the file: statements run on the database worker only.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        throw DatabaseError(QStringLiteral("SQL must not run on the user-interface thread"));
    ensureOpen();
    sqlite3_stmt* statement = nullptr;
    if (auto it = m_statements.constFind(sql); it != m_statements.constEnd()) {
        statement = *it;
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    } else {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                               nullptr) != SQLITE_OK)
            fail();
        m_statements.insert(sql, statement);
    }
    // Refused here rather than by the file, so that every write gives the same reason.
    if (!m_readOnlyReason.isEmpty() && !sqlite3_stmt_readonly(statement))
        throw DatabaseError(QStringLiteral("Read only: ") + m_readOnlyReason, SQLITE_READONLY);
    return statement;
}

void Connection::bind(sqlite3_stmt* statement, const QVariantList& args)
{
    for (int i = 0; i < args.size(); ++i) {
        const QVariant& v = args[i];
        const int index = i + 1;
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(statement, index);
        } else {
            switch (v.metaType().id()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
                rc = sqlite3_bind_int64(statement, index, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(statement, index, v.toDouble());
                break;
            case QMetaType::QDateTime:
                rc = sqlite3_bind_int64(statement, index, toEpochSeconds(v.toDateTime()));
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray utf8 = v.toString().toUtf8();
                rc = sqlite3_bind_text64(statement, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail();
    }
}

qint64 Connection::execute(const QString& sql, const QVariantList& args)
{
    sqlite3_stmt* statement = prepare(sql);
    bind(statement, args);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        sqlite3_reset(statement);
        fail();
    }
    sqlite3_reset(statement);
    return sqlite3_changes64(m_db);
}

qint64 Connection::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }

void Connection::forEachRow(const QString& sql, const QVariantList& args, const TableInfo* table,
                            const std::function<void(const Row&)>& visit)
{
    sqlite3_stmt* statement = prepare(sql);
    bind(statement, args);
    std::vector<int> map;
    if (table) {
        const int count = sqlite3_column_count(statement);
        QHash<QString, int> byName;
        for (int c = 0; c < count; ++c)
            byName.insert(QString::fromUtf8(sqlite3_column_name(statement, c)), c);
        for (const auto& column : table->columns) {
            const auto it = byName.constFind(column.name);
            if (it == byName.constEnd()) {
                sqlite3_reset(statement);
                throw DatabaseError(QStringLiteral("Result has no column %1").arg(column.name));
            }
            map.push_back(*it);
        }
    }
    const Row row(statement, table ? &map : nullptr);
    int rc;
    try {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            visit(row);
    } catch (...) {
        sqlite3_reset(statement);
        throw;
    }
    if (rc != SQLITE_DONE) {
        sqlite3_reset(statement);
        fail();
    }
    sqlite3_reset(statement);
}

QVariant Connection::scalar(const QString& sql, const QVariantList& args)
{
    QVariant out;
    forEachRow(sql, args, nullptr, [&](const Row& row) {
        if (!out.isValid())
            out = row.value(0);
    });
    return out;
}

ChangeSet Connection::takeChanges()
{
    ChangeSet out;
    std::swap(out, m_changes);
    out.finish();
    return out;
}

void Connection::onUpdate(void* self, int, const char*, const char* table, long long rowId)
{
    static_cast<Connection*>(self)->m_changes.note(table, rowId);
}
