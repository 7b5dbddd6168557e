#include "database/backup_operations.h"

#include "database/data_transfer.h"
#include "database/database_check.h"
#include "database/database_error.h"
#include "database/migrations.h"
#include "database/schema.h"
#include "util/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace Ops {
namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The file and what SQLite may have put beside it.
void removeWithJournals(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Data reaches the disk before the file takes its final name.
void syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw DatabaseError(QStringLiteral("Cannot open %1: %2").arg(path, systemError()));
    const int rc = ::fsync(fd);
    const QString error = rc != 0 ? systemError() : QString();
    ::close(fd);
    if (rc != 0)
        throw DatabaseError(QStringLiteral("Cannot write %1: %2").arg(path, error));
}

// Makes a rename in the folder durable. Some file systems cannot sync a folder; the rename has
// happened all the same, so that is not an error.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Atomically replaces `to` with `from` (both in the same folder).
void renameOver(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw DatabaseError(QStringLiteral("Cannot rename %1 to %2: %3").arg(from, to, systemError()));
    syncFolder(QFileInfo(to).absolutePath());
}

void copyBytes(const QString& from, const QString& to, const std::function<void(qint64)>& copied)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Cannot read %1: %2").arg(from, source.errorString()));
    PrivateFiles::create(to);
    PrivateFiles::restrict(to);
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DatabaseError(QStringLiteral("Cannot write %1: %2").arg(to, target.errorString()));
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0)
            throw DatabaseError(QStringLiteral("Cannot read %1: %2").arg(from, source.errorString()));
        if (n == 0)
            break;
        if (target.write(buffer, n) != n)
            throw DatabaseError(QStringLiteral("Cannot write %1: %2").arg(to, target.errorString()));
        if (copied)
            copied(n);
    }
    if (!target.flush())
        throw DatabaseError(QStringLiteral("Cannot write %1: %2").arg(to, target.errorString()));
}

// The rows of each data table of the database's version.
using RowCounts = QList<QPair<QString, qint64>>;

RowCounts rowCounts(Connection& c)
{
    RowCounts counts;
    for (const TableInfo& table : Migrations::dataTablesOf(c))
        counts.append({table.name,
                       c.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table.name)).toLongLong()});
    return counts;
}

// A connection of its own to a file other than the database, closed with the object.
class OtherFile final {
public:
    OtherFile(const QString& path, int flags) : m_path(path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
            const int code = sqlite3_extended_errcode(m_db);
            sqlite3_close(m_db);
            m_db = nullptr;
            throw DatabaseError(QStringLiteral("Cannot open %1: %2").arg(path, message), code);
        }
        sqlite3_extended_result_codes(m_db, 1);
    }
    ~OtherFile() { sqlite3_close(m_db); }
    OtherFile(const OtherFile&) = delete;
    OtherFile& operator=(const OtherFile&) = delete;

    sqlite3* handle() { return m_db; }
    [[noreturn]] void fail() const
    {
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_extended_errcode(m_db));
    }
    QString text(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            fail();
        QString out;
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail();
        return out;
    }
    // Closes now, reporting a failure to finish the file.
    void close()
    {
        if (sqlite3_close(m_db) != SQLITE_OK)
            fail();
        m_db = nullptr;
    }

private:
    QString m_path;
    sqlite3* m_db = nullptr;
};

// Copies every page of `from` into the destination, whatever another process writes meanwhile
// (each step retries while the file is busy).
void copyPages(sqlite3* from, OtherFile& destination, qint64 pageSize, const CopyProgress& progress)
{
    sqlite3_backup* backup = sqlite3_backup_init(destination.handle(), "main", from, "main");
    if (!backup)
        destination.fail();
    int rc;
    int waits = 0;
    do {
        rc = sqlite3_backup_step(backup, 256);
        if (progress) {
            const qint64 pages = sqlite3_backup_pagecount(backup);
            progress((pages - sqlite3_backup_remaining(backup)) * pageSize, pages * pageSize);
        }
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++waits > 250)
                break;
            sqlite3_sleep(20);
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        destination.fail();
}

// Copies the database page by page inside one read transaction of the connection: the copy is the
// committed state at its start, and a writer elsewhere waits until it is done. Gives the row counts
// of that state. Inside the write transaction of an upgrade, before it has written anything, the
// committed state cannot change either; SQLite copies no database through a connection that is
// writing it, so a second connection of its own reads the pages then.
RowCounts copyConsistently(Connection& c, const QString& target, const CopyProgress& progress)
{
    PrivateFiles::create(target);
    OtherFile destination(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    const qint64 pageSize = c.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    if (c.inTransaction()) {
        const RowCounts counts = rowCounts(c);
        OtherFile source(c.filePath(), SQLITE_OPEN_READONLY);
        copyPages(source.handle(), destination, pageSize, progress);
        destination.close();
        return counts;
    }
    c.execute(QStringLiteral("BEGIN"));
    try {
        const RowCounts counts = rowCounts(c); // starts the read transaction
        copyPages(c.handle(), destination, pageSize, progress);
        c.execute(QStringLiteral("COMMIT"));
        destination.close();
        return counts;
    } catch (...) {
        if (c.inTransaction())
            c.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// A server's committed state, as of the start of one read-only snapshot, written row by row into a
// new file of the application's own format, of the server's version (or this release's, when the
// server's is newer). Gives the row counts of that state.
RowCounts copyFromServer(Connection& server, const QString& target, const CopyProgress& progress)
{
    const int version = std::min(Migrations::recordedVersion(server), Schema::version);
    Connection file([target] { return target; }, {.steps = Migrations::upTo(version)});
    server.execute(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    try {
        const RowCounts counts = rowCounts(server);
        file.execute(QStringLiteral("BEGIN IMMEDIATE"));
        Transfer::copyRows(server, file, progress);
        Transfer::keepIdsPast(file, server);
        file.execute(QStringLiteral("COMMIT"));
        server.execute(QStringLiteral("COMMIT"));
        file.close();
        return counts;
    } catch (...) {
        if (server.inTransaction())
            server.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// The chosen file as SQLite reads it, at staging: a file in WAL mode keeps its newest rows in the
// "-wal" beside it, which is copied too and folded into the copy (the check that follows reads
// the file alone).
void stageChosenFile(const QString& source, const QString& staging,
                     const std::function<void(const QString& from, const QString& to)>& copy)
{
    copy(source, staging);
    const QString wal = source + QStringLiteral("-wal");
    if (!QFileInfo::exists(wal))
        return;
    copy(wal, staging + QStringLiteral("-wal"));
    OtherFile file(staging, SQLITE_OPEN_READWRITE);
    file.text("PRAGMA wal_checkpoint(TRUNCATE)");
    file.close();
    for (const char* suffix : {"-wal", "-shm"})
        QFile::remove(staging + QLatin1String(suffix));
}

// A backup that passed the check of its own version, brought to the version the live connection
// works at (without a copy: it is one) and proven again against that version's schema.
void bringUpToDate(const QString& staging, const Migrations::Upgrade& live)
{
    const int before = OtherFile(staging, SQLITE_OPEN_READONLY).text("PRAGMA user_version").toInt();
    try {
        Connection file([staging] { return staging; }, {.steps = live.steps});
        file.ensureOpen();
    } catch (const NewerSchema& e) {
        throw BackupRefused(e.text());
    }
    if (before == Migrations::versionAfter(live.steps))
        return;
    if (const QString problem = DatabaseCheck::checkDatabaseFile(staging); !problem.isEmpty())
        throw DatabaseError(QStringLiteral("The upgraded backup failed its check: ") + problem);
}

// A proven backup file put onto the server in one transaction: every table emptied and filled from
// the file, ids kept. The other tills hear of every table.
void restoreOnServer(Connection& server, const QString& source, const QString& formerCopy,
                     const CopyProgress& progress, const FileCopier& copyFile)
{
    // The chosen file is copied first and the copy proven: what is checked is what is put in place.
    const QString staging = formerCopy + restoreStagingSuffix;
    removeWithJournals(staging);
    try {
        stageChosenFile(source, staging, [&](const QString& from, const QString& to) {
            if (copyFile)
                copyFile(from, to);
            else
                copyBytes(from, to, {});
        });
        if (const QString refusal = DatabaseCheck::backupRefusal(staging); !refusal.isEmpty())
            throw BackupRefused(refusal);
        bringUpToDate(staging, server.upgrade());
        // Kept so that the restore can be undone, as the file mode keeps the former file.
        try {
            backupDatabase(server, formerCopy, {}, BackupCheck::Unverified);
        } catch (const DatabaseError& e) {
            throw DatabaseError(QStringLiteral("Could not keep the current database: ") + e.text(),
                                e.sqliteCode());
        }
        Connection file([staging] { return staging; });
        file.setReadOnly(QStringLiteral("a backup being restored"));
        server.execute(QStringLiteral("BEGIN"));
        try {
            Transfer::clearServer(server);
            Transfer::copyRows(file, server, progress);
            Transfer::keepIdsPast(server, file);
            server.execute(QStringLiteral("COMMIT"));
            Transfer::analyse(server);
        } catch (...) {
            if (server.inTransaction())
                server.execute(QStringLiteral("ROLLBACK"));
            server.forgetChanges();
            throw;
        }
        file.close();
        removeWithJournals(staging);
    } catch (...) {
        removeWithJournals(staging);
        throw;
    }
}

void verifyCopy(const QString& copy, const RowCounts& expected)
{
    // A copy of a later release's file (backed up by a read-only start) is as new as its source.
    if (const QString problem = DatabaseCheck::checkDatabaseStructure(copy, DatabaseCheck::Newer::Accepted);
        !problem.isEmpty())
        throw DatabaseError(QStringLiteral("The copy failed its check: ") + problem);
    OtherFile file(copy, SQLITE_OPEN_READONLY);
    for (const auto& [table, rows] : expected) {
        const QByteArray sql = QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table).toUtf8();
        if (file.text(sql.constData()).toLongLong() != rows)
            throw DatabaseError(
                QStringLiteral("The copy failed its check: the table %1 does not hold the rows of "
                               "the database")
                    .arg(table));
    }
}

// The copy being written sits beside its final name, hidden, until it is proven.
QString temporaryNameFor(const QString& target)
{
    const QFileInfo info(target);
    return QDir(info.absolutePath()).filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".part"));
}

// Copies that a killed process left half-written in the folder.
void removeStaleCopies(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({QStringLiteral(".*.db.part"), QStringLiteral(".*.db.part-journal")},
                       QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
}

void useOwnJournalMode(const QString& path)
{
    OtherFile file(path, SQLITE_OPEN_READWRITE);
    const QString mode = file.text("PRAGMA journal_mode = DELETE");
    if (mode != QLatin1String("delete"))
        throw DatabaseError(
            QStringLiteral("The file cannot be switched to the journal mode of this system (%1)").arg(mode));
    file.close();
    for (const char* suffix : {"-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

void backupDatabase(Connection& c, const QString& target, const CopyProgress& progress, BackupCheck check)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        throw DatabaseError(QStringLiteral("Could not create the folder %1").arg(folder));
    removeStaleCopies(folder);
    const QString temporary = temporaryNameFor(target);
    removeWithJournals(temporary);
    try {
        c.ensureOpen();
        const RowCounts counts =
            c.isServer() ? copyFromServer(c, temporary, progress) : copyConsistently(c, temporary, progress);
        if (check == BackupCheck::Verified)
            verifyCopy(temporary, counts);
        syncFile(temporary);
        renameOver(temporary, target);
    } catch (...) {
        removeWithJournals(temporary);
        throw;
    }
}

void restoreDatabase(Connection& c, const QString& source, const QString& formerCopy,
                     const CopyProgress& progress, const FileCopier& copyFile)
{
    if (!c.readOnlyReason().isEmpty())
        throw DatabaseError(QStringLiteral("Read only: ") + c.readOnlyReason());
    if (!QFileInfo(source).isFile())
        throw DatabaseError(QStringLiteral("Backup file not found"));
    // The former file is kept beside the backups, in a folder that a till without a backup yet
    // does not have.
    if (const QString folder = QFileInfo(formerCopy).absolutePath(); !QDir().mkpath(folder))
        throw DatabaseError(QStringLiteral("Could not create the folder %1").arg(folder));
    if (c.isServer()) {
        restoreOnServer(c, source, formerCopy, progress, copyFile);
        return;
    }
    const QString databaseFile = c.filePath();
    const QString staging = databaseFile + restoreStagingSuffix;
    const bool hasFormer = QFileInfo::exists(databaseFile);
    const qint64 total = QFileInfo(source).size() + (hasFormer ? QFileInfo(databaseFile).size() : 0);
    qint64 done = 0;
    auto report = [&](qint64 n) {
        done += n;
        if (progress)
            progress(done, total);
    };
    removeWithJournals(staging);
    try {
        // The chosen file is copied first and the copy proven: what is checked is what is put in place.
        stageChosenFile(source, staging, [&](const QString& from, const QString& to) {
            if (copyFile) {
                copyFile(from, to);
                report(QFileInfo(to).size());
            } else {
                copyBytes(from, to, report);
            }
        });
        if (const QString refusal = DatabaseCheck::backupRefusal(staging); !refusal.isEmpty())
            throw BackupRefused(refusal);
        useOwnJournalMode(staging);
        bringUpToDate(staging, c.upgrade());
        syncFile(staging);
        if (hasFormer) {
            const qint64 before = done;
            try {
                backupDatabase(
                    c, formerCopy,
                    [&](qint64 copied, qint64) {
                        done = before + copied;
                        if (progress)
                            progress(done, total);
                    },
                    BackupCheck::Unverified);
            } catch (const DatabaseError& e) {
                throw DatabaseError(QStringLiteral("Could not keep the current database: ") + e.text(),
                                    e.sqliteCode());
            }
        }
        // Closed cleanly, the database has no hot journal: nothing beside it belongs to the new file.
        c.close();
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(databaseFile + QLatin1String(suffix));
        renameOver(staging, databaseFile);
    } catch (...) {
        removeWithJournals(staging);
        throw;
    }
}

QStringList recoverInterruptedRestore(const QString& databasePath)
{
    QStringList done;
    const QString staging = databasePath + restoreStagingSuffix;
    if (QFileInfo::exists(staging)) {
        removeWithJournals(staging);
        done << QStringLiteral("Removed the unfinished restore copy %1").arg(staging);
    }
    const QString safety = databasePath + legacySafetyCopySuffix;
    if (QFileInfo::exists(safety)) {
        if (!QFileInfo::exists(databasePath)) {
            if (std::rename(QFile::encodeName(safety).constData(),
                            QFile::encodeName(databasePath).constData()) == 0)
                done << QStringLiteral("Put the database back from %1").arg(safety);
        } else if (QFile::remove(safety)) {
            done << QStringLiteral("Removed the safety copy %1 of an interrupted restore").arg(safety);
        }
    }
    return done;
}

} // namespace Ops
