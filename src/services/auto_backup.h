#pragma once

#include "services/settings_groups.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class AppDatabase;
class Folders;
class PreferenceStore;
class SettingsService;

// Automatic backups. While the saved system settings ask for them, a backup is made whenever the
// last one (BackupService::lastBackupKey, manual or automatic) is at least the backup frequency old:
// checked at start-up, every few minutes while the application runs, and when the settings are
// saved. They go to the saved backup location (or the standard backup folder) under a file-name
// prefix of their own, so that only the newest keepCount automatic backups are kept and no manual
// backup is ever deleted.
class AutoBackup final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AutoBackup)
public:
    static constexpr int keepCount = 30;
    static constexpr int checkIntervalMs = 10 * 60 * 1000;
    static QString fileNamePrefix() { return QStringLiteral("pharmacy_autobackup_"); }

    AutoBackup(AppDatabase& database, Folders& folders, PreferenceStore& preferences,
               const SettingsService& settings, QObject* parent = nullptr);

    // Checks at once and then every checkIntervalMs.
    void start();

    // Whether the saved settings ask for a backup now.
    bool isDue() const;
    // Whether these settings ask for a backup at `now`, the last one having been made at `last`.
    static bool isDue(const SystemSettings& settings, const std::optional<QDateTime>& last,
                      const QDateTime& now);
    // Makes a backup when one is due, writes its activity row "Automatic Backup" and then removes
    // the automatic backups beyond keepCount from its folder. Gives the new file's path, or an
    // empty text when none was due or one is still being made. A failure is written to the
    // console, kept as BackupService::backupFailure until a backup succeeds, emitted and fails
    // the future.
    QFuture<QString> runIfDue();

    // The account the activity rows of the automatic backups name: the signed-in user's id, or 0
    // when nobody is signed in (the first active administrator is named then).
    void setActor(std::function<qint64()> actor) { m_actor = std::move(actor); }

    // Deletes all but the newest `keep` automatic backups in the folder; gives the deleted paths.
    static QStringList pruneAutomaticBackups(const QString& folder, int keep = keepCount);

Q_SIGNALS:
    void backupMade(const QString& path);
    void backupFailed(const QString& error);

private:
    AppDatabase& m_database;
    Folders& m_folders;
    PreferenceStore& m_preferences;
    const SettingsService& m_settings;
    QTimer m_timer;
    bool m_running = false;
    std::function<qint64()> m_actor;
};
