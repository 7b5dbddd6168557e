#pragma once

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class Folders;
class PreferenceStore;

// How far a running backup or restore is: written on the database worker, read by the window
// (which polls it) so that a copy of a large file shows its progress.
struct BackupProgress {
    std::atomic<qint64> bytesDone{0};
    std::atomic<qint64> bytesTotal{0}; // 0 while the amount is not known yet (a file being checked)

    // 0..1, or a negative value while the amount is not known.
    double fraction() const
    {
        const qint64 total = bytesTotal.load();
        return total > 0 ? qBound(0.0, double(bytesDone.load()) / double(total), 1.0) : -1.0;
    }
};

// Backups of the database into Downloads/QuorvelPharmacyBackups, and restore from such a file.
// Both run as jobs on the database worker (Ops::backupDatabase, Ops::restoreDatabase): a backup is
// one committed state, proven before it is called made; a restore puts in place only a proven file
// and keeps the file it replaces as pharmacy_before_restore_<yyyyMMdd_HHmmss>.db beside the backups.
class BackupService final {
public:
    // Copies `from` to `to`, replacing `to`; throws with an error text on failure. Replaceable so
    // that tests can make the copy of a chosen backup fail (a full disk, say).
    using CopyFile = std::function<void(const QString& from, const QString& to)>;

    BackupService(AppDatabase& database, Folders& folders, CopyFile copyFile = {});

    // Reports the bytes copied by the operations started afterwards.
    void setProgress(std::shared_ptr<BackupProgress> progress) { m_progress = std::move(progress); }

    // Gives the full path of the new backup file. Fails with "Failed to create backup: " + cause.
    QFuture<QString> createBackup();
    // The same into another folder (created when missing) under another file-name prefix: the
    // automatic backups.
    QFuture<QString> createBackupIn(const QString& folder, const QString& fileNamePrefix);
    // Replaces the database file with the file at path, after proving that it is a database of
    // this system, and leaves the connection open on the file now in place. Fails with
    // "Failed to restore backup: " + cause, or with a whole sentence when the file itself is refused
    // ("This file is not a backup of Quorvel Pharmacy."); the current data stays as it was on any
    // failure.
    QFuture<void> restoreBackup(const QString& path);

    static QString backupFolderName() { return QStringLiteral("QuorvelPharmacyBackups"); }
    static QString backupFileNamePrefix() { return QStringLiteral("pharmacy_backup_"); }
    // The file that was live before a restore, kept beside the backups.
    static QString formerDatabasePrefix() { return QStringLiteral("pharmacy_before_restore_"); }
    // The standard backup folder, or an empty text when the platform has no downloads folder.
    static QString standardBackupFolder(const Folders& folders);

    // The time of the last successful backup (manual or automatic), kept in the preference store
    // as whole seconds since 1970 under lastBackupKey.
    static inline const QString lastBackupKey = QStringLiteral("last_backup");
    static std::optional<QDateTime> lastBackup(const PreferenceStore& preferences);
    // Also clears the failure recorded below: a backup has succeeded since.
    static void recordLastBackup(PreferenceStore& preferences, const QDateTime& moment);
    // Why the last automatic backup failed, kept under backupFailureKey until a backup succeeds, so
    // that the window goes on saying so (also after a restart).
    static inline const QString backupFailureKey = QStringLiteral("last_backup_failure");
    static std::optional<QString> backupFailure(const PreferenceStore& preferences);
    static void recordBackupFailure(PreferenceStore& preferences, const QString& error);
    // Why the file cannot be restored, or an empty text when it is a database of this system.
    static QString checkBackupFile(const QString& path);
    // A plain copy of the bytes, replacing `to`.
    static void defaultCopy(const QString& from, const QString& to);

private:
    QFuture<QString> createBackupAt(QString folder, const QString& fileNamePrefix);

    AppDatabase& m_database;
    Folders& m_folders;
    CopyFile m_copy; // empty: the worker's own copy, which reports progress
    std::shared_ptr<BackupProgress> m_progress;
};
