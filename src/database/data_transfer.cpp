#include "database/data_transfer.h"

#include "database/database_error.h"
#include "database/migrations.h"
#include "database/schema.h"

#include <QDebug>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <limits>
#include <thread>

namespace Transfer {

namespace {

// Rows read from the source per statement, and written per INSERT: one round trip to a server
// carries many rows, well under both databases' limits on bound values.
constexpr qint64 pageRows = 5000;
// Divides pageRows evenly: a full page of 5000 rows goes out as 25 full batches and leaves nothing
// over.
constexpr qsizetype batchRows = 200;

// Escapes nothing, so the name must not contain a double quote itself.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// For columns id and name and rows = 2 this gives VALUES (?,?),(?,?), so the values must be bound
// row after row, each row in column order.
QString insertOf(const TableInfo& table, qsizetype rows)
{
    QStringList names;
    for (const QString& name : table.columnNames())
        names << quoted(name);
    const QString one = QLatin1Char('(') +
                        QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(quoted(table.name), names.join(QStringLiteral(", ")),
             QStringList(rows, one).join(QLatin1Char(',')));
}

int versionOf(Connection& c)
{
    return std::clamp(Migrations::recordedVersion(c), 1, Schema::version);
}

// The data tables of the earlier of two databases' versions (this release's at most).
QList<TableInfo> tablesOf(Connection& a, Connection& b)
{
    return Migrations::dataTables(std::min(versionOf(a), versionOf(b)));
}

void rollbackQuietly(Connection& c)
{
    try {
        // A connection may have failed before its BEGIN or have committed already; ROLLBACK would
        // then be an error of its own.
        if (c.inTransaction())
            c.execute(QStringLiteral("ROLLBACK"));
    } catch (const std::exception&) {
        // the failure that brought us here is the one to report
    }
}

} // namespace

bool isEmpty(Connection& c)
{
    for (const TableInfo& table : Migrations::dataTablesOf(c))
        if (c.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(quoted(table.name)))
                .toLongLong() != 0)
            return false;
    return true;
}

void copyRows(Connection& from, Connection& to, const Progress& progress)
{
    const QList<TableInfo> tables = tablesOf(from, to);
    qint64 total = 0;
    for (const TableInfo& table : tables)
        total += from.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(table.name))).toLongLong();
    qint64 done = 0;
    for (const TableInfo& entry : tables) {
        const TableInfo* table = &entry;
        const int width = int(table->columns.size());
        QStringList names;
        for (const QString& name : table->columnNames())
            names << quoted(name);
        const QString page = QStringLiteral("SELECT %1 FROM %2 WHERE id > ? ORDER BY id LIMIT %3")
                                 .arg(names.join(QStringLiteral(", ")), quoted(table->name))
                                 .arg(pageRows);
        const QString fullBatch = insertOf(*table, batchRows);
        QVariantList batch;
        auto flush = [&] {
            const qsizetype rows = batch.size() / width;
            if (rows == 0)
                return;
            to.execute(rows == batchRows ? fullBatch : insertOf(*table, rows), batch);
            batch.clear();
            done += rows;
            if (progress)
                progress(done, total);
        };
        qint64 lastId = std::numeric_limits<qint64>::min();
        for (;;) {
            qint64 read = 0;
            from.forEachRow(page, {lastId}, nullptr, [&](const Row& row) {
                for (int column = 0; column < width; ++column)
                    batch << row.value(column);
                lastId = row.value(0).toLongLong(); // the id comes first in every table
                ++read;
                if (batch.size() / width == batchRows)
                    flush();
            });
            flush();
            if (read < pageRows)
                break;
        }
    }
}

qint64 lastIdUsed(Connection& c, const TableInfo& table)
{
    // Ids are never given twice, even after their rows were deleted: sale items keep naming a
    // deleted drug, and a new drug under its id would take over its history.
    const qint64 largest =
        c.scalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM %1").arg(quoted(table.name))).toLongLong();
    // Both queries turn a counter that was never used into 0: last_value is NULL until the
    // sequence first gives an id, and sqlite_sequence has no row for the table until its first
    // insert.
    const qint64 counted =
        c.isServer()
            ? c.scalar(QStringLiteral("SELECT COALESCE(last_value, 0) FROM pg_sequences WHERE schemaname = "
                                      "current_schema() AND sequencename = ?"),
                       {QString(table.name + QStringLiteral("_id_seq"))})
                  .toLongLong()
            : c.scalar(QStringLiteral("SELECT COALESCE((SELECT seq FROM sqlite_sequence WHERE name = ?), 0)"),
                       {table.name})
                  .toLongLong();
    // Either can be ahead: deleting the newest rows lowers the maximum, while rows inserted with
    // explicit ids do not advance a PostgreSQL sequence. With ids up to 40 present and 57 once
    // given, the result is 57.
    return std::max(largest, counted);
}

void keepIdsPast(Connection& target, Connection& source)
{
    const QList<TableInfo> tables = tablesOf(target, source);
    for (const TableInfo& entry : tables) {
        const TableInfo* table = &entry;
        const qint64 used = std::max(lastIdUsed(target, *table), lastIdUsed(source, *table));
        if (used == 0)
            continue;
        if (target.isServer()) {
            target.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, 'id'), ?, true)"),
                          {table->name, used});
        } else {
            target.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"),
                           {QVariant(used), table->name});
            target.execute(
                QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, ? WHERE NOT EXISTS "
                               "(SELECT 1 FROM sqlite_sequence WHERE name = ?)"),
                {table->name, QVariant(used), table->name});
        }
    }
}

void clearServer(Connection& server)
{
    const QList<TableInfo> tables = Migrations::dataTablesOf(server);
    QStringList names;
    for (const TableInfo& table : tables)
        names << quoted(table.name);
    server.execute(QStringLiteral("TRUNCATE ") + names.join(QStringLiteral(", ")));
    for (const TableInfo& table : tables)
        server.noteRewritten(table.name);
}

void analyse(Connection& server)
{
    // The rows are committed by now: statistics left stale must not turn the move into a failure.
    try {
        server.execute(QStringLiteral("ANALYZE"));
    } catch (const std::exception& e) {
        qWarning() << "Refreshing the server's planner statistics failed:" << e.what();
    }
}

qint64 migrateFile(const QString& filePath, const QString& serverUrl, const Progress& progress,
                   Migrations::Upgrade fileUpgrade)
{
    if (!QFileInfo(filePath).isFile())
        throw DatabaseError(QStringLiteral("There is no database file at %1").arg(filePath));
    qint64 copied = 0;
    std::exception_ptr failure;
    // Statements run on a thread of their own, never on the one that owns the application object.
    std::thread worker([&] {
        try {
            Connection file([filePath] { return filePath; }, std::move(fileUpgrade));
            Connection server([serverUrl] { return serverUrl; });
            // The file first: one that cannot be moved (a later release's) leaves the server untouched.
            file.execute(QStringLiteral("BEGIN"));
            server.execute(QStringLiteral("BEGIN"));
            try {
                // Under the lock that start-up takes to make the tables: no till writes meanwhile.
                server.execute(QStringLiteral("LOCK TABLE settings IN EXCLUSIVE MODE"));
                if (!isEmpty(server))
                    throw DatabaseError(
                        QStringLiteral("The server's database already holds data: migrate only into "
                                       "an empty database"));
                copyRows(file, server, [&](qint64 done, qint64 total) {
                    copied = done;
                    if (progress)
                        progress(done, total);
                });
                keepIdsPast(server, file);
                server.execute(QStringLiteral("COMMIT"));
                file.execute(QStringLiteral("COMMIT"));
                analyse(server);
            } catch (...) {
                rollbackQuietly(server);
                rollbackQuietly(file);
                throw;
            }
        } catch (...) {
            failure = std::current_exception();
        }
    });
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return copied;
}

} // namespace Transfer
