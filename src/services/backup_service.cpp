#include "services/backup_service.h"

#include "database/app_database.h"
#include "database/database_error.h"
#include "database/schema.h"
#include "platform/folders.h"
#include "platform/preference_store.h"
#include "util/clock.h"
#include "util/formatting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <sqlite3.h>

namespace {

const QString createPrefix = QStringLiteral("Failed to create backup: ");
const QString restorePrefix = QStringLiteral("Failed to restore backup: ");

} // namespace

BackupService::BackupService(AppDatabase& database, Folders& folders, CopyFile copyFile)
    : m_database(database), m_folders(folders), m_copy(std::move(copyFile))
{
}

BackupService::CopyFile BackupService::copier() const
{
    if (m_copy)
        return m_copy;
    return [progress = m_progress](const QString& from, const QString& to) {
        copyCounting(from, to, progress.get());
    };
}

QString BackupService::standardBackupFolder(const Folders& folders)
{
    const QString downloads = folders.downloads();
    return downloads.isEmpty() ? QString() : QDir(downloads).filePath(backupFolderName());
}

std::optional<QDateTime> BackupService::lastBackup(const PreferenceStore& preferences)
{
    const std::optional<qint64> seconds = preferences.readInt(lastBackupKey);
    if (!seconds || *seconds <= 0)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(*seconds);
}

void BackupService::recordLastBackup(PreferenceStore& preferences, const QDateTime& moment)
{
    preferences.writeInt(lastBackupKey, moment.toSecsSinceEpoch());
}

void BackupService::defaultCopy(const QString& from, const QString& to) { copyCounting(from, to, nullptr); }

void BackupService::copyCounting(const QString& from, const QString& to, BackupProgress* progress)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Cannot read %1: %2").arg(from, source.errorString()));
    // Written under a temporary name and renamed into place, so a failed copy never leaves a
    // half-written target behind.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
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
        if (progress)
            progress->bytesDone += n;
    }
    if (!target.commit())
        throw DatabaseError(QStringLiteral("Cannot write %1: %2").arg(to, target.errorString()));
}

QFuture<QString> BackupService::createBackup()
{
    return createBackupAt(standardBackupFolder(m_folders), backupFileNamePrefix());
}

QFuture<QString> BackupService::createBackupIn(const QString& folder, const QString& fileNamePrefix)
{
    return createBackupAt(folder.isEmpty() ? standardBackupFolder(m_folders) : folder, fileNamePrefix);
}

QFuture<QString> BackupService::createBackupAt(QString folder, const QString& fileNamePrefix)
{
    CopyFile copy = copier();
    std::shared_ptr<BackupProgress> progress = m_progress;
    return m_database.run([folder, fileNamePrefix, copy, progress](Connection& c) {
        try {
            const QString databaseFile = c.filePath();
            if (!QFileInfo::exists(databaseFile))
                throw DatabaseError(QStringLiteral("Database file not found"));
            if (folder.isEmpty())
                throw DatabaseError(QStringLiteral("Could not access backup directory"));
            if (!QDir().mkpath(folder))
                throw DatabaseError(QStringLiteral("Could not create the folder %1").arg(folder));
            const QString target = QDir(folder).filePath(fileNamePrefix +
                                                         fmt::date(Clock::now(), fmt::pattern::FileDateTime) +
                                                         QStringLiteral(".db"));
            if (progress) {
                progress->bytesDone = 0;
                progress->bytesTotal = QFileInfo(databaseFile).size();
            }
            // No transaction is open between jobs, so the file on disk is complete and consistent.
            copy(databaseFile, target);
            return target;
        } catch (const std::exception& e) {
            throw DatabaseError(createPrefix + errorText(e));
        }
    });
}

QString BackupService::checkBackupFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The file cannot be read");
    if (file.read(16) != QByteArray("SQLite format 3\0", 16))
        return QStringLiteral("The file is not a Quorvel Pharmacy database");
    file.close();

    sqlite3* db = nullptr;
    const QByteArray uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toUtf8() + "?mode=ro&immutable=1";
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return QStringLiteral("The file cannot be opened: ") + message;
    }
    auto query = [db](const char* sql, QStringList& out) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE;
    };
    QString problem;
    QStringList integrity, version, tables;
    if (!query("PRAGMA integrity_check", integrity) || integrity != QStringList{QStringLiteral("ok")})
        problem = QStringLiteral("The file is damaged (integrity check failed)");
    else if (!query("PRAGMA user_version", version) || version != QStringList{QString::number(schema::version)})
        problem = QStringLiteral("The file has an unknown schema version");
    else if (!query("SELECT name FROM sqlite_master WHERE type = 'table'", tables))
        problem = QStringLiteral("The file is not a Quorvel Pharmacy database");
    else {
        for (const TableInfo* table : schema::allTables())
            if (!tables.contains(table->name)) {
                problem = QStringLiteral("The file has no table %1").arg(table->name);
                break;
            }
    }
    sqlite3_close(db);
    return problem;
}

QFuture<void> BackupService::restoreBackup(const QString& path)
{
    CopyFile copy = copier();
    std::shared_ptr<BackupProgress> progress = m_progress;
    if (progress) {
        progress->bytesDone = 0;
        progress->bytesTotal = 0; // the check comes first and reports no amount
    }
    // Runs on the worker: the check may read a large file, and the window must not wait for it.
    return m_database.withConnectionClosed([path, copy, progress](const QString& databaseFile) {
        try {
            // Nothing is touched unless the chosen file is a database of this system.
            if (!QFileInfo(path).isFile())
                throw DatabaseError(QStringLiteral("Backup file not found"));
            if (const QString problem = checkBackupFile(path); !problem.isEmpty())
                throw DatabaseError(problem);
            if (progress) // the safety copy, then the chosen file
                progress->bytesTotal = QFileInfo(databaseFile).size() + QFileInfo(path).size();
            // Leftover journal files would be replayed onto the restored file.
            for (const char* suffix : {"-journal", "-wal", "-shm"})
                QFile::remove(databaseFile + QLatin1String(suffix));
            const QString safety = databaseFile + safetyCopySuffix();
            if (QFileInfo::exists(databaseFile)) {
                copy(databaseFile, safety);
                try {
                    copy(path, databaseFile);
                } catch (...) {
                    if (QFileInfo::exists(safety)) {
                        copy(safety, databaseFile);
                        QFile::remove(safety);
                    }
                    throw;
                }
                QFile::remove(safety);
            } else {
                copy(path, databaseFile);
            }
        } catch (const std::exception& e) {
            throw DatabaseError(restorePrefix + errorText(e));
        }
    });
}
