/*
 * Turns requests for a backup or a restore into jobs of AppDatabase, and keeps the time of the
 * last backup and the last failure in the preferences. Both ways of creating a backup meet in
 * createBackupAt(), while restoreBackup() goes through replaceFile(). The folder, the moment and
 * the progress object are settled when the call is made and captured by value, so a job does not
 * depend on the service living on. The file name is chosen inside the job, and errors thrown there
 * reach the caller through the future.
 */
#include "services/backup_service.h"

#include "database/app_database.h"
#include "database/backup_operations.h"
#include "database/database_check.h"
#include "database/database_error.h"
#include "platform/folders.h"
#include "platform/preference_store.h"
#include "util/clock.h"
#include "util/formatting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString createPrefix = QStringLiteral("Failed to create backup: ");
const QString restorePrefix = QStringLiteral("Failed to restore backup: ");

// Progress of a copy on the worker, read by the window.
Ops::CopyProgress progressInto(const std::shared_ptr<BackupProgress>& progress)
{
    // An empty function stands for a caller that wants no progress. Otherwise the callback shares
    // ownership, so the counters outlive a window that closes during the copy.
    if (!progress)
        return {};
    return [progress](qint64 done, qint64 total) {
        // The total is stored first, so that bytes are not counted while the amount is still 0,
        // which fraction() reports as unknown.
        progress->bytesTotal = total;
        progress->bytesDone = done;
    };
}

// "<prefix><yyyyMMdd_HHmmss>.db" in the folder, or with "_2", "_3"... when a file of that second is
// there already: two backups within one second never replace each other. Asked on the worker,
// where the files are made one after another.
QString freeFileName(const QString& folder, const QString& prefix, const QDateTime& moment)
{
    const QString stem = prefix + Fmt::date(moment, Fmt::Pattern::FileDateTime);
    QString name = QDir(folder).filePath(stem + QStringLiteral(".db"));
    // The plain name counts as the first, so numbering starts at 2. With "x.db" and "x_2.db"
    // present the result is "x_3.db".
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QDir(folder).filePath(stem + QStringLiteral("_%1.db").arg(n));
    return name;
}

} // namespace

BackupService::BackupService(AppDatabase& database, Folders& folders, CopyFile copyFile)
    : m_database(database), m_folders(folders), m_copy(std::move(copyFile))
{
}

QString BackupService::standardBackupFolder(const Folders& folders)
{
    // An empty downloads path is passed on as empty; joined with the folder name it would become a
    // path relative to the current directory.
    const QString downloads = folders.downloads();
    return downloads.isEmpty() ? QString() : QDir(downloads).filePath(backupFolderName());
}

std::optional<QDateTime> BackupService::lastBackup(const PreferenceStore& preferences)
{
    const std::optional<qint64> seconds = preferences.readInt(lastBackupKey);
    // Zero or a negative number reads as no backup yet, which makes an automatic backup due at
    // once when those are switched on.
    if (!seconds || *seconds <= 0)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(*seconds);
}

void BackupService::recordLastBackup(PreferenceStore& preferences, const QDateTime& moment)
{
    // The time is written before the failure is cleared, so if the write throws, the earlier
    // failure text is still there.
    preferences.writeInt(lastBackupKey, moment.toSecsSinceEpoch());
    preferences.remove(backupFailureKey);
}

std::optional<QString> BackupService::backupFailure(const PreferenceStore& preferences)
{
    // An empty stored text counts as no failure.
    std::optional<QString> failure = preferences.readString(backupFailureKey);
    return failure && !failure->isEmpty() ? failure : std::nullopt;
}

void BackupService::recordBackupFailure(PreferenceStore& preferences, const QString& error)
{
    preferences.writeString(backupFailureKey, error);
}

void BackupService::defaultCopy(const QString& from, const QString& to)
{
    // QFile::copy does not overwrite, so the target has to go first. The result of the removal
    // needs no check: a missing target is fine, and one that could not be removed makes the copy
    // fail. When the copy fails, the former target is already gone.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw DatabaseError(QStringLiteral("Cannot copy %1 to %2").arg(from, to));
}

QFuture<QString> BackupService::createBackup()
{
    return createBackupAt(standardBackupFolder(m_folders), backupFileNamePrefix());
}

QFuture<QString> BackupService::createBackupIn(const QString& folder, const QString& fileNamePrefix)
{
    // The standard folder may itself be empty; the job then fails with "Could not access backup
    // directory".
    return createBackupAt(folder.isEmpty() ? standardBackupFolder(m_folders) : folder, fileNamePrefix);
}

QFuture<QString> BackupService::createBackupAt(QString folder, const QString& fileNamePrefix)
{
    // Taken at the call, so a later setProgress() does not affect this backup. The counters are
    // reset because the same object may still hold the figures of an earlier run.
    std::shared_ptr<BackupProgress> progress = m_progress;
    if (progress) {
        progress->bytesDone = 0;
        progress->bytesTotal = 0;
    }
    // The moment is read when the backup is requested, so a job that waits in the queue still
    // names its file after that time.
    return m_database.run([folder, fileNamePrefix, progress, moment = Clock::now()](Connection& c) {
        try {
            // A server connection has no local database file to look for.
            if (!c.isServer() && !QFileInfo::exists(c.filePath()))
                throw DatabaseError(QStringLiteral("Database file not found"));
            // Tested inside the job rather than before it, so that this error arrives through the
            // future with the same prefix as the others.
            if (folder.isEmpty())
                throw DatabaseError(QStringLiteral("Could not access backup directory"));
            const QString target = freeFileName(folder, fileNamePrefix, moment);
            Ops::backupDatabase(c, target, progressInto(progress));
            return target;
        } catch (const std::exception& e) {
            // Puts the prefix before the cause, as in "Failed to create backup: Database file not
            // found".
            throw DatabaseError(createPrefix + errorText(e));
        }
    });
}

QString BackupService::checkBackupFile(const QString& path)
{
    return DatabaseCheck::checkDatabaseFile(path);
}

QFuture<void> BackupService::restoreBackup(const QString& path)
{
    std::shared_ptr<BackupProgress> progress = m_progress;
    if (progress) {
        progress->bytesDone = 0;
        progress->bytesTotal = 0; // known once the worker starts
    }
    // Beside the backups; beside the database when the platform has no downloads folder.
    const QString backups = standardBackupFolder(m_folders);
    return m_database.replaceFile(
        [path, backups, moment = Clock::now(), progress, copy = m_copy](Connection& c) {
            try {
                // The path of the live database is asked of the connection, which is at hand only
                // inside the job.
                const QString folder = backups.isEmpty() ? QFileInfo(c.filePath()).absolutePath() : backups;
                // The replaced database is kept under its own prefix, which the pruning of
                // automatic backups does not match, so it is not deleted there.
                Ops::restoreDatabase(c, path, freeFileName(folder, formerDatabasePrefix(), moment),
                                     progressInto(progress), copy);
            } catch (const BackupRefused& e) {
                // Handled apart from the other errors so that a refusal reaches the user without
                // the "Failed to restore backup: " prefix.
                throw DatabaseError(e.text()); // a whole sentence already
            } catch (const std::exception& e) {
                throw DatabaseError(restorePrefix + errorText(e));
            }
        });
}
