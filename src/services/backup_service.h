#pragma once

#include <QFuture>
#include <QString>
#include <functional>

class AppDatabase;
class Folders;

// Byte-for-byte backups of the database file into Downloads/QuorvelPharmacyBackups, and restore
// from such a file. Both run as jobs on the database worker, so no write lands mid-copy.
class BackupService final {
public:
    // Copies `from` to `to`, replacing `to`; gives an error text on failure. Replaceable so that
    // tests can make a copy fail (a full disk, say).
    using CopyFile = std::function<void(const QString& from, const QString& to)>;

    BackupService(AppDatabase& database, Folders& folders, CopyFile copyFile = {});

    // Gives the full path of the new backup file. Fails with "Failed to create backup: " + cause.
    QFuture<QString> createBackup();
    // Replaces the database file with the file at path, after checking that it is a database of
    // this system, and leaves the connection open on the file now in place. Fails with
    // "Failed to restore backup: " + cause; the current data stays as it was on any failure.
    QFuture<void> restoreBackup(const QString& path);

    static QString backupFolderName() { return QStringLiteral("QuorvelPharmacyBackups"); }
    static QString safetyCopySuffix() { return QStringLiteral(".temp_backup"); }
    // Why the file cannot be restored, or an empty text when it is a database of this system.
    static QString checkBackupFile(const QString& path);
    static void defaultCopy(const QString& from, const QString& to);

private:
    AppDatabase& m_database;
    Folders& m_folders;
    CopyFile m_copy;
};
