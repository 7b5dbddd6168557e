#include "database/connection.h"

#include "database/database_error.h"
#include "database/dialect.h"
#include "database/period_index.h"
#include "database/schema.h"
#include "database/server_address.h"
#include "util/private_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// Type ids of the server's result columns (pg_type.oid) that the rows read as numbers.
constexpr Oid boolType = 16;
constexpr Oid int8Type = 20;
constexpr Oid int2Type = 21;
constexpr Oid int4Type = 23;
constexpr Oid float4Type = 700;
constexpr Oid float8Type = 701;
constexpr Oid numericType = 1700;
constexpr Oid byteaType = 17;

// NOTIFY payloads must stay under 8000 bytes.
constexpr qsizetype announcementBytes = 7000;

// The server's numbers as text, read the same whatever the C library's locale says a decimal
// point is (and faster than strtod).
double serverReal(const char* text)
{
    double value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

qint64 serverInteger(const char* text)
{
    qint64 value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

// Takes an optional minus and at least one digit: "-12" passes, while "", "-" and "12.0" do not,
// so a numeric written with a decimal point is treated as a real.
bool isWholeNumber(const char* text)
{
    if (*text == '-')
        ++text;
    if (!*text)
        return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}

// Result column of each column of the table, by the quoted name.
std::vector<int> serverColumnMap(const PGresult* result, const TableInfo& table)
{
    std::vector<int> map;
    for (const auto& column : table.columns) {
        const QByteArray quoted = '"' + column.name.toUtf8() + '"';
        const int c = PQfnumber(result, quoted.constData());
        if (c < 0 && !Row::mayBeAbsent(column))
            throw DatabaseError(QStringLiteral("Result has no column %1").arg(column.name));
        map.push_back(c < 0 ? Row::absent : c);
    }
    return map;
}

} // namespace

// A statement translated for the server, prepared under its own name (empty: not prepared).
struct Connection::ServerStatement {
    QByteArray name;
    Dialect::ServerStatement sql;
};

qint64 toEpochSeconds(const QDateTime& moment)
{
    // Microseconds divided by a million, truncated toward zero.
    return moment.toMSecsSinceEpoch() / 1000;
}

QDateTime fromEpochSeconds(qint64 seconds)
{
    // A local date-time costs a call into the C library for the zone's offset (60 to 80 ns), and a
    // list reads many equal dates (a catalogue's expiry days). The conversion depends on the second
    // alone, so the latest ones are remembered per thread, in a table of fixed size indexed by a hash
    // of the second, small enough to stay in the processor's nearest caches: a scan over years of
    // sales, every second new, then costs no more than converting each (a hash of every second met
    // cost it half as much again, a table of two megabytes a fifth more).
    struct Known {
        qint64 seconds = 0;
        QDateTime moment;
    };
    constexpr int bits = 12; // 4,096 entries, 64 KiB
    thread_local std::unique_ptr<Known[]> known(new Known[size_t(1) << bits]);
    Known& slot = known[size_t(quint64(seconds) * 0x9E3779B97F4A7C15ull >> (64 - bits))];
    if (slot.seconds != seconds || !slot.moment.isValid())
        slot = {seconds, QDateTime::fromSecsSinceEpoch(seconds)};
    return slot.moment;
}

const char* Row::serverText(int resultColumn) const
{
    // The text belongs to the result and goes with it. libpq gives an empty string for NULL, so
    // callers that care test for NULL first.
    return PQgetvalue(m_result, m_row, resultColumn);
}

bool Row::mayBeAbsent(const ColumnInfo& column)
{
    return column.since > 1 && (column.nullable || column.byDefault == ColumnDefault::Initial);
}

bool Row::isNull(int field) const
{
    if (column(field) == absent)
        return true;
    if (m_result)
        return PQgetisnull(m_result, m_row, column(field)) != 0;
    return sqlite3_column_type(m_statement, column(field)) == SQLITE_NULL;
}

void Row::requireNotNull(int field) const
{
    if (column(field) < 0)
        throw DatabaseError(QStringLiteral("The database lacks a column of this version"));
    if (isNull(field))
        throw DatabaseError(
            QStringLiteral("Unexpected NULL in column %1")
                .arg(QString::fromUtf8(m_result ? PQfname(m_result, column(field))
                                                : sqlite3_column_name(m_statement, column(field)))));
}

qint64 Row::integer(int field) const
{
    const int c = column(field);
    if (c < 0)
        return 0; // a later version's flag or count, missing: its initial value
    if (m_result) {
        requireNotNull(field);
        const char* value = serverText(c);
        const Oid type = PQftype(m_result, c);
        if (type == boolType)
            return *value == 't' ? 1 : 0;
        if (type == float8Type || type == float4Type)
            return qint64(serverReal(value)); // toward zero, as SQLite converts a real
        return serverInteger(value);
    }
    // NULL reads as 0: only a 0 needs the second look.
    const qint64 value = sqlite3_column_int64(m_statement, c);
    if (value == 0)
        requireNotNull(field);
    return value;
}

double Row::real(int field) const
{
    if (column(field) < 0)
        return 0;
    if (m_result) {
        requireNotNull(field);
        return serverReal(serverText(column(field)));
    }
    const double value = sqlite3_column_double(m_statement, column(field));
    if (value == 0)
        requireNotNull(field);
    return value;
}

QString Row::text(int field) const
{
    const QByteArrayView bytes = utf8(field);
    return QString::fromUtf8(bytes);
}

QByteArrayView Row::utf8(int field) const
{
    const int c = column(field);
    if (c < 0)
        return {};
    if (m_result) {
        requireNotNull(field);
        return QByteArrayView(serverText(c), PQgetlength(m_result, m_row, c));
    }
    // NULL gives no text: only then is the type asked.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, c));
    if (!data)
        requireNotNull(field);
    return QByteArrayView(data, sqlite3_column_bytes(m_statement, c));
}

QDateTime Row::dateTime(int field) const
{
    return fromEpochSeconds(integer(field));
}

std::optional<qint64> Row::exactInteger(int field) const
{
    const int c = column(field);
    if (c == absent)
        return std::nullopt;
    if (m_result) {
        if (PQgetisnull(m_result, m_row, c))
            return std::nullopt;
        const Oid type = PQftype(m_result, c);
        const bool integral = type == int8Type || type == int4Type || type == int2Type ||
                              (type == numericType && isWholeNumber(serverText(c)));
        if (!integral)
            return std::nullopt;
        return serverInteger(serverText(c));
    }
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
    if (m_result) {
        if (PQgetisnull(m_result, m_row, resultColumn))
            return {};
        const char* text = serverText(resultColumn);
        switch (PQftype(m_result, resultColumn)) {
        case boolType:
            return QVariant::fromValue<qint64>(*text == 't' ? 1 : 0);
        case int2Type:
        case int4Type:
        case int8Type:
            return QVariant::fromValue<qint64>(serverInteger(text));
        case numericType:
            if (isWholeNumber(text))
                return QVariant::fromValue<qint64>(serverInteger(text));
            return serverReal(text);
        case float4Type:
        case float8Type:
            return serverReal(text);
        case byteaType: {
            size_t length = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
            const QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(length));
            PQfreemem(bytes);
            return out;
        }
        default:
            return QString::fromUtf8(text, PQgetlength(m_result, m_row, resultColumn));
        }
    }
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

Connection::Connection(PathProvider pathProvider, Migrations::Upgrade upgrade)
    : m_pathProvider(std::move(pathProvider)), m_upgrade(std::move(upgrade)),
      m_periods(std::make_unique<PeriodIndexes>())
{
}

Connection::~Connection()
{
    close();
}

QString Connection::filePath()
{
    // The provider is asked once and the answer kept; ensureOpen asks again at each opening, so a
    // new location takes effect after close.
    if (m_path.isEmpty())
        m_path = m_pathProvider();
    return m_path;
}

bool Connection::isServer()
{
    return ServerAddress::isServerAddress(filePath());
}

void Connection::ensureOpen()
{
    if (m_db || m_server)
        return;
    const SessionWork opening(*this); // the schema is made whatever the session's state
    m_path = m_pathProvider();
    if (ServerAddress::isServerAddress(m_path)) {
        openServer();
        return;
    }
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        throw DatabaseError(QStringLiteral("Cannot create the folder %1").arg(info.absolutePath()));
    if (m_readOnlyReason.isEmpty()) {
        // The pharmacy's data is for the account that runs the application only; SQLite gives the
        // files it keeps beside the database the database's own permissions.
        PrivateFiles::create(m_path);
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            PrivateFiles::restrict(m_path + QLatin1String(suffix));
    }
    sqlite3* db = nullptr;
    const int access =
        m_readOnlyReason.isEmpty() ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    const int rc = sqlite3_open_v2(m_path.toUtf8().constData(), &db, access | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close(db);
        throw DatabaseError(QStringLiteral("Cannot open %1: %2").arg(m_path, message), code);
    }
    m_db = db;
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    sqlite3_update_hook(m_db, &Connection::onUpdate, this);
    try {
        Migrations::prepare(*this, m_upgrade);
    } catch (...) {
        close();
        throw;
    }
}

// The access mode is fixed when the file is opened, so the connection is closed and the next
// statement opens it in the new mode. An empty reason allows writes again.
void Connection::setReadOnly(const QString& reason)
{
    close();
    m_readOnlyReason = reason;
}

void Connection::close()
{
    // Statements go first: with one of them unfinalized, sqlite3_close_v2 would put off the real
    // close and the file would stay open.
    for (sqlite3_stmt* s : std::as_const(m_statements))
        sqlite3_finalize(s);
    m_statements.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    if (m_server) {
        PQfinish(m_server);
        m_server = nullptr;
        m_serverStatements.reset();
        m_serverWasOpen = false; // closed on purpose: whoever opens again reruns what it needs
    }
    m_unannounced.clear();
    m_changes.clear();
    // Another file may be opened next (a restore): nothing known about this one holds for it.
    m_periods->reset();
}

void Connection::requireWritesAllowed() const
{
    if (writesHeld())
        throw SessionLocked();
}

bool Connection::inTransaction() const
{
    // A transaction that has failed on the server is not idle either: it still needs its ROLLBACK.
    if (m_server)
        return PQtransactionStatus(m_server) != PQTRANS_IDLE;
    return m_db && !sqlite3_get_autocommit(m_db);
}

// Reads the error that the connection holds now, so it must be called before another statement
// overwrites it.
void Connection::fail(const QString& context)
{
    QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("database is not open");
    if (!context.isEmpty())
        message = context + QStringLiteral(": ") + message;
    throw DatabaseError(message, m_db ? sqlite3_extended_errcode(m_db) : 0);
}

static void requireWorkerThread()
{
    // The window must never wait on the database: statements run on the database worker only.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        throw DatabaseError(QStringLiteral("SQL must not run on the user-interface thread"));
}

sqlite3_stmt* Connection::prepare(const QString& sql)
{
    requireWorkerThread();
    ensureOpen();
    sqlite3_stmt* statement = nullptr;
    if (auto it = m_statements.constFind(sql); it != m_statements.constEnd()) {
        statement = *it;
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    } else {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                               &statement, nullptr) != SQLITE_OK)
            fail();
        m_statements.insert(sql, statement);
    }
    // Refused here rather than by the file, so that every write gives the same reason.
    if (!m_readOnlyReason.isEmpty() && !sqlite3_stmt_readonly(statement))
        throw DatabaseError(QStringLiteral("Read only: ") + m_readOnlyReason, SQLITE_READONLY);
    if (writesHeld() && !sqlite3_stmt_readonly(statement))
        throw SessionLocked();
    return statement;
}

void Connection::bind(sqlite3_stmt* statement, const QVariantList& args)
{
    for (int i = 0; i < args.size(); ++i) {
        const QVariant& v = args[i];
        // SQLite numbers placeholders from 1, the list counts from 0.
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
                // Dates are stored as whole seconds, the form Row::dateTime reads back;
                // milliseconds are lost.
                rc = sqlite3_bind_int64(statement, index, toEpochSeconds(v.toDateTime()));
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                // TRANSIENT makes SQLite take its own copy, needed because the local array is gone
                // before the statement is stepped.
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
    if (isServerOpenOrNext())
        return runOnServer(sql, args, nullptr, nullptr);
    sqlite3_stmt* statement = prepare(sql);
    bind(statement, args);
    int rc;
    // Rows are stepped over and discarded, so that a statement which returns some still runs to
    // its end.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // The reset frees the cached statement for its next use and leaves the error of the step
        // on the connection, where fail reads it.
        sqlite3_reset(statement);
        fail();
    }
    sqlite3_reset(statement);
    return sqlite3_changes64(m_db);
}

qint64 Connection::lastInsertRowId() const
{
    // On the server this is the last id that a write's result held, whatever kind of write it was,
    // so ask for it straight after the insert.
    return m_server ? m_serverLastInsertId : sqlite3_last_insert_rowid(m_db);
}

void Connection::forEachRow(const QString& sql, const QVariantList& args, const TableInfo* table,
                            const std::function<void(const Row&)>& visit, Fetch fetch)
{
    if (isServerOpenOrNext()) {
        runOnServer(sql, args, table, &visit, fetch);
        return;
    }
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
            if (it == byName.constEnd() && !Row::mayBeAbsent(column)) {
                sqlite3_reset(statement);
                throw DatabaseError(QStringLiteral("Result has no column %1").arg(column.name));
            }
            map.push_back(it == byName.constEnd() ? Row::absent : *it);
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

// Gives the first value of column 0 that is not NULL, though every row is still read. No such
// value gives an invalid QVariant, which toLongLong turns into 0.
QVariant Connection::scalar(const QString& sql, const QVariantList& args)
{
    QVariant out;
    forEachRow(sql, args, nullptr, [&](const Row& row) {
        if (!out.isValid())
            out = row.value(0);
    });
    return out;
}

void Connection::forgetChanges()
{
    m_changes.clear();
    m_unannounced.clear();
}

ChangeSet Connection::takeChanges()
{
    ChangeSet out;
    // The swap leaves an empty set behind, so each change is handed out once; finish puts the ids
    // in the order TableChange promises.
    std::swap(out, m_changes);
    out.finish();
    return out;
}

// Runs inside sqlite3_step, where SQLite forbids the hook to change the connection, so it does no
// more than note the row.
void Connection::onUpdate(void* self, int, const char*, const char* table, long long rowId)
{
    static_cast<Connection*>(self)->m_changes.note(table, rowId);
}

// ---- PostgreSQL server ----

bool Connection::isServerOpenOrNext()
{
    if (m_server)
        return true;
    if (m_db)
        return false;
    return ServerAddress::isServerAddress(filePath());
}

void Connection::openServer()
{
    QString problem;
    m_address = ServerAddress::parse(m_path, &problem);
    if (!m_address)
        throw DatabaseError(problem);
    const ServerAddress* address = &*m_address;
    // These are defaults for what the address leaves out; its own settings come after and win.
    // Keepalives tell a server gone silent (a cable pulled) within half a minute.
    QList<QPair<QByteArray, QByteArray>> settings{
        {"connect_timeout", "10"},   {"application_name", "quorvel-pharmacy"},
        {"client_encoding", "UTF8"}, {"keepalives", "1"},
        {"keepalives_idle", "10"},   {"keepalives_interval", "5"},
        {"keepalives_count", "3"}};
    settings << address->settings();
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [keyword, value] : std::as_const(settings)) {
        keywords.push_back(keyword.constData());
        values.push_back(value.constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* server = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (PQstatus(server) != CONNECTION_OK) {
        const QString reason = address->scrub(QString::fromUtf8(PQerrorMessage(server)).trimmed());
        PQfinish(server);
        throw DatabaseError(
            QStringLiteral("Cannot reach the database server at %1: %2").arg(address->redacted(), reason));
    }
    // "relation already exists, skipping" and the like are for a console, not for this program.
    PQsetNoticeProcessor(
        server, [](void*, const char*) {}, nullptr);
    m_server = server;
    m_serverStatements = std::make_unique<QHash<QString, ServerStatement>>();
    const bool reopened = m_serverWasOpen;
    try {
        settleLostBackend();
        Migrations::prepare(*this, m_upgrade);
        // The channel on which the connections to these tables tell each other which rows they
        // changed: one per schema, so that two pharmacies on one server hear only their own.
        m_channel = "quorvel_" + scalar(QStringLiteral("SELECT current_schema()")).toString().toUtf8();
        char* quoted = PQescapeIdentifier(m_server, m_channel.constData(), size_t(m_channel.size()));
        const QByteArray listen = QByteArray("LISTEN ") + quoted;
        PQfreemem(quoted);
        PGresult* listening = PQexec(m_server, listen.constData());
        if (PQresultStatus(listening) != PGRES_COMMAND_OK)
            failOnServer(listening);
        PQclear(listening);
    } catch (...) {
        // Still a connection that was open before: the next opening reads everything again.
        const bool wasOpen = m_serverWasOpen;
        close();
        m_serverWasOpen = wasOpen;
        throw;
    }
    m_changes.clear();
    m_serverWasOpen = true;
    // Back after the server was lost: whatever the other tills wrote meanwhile went unheard.
    if (reopened)
        m_changes = ChangeSet::everything();
}

Connection::ServerStatement Connection::statementOnServer(const QString& sql, bool prepared)
{
    auto it = m_serverStatements->find(sql);
    if (it == m_serverStatements->end())
        it = m_serverStatements->insert(sql, ServerStatement{{}, Dialect::toServer(sql)});
    if (prepared && it->name.isEmpty()) {
        const QByteArray name = "q" + QByteArray::number(++m_serverPrepared);
        PGresult* result = PQprepare(m_server, name.constData(), it->sql.text.constData(), 0, nullptr);
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            failOnServer(result);
        PQclear(result);
        it->name = name;
    }
    return *it;
}

qint64 Connection::runOnServer(const QString& sql, const QVariantList& args, const TableInfo* table,
                               const std::function<void(const Row&)>* visit, Fetch fetch)
{
    requireWorkerThread();
    if (m_sliceAsked)
        throw DatabaseError(QStringLiteral("A read fetched in slices ran a statement of its own"));
    ensureOpen();
    if (!visit)
        fetch = Fetch::Whole;
    const ServerStatement statement = statementOnServer(sql, fetch == Fetch::Whole);
    const QString& written = statement.sql.writtenTable;
    if (!written.isEmpty())
        fetch = Fetch::Whole; // a write's ids are noted from its whole result
    if (!m_readOnlyReason.isEmpty() && !written.isEmpty())
        throw DatabaseError(QStringLiteral("Read only: ") + m_readOnlyReason, SQLITE_READONLY);
    if (writesHeld() && !written.isEmpty())
        throw SessionLocked();
    if (statement.sql.isCommit)
        announceOnServer(); // delivered by the server when, and only if, the commit succeeds

    // Values go as text and the server reads them as the types the statement gives its
    // placeholders; byte arrays go as they are.
    std::vector<QByteArray> storage(size_t(args.size()));
    std::vector<const char*> values(size_t(args.size()), nullptr);
    std::vector<int> lengths(size_t(args.size()), 0);
    std::vector<int> formats(size_t(args.size()), 0);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QVariant& v = args[i];
        if (v.isNull())
            continue;
        QByteArray& text = storage[size_t(i)];
        switch (v.metaType().id()) {
        case QMetaType::Bool:
            text = v.toBool() ? "1" : "0";
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            text = QByteArray::number(v.toDouble(), 'g', 17);
            break;
        case QMetaType::QDateTime:
            text = QByteArray::number(toEpochSeconds(v.toDateTime()));
            break;
        case QMetaType::QByteArray:
            text = v.toByteArray();
            formats[size_t(i)] = 1;
            break;
        default:
            text = v.toString().toUtf8();
            break;
        }
        values[size_t(i)] = text.constData();
        lengths[size_t(i)] = int(text.size());
    }
    if (fetch == Fetch::InSlices) {
        fetchInSlices(statement, values, lengths, formats, table, *visit);
        return 0;
    }
    // The whole result at once: a visit may run statements of its own on this connection (a
    // live list counts its rows while the first ones are on their way), which a result still
    // streaming from the server would not allow.
    // A COMMIT, or a write outside a transaction, that the connection loses on the way may have
    // been done all the same: its failure is an OutcomeUnknown.
    const bool outcomeAtStake = statement.sql.isCommit || (!written.isEmpty() && !inTransaction());
    PGresult* result = fetch == Fetch::Planned
                           ? PQexecParams(m_server, statement.sql.text.constData(), int(args.size()), nullptr,
                                          values.data(), lengths.data(), formats.data(), 0)
                           : PQexecPrepared(m_server, statement.name.constData(), int(args.size()),
                                            values.data(), lengths.data(), formats.data(), 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        m_outcomeAtStake = outcomeAtStake;
        failOnServer(result);
    }
    const std::unique_ptr<PGresult, void (*)(PGresult*)> owned(result, PQclear);
    const qint64 changed = std::strtoll(PQcmdTuples(result), nullptr, 10);
    const int rows = PQntuples(result);
    if (!written.isEmpty()) {
        int idColumn = -1;
        for (int c = 0; c < PQnfields(result); ++c)
            if (qstrcmp(PQfname(result, c), "id") == 0)
                idColumn = c; // the last one: the one the translation appended
        for (int r = 0; idColumn >= 0 && r < rows; ++r) {
            if (PQgetisnull(result, r, idColumn))
                continue;
            m_serverLastInsertId = std::strtoll(PQgetvalue(result, r, idColumn), nullptr, 10);
            noteServerWrite(written, m_serverLastInsertId);
        }
    }
    if (visit && rows > 0) {
        const std::vector<int> map = table ? serverColumnMap(result, *table) : std::vector<int>();
        Row row(result, table ? &map : nullptr);
        for (row.m_row = 0; row.m_row < rows; ++row.m_row)
            (*visit)(row);
    }
    if (statement.sql.isRollback)
        m_unannounced.clear();
    else if (!written.isEmpty() && !inTransaction())
        announceOnServer(); // a write outside a transaction is committed already
    return changed;
}

void Connection::simpleOnServer(const char* sql)
{
    PGresult* result = PQexec(m_server, sql);
    if (PQresultStatus(result) != PGRES_COMMAND_OK)
        failOnServer(result);
    PQclear(result);
}

void Connection::fetchInSlices(const ServerStatement& statement, const std::vector<const char*>& values,
                               const std::vector<int>& lengths, const std::vector<int>& formats,
                               const TableInfo* table, const std::function<void(const Row&)>& visit)
{
    // Rows per slice: a few megabytes of text at most.
    constexpr int sliceRows = 20000;
    // A cursor lives in a transaction: a read outside one gets its own, read-only. Its plan is made
    // for the values given and for reading every row (the planner's default for a cursor is to
    // favour the first tenth).
    const bool ownTransaction = !inTransaction();
    simpleOnServer(ownTransaction ? "BEGIN READ ONLY; SET LOCAL cursor_tuple_fraction = 1"
                                  : "SET LOCAL cursor_tuple_fraction = 1");
    const QByteArray cursor = "quorvel_slices_" + QByteArray::number(++m_openCursors);
    const std::unique_ptr<int, void (*)(int*)> closed(&m_openCursors, [](int* open) { --*open; });
    const QByteArray fetchSql = "FETCH " + QByteArray::number(sliceRows) + " FROM " + cursor;
    try {
        const QByteArray declare = "DECLARE " + cursor + " NO SCROLL CURSOR FOR " + statement.sql.text;
        PGresult* declared = PQexecParams(m_server, declare.constData(), int(values.size()), nullptr,
                                          values.data(), lengths.data(), formats.data(), 0);
        if (PQresultStatus(declared) != PGRES_COMMAND_OK)
            failOnServer(declared);
        PQclear(declared);
        // Each slice is asked for before the one before it is visited, so that the server reads and
        // sends the next rows while the visit takes these in.
        auto askNext = [&] {
            if (!PQsendQuery(m_server, fetchSql.constData()))
                failOnServer(nullptr);
            m_sliceAsked = true;
        };
        auto takeNext = [&] {
            PGresult* slice = PQgetResult(m_server);
            while (PGresult* end = PQgetResult(m_server)) // none: the command has one result
                PQclear(end);
            m_sliceAsked = false;
            if (PQresultStatus(slice) != PGRES_TUPLES_OK)
                failOnServer(slice);
            return std::unique_ptr<PGresult, void (*)(PGresult*)>(slice, PQclear);
        };
        std::vector<int> map;
        askNext();
        for (;;) {
            const auto slice = takeNext();
            const int rows = PQntuples(slice.get());
            const bool more = rows == sliceRows;
            if (more)
                askNext();
            if (table && map.empty() && rows > 0)
                map = serverColumnMap(slice.get(), *table);
            Row row(slice.get(), table ? &map : nullptr);
            for (row.m_row = 0; row.m_row < rows; ++row.m_row) {
                visit(row);
                // Takes in what has arrived of the next slice, so that the server never waits for
                // room to send it.
                if (more && row.m_row % 1024 == 1023)
                    PQconsumeInput(m_server);
            }
            if (!more)
                break;
        }
        const QByteArray close = "CLOSE " + cursor + (ownTransaction ? "; COMMIT" : "");
        simpleOnServer(close.constData());
    } catch (...) {
        if (m_server && m_sliceAsked) { // the visit failed with a slice on its way: it is dropped
            while (PGresult* pending = PQgetResult(m_server))
                PQclear(pending);
        }
        m_sliceAsked = false;
        // A failed statement aborted the transaction: ours ends here, the caller's is the caller's.
        if (m_server && ownTransaction)
            PQclear(PQexec(m_server, "ROLLBACK"));
        else if (m_server && PQtransactionStatus(m_server) == PQTRANS_INTRANS)
            PQclear(PQexec(m_server, QByteArray("CLOSE " + cursor).constData()));
        throw;
    }
}

// Two lists, because they empty at different times: m_changes when this process takes it,
// m_unannounced when it is sent. Our own announcements are ignored on return, so the first list is
// how this process learns of its own writes.
void Connection::noteServerWrite(const QString& table, qint64 id)
{
    const QByteArray name = table.toUtf8();
    m_changes.note(name.constData(), id);
    m_unannounced.note(name.constData(), id);
}

// For a table whose changed rows were not reported one by one. It sends nothing itself; the mark
// goes out with the next announcement.
void Connection::noteRewritten(const QString& table)
{
    const QByteArray name = table.toUtf8();
    m_changes.noteMany(name.constData());
    m_unannounced.noteMany(name.constData());
}

void Connection::announceOnServer()
{
    if (m_unannounced.isEmpty())
        return;
    // Duplicates go first, to keep the text short. 1,200 six-digit ids of drugs would still take
    // 8,405 bytes, past the limit of 7,000, and are sent as "drugs:*".
    m_unannounced.finish();
    const QByteArray payload = m_unannounced.toAnnouncement(announcementBytes);
    m_unannounced.clear();
    const char* values[] = {m_channel.constData(), payload.constData()};
    PGresult* result =
        PQexecParams(m_server, "SELECT pg_notify($1, $2)", 2, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
        failOnServer(result);
    PQclear(result);
}

bool Connection::receiveAnnouncements()
{
    if (!m_server)
        return reconnectIfLost();
    if (!PQconsumeInput(m_server)) {
        if (PQstatus(m_server) == CONNECTION_BAD) {
            PQfinish(m_server);
            m_server = nullptr;
            m_lostBackend = m_backend;
            m_serverStatements.reset(); // the next statement connects again
        }
        return false;
    }
    bool heard = false;
    const int self = PQbackendPID(m_server);
    while (PGnotify* note = PQnotifies(m_server)) {
        if (note->be_pid != self && m_channel == note->relname) {
            m_changes.addAnnouncement(QByteArrayView(note->extra));
            heard = true;
        }
        PQfreemem(note);
    }
    return heard;
}

// After a connection was lost, its session may live on at the server for a moment: finishing a
// COMMIT it had received, or holding the locks of a transaction it will roll back. Until it is
// gone nobody can say whether that COMMIT took, so it is ended (only that session: its process id
// and start time are this connection's) and waited for before anything else is asked.
void Connection::settleLostBackend()
{
    if (m_lostBackend) {
        const QByteArray pid = QByteArray::number(m_lostBackend->pid);
        const char* values[] = {pid.constData(), m_lostBackend->started.constData()};
        PGresult* result = PQexecParams(m_server,
                                        "SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                        "WHERE pid = $1::integer AND backend_start::text = $2",
                                        2, nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(result) != PGRES_TUPLES_OK)
            failOnServer(result);
        const bool lingers = PQntuples(result) > 0 && *PQgetvalue(result, 0, 0) != 't';
        PQclear(result);
        if (lingers)
            throw DatabaseError(QStringLiteral("The database server cannot be reached: the lost connection's "
                                               "work has not ended yet"));
        m_lostBackend.reset();
    }
    PGresult* own = PQexec(m_server, "SELECT pg_backend_pid(), backend_start::text FROM pg_stat_activity "
                                     "WHERE pid = pg_backend_pid()");
    if (PQresultStatus(own) != PGRES_TUPLES_OK)
        failOnServer(own);
    m_backend.reset();
    if (PQntuples(own) > 0)
        m_backend = LostBackend{std::atoi(PQgetvalue(own, 0, 0)), QByteArray(PQgetvalue(own, 0, 1))};
    PQclear(own);
}

bool Connection::reconnectIfLost()
{
    if (m_server || !m_serverWasOpen)
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastReconnect < reconnectPause)
        return false;
    m_lastReconnect = now;
    try {
        ensureOpen(); // everything is read again: the other tills' writes meanwhile went unheard
        return true;
    } catch (const std::exception&) {
        return false; // still away; tried again after the pause
    }
}

void Connection::failOnServer(pg_result* result, const QString& context)
{
    QString message =
        QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(m_server)).trimmed();
    if (message.startsWith(QLatin1String("ERROR:")))
        message = message.mid(6).trimmed();
    const QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    int code = state.isEmpty() ? 0 : Dialect::sqliteCodeForSqlState(state);
    if (result)
        PQclear(result);
    const bool lost = PQstatus(m_server) == CONNECTION_BAD;
    if (lost) {
        // Lost: nothing of an open transaction was stored, unless the loss came with its COMMIT
        // (or a write of its own) on the way. The next statement connects again, after the old
        // session is gone.
        PQfinish(m_server);
        m_server = nullptr;
        m_serverStatements.reset();
        m_unannounced.clear();
        m_lostBackend = m_backend;
        message = QStringLiteral("The database server cannot be reached: ") + message;
        code = 0;
    }
    if (!context.isEmpty())
        message = context + QStringLiteral(": ") + message;
    if (m_address)
        message = m_address->scrub(message);
    if (lost && std::exchange(m_outcomeAtStake, false))
        throw OutcomeUnknown(message);
    m_outcomeAtStake = false;
    throw DatabaseError(message, code);
}
