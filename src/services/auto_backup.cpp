/*
 * Decides when an automatic database backup is due and carries it through to its log row. A timer
 * tick or the check in start() enters runIfDue(), which has BackupService write the file, stores
 * the time of the backup, and then queues a second database job that prunes old files and logs the
 * new one. m_running covers this whole chain, so checks made meanwhile start nothing. The returned
 * future and the signals come only at the end of the chain, after m_running has been cleared.
 */
#include "services/auto_backup.h"

#include "database/app_database.h"
#include "database/operations.h"
#include "platform/preference_store.h"
#include "services/access_rights.h"
#include "services/backup_service.h"
#include "services/settings_service.h"
#include "util/clock.h"
#include "util/console.h"
#include "util/futures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr qint64 secondsPerDay = 24 * 60 * 60;
}

AutoBackup::AutoBackup(AppDatabase& database, Folders& folders, PreferenceStore& preferences,
                       const SettingsService& settings, QObject* parent)
    : QObject(parent), m_database(database), m_folders(folders), m_preferences(preferences),
      m_settings(settings)
{
    // Only the interval is set here; no check runs until start() is called.
    m_timer.setInterval(checkIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { runIfDue(); });
}

void AutoBackup::start()
{
    m_timer.start();
    // The timer first fires after a whole interval, so the check at start-up has to be made
    // directly.
    runIfDue();
}

bool AutoBackup::isDue() const
{
    return isDue(m_settings.system(), BackupService::lastBackup(m_preferences), Clock::now());
}

bool AutoBackup::isDue(const SystemSettings& settings, const std::optional<QDateTime>& last,
                       const QDateTime& now)
{
    if (!settings.autoBackup)
        return false;
    // A frequency of 0 or less counts as one day; otherwise each timer tick would find a backup
    // due.
    const qint64 days = qMax<qint64>(1, settings.backupFrequency);
    if (!last)
        return true;
    // Negative when the last backup lies after now. With a frequency of 7 the limit is 604800
    // seconds, so an age of 604799 is not yet due. A last backup two hours ahead gives -7200 and
    // is let pass, while one two days ahead gives -172800, below -86400, and is due.
    const qint64 age = last->secsTo(now);
    // A last backup far in the future means the clock was wrong then; waiting for it would stop
    // automatic backups for as long.
    return age >= days * secondsPerDay || age < -secondsPerDay;
}

QFuture<QString> AutoBackup::runIfDue()
{
    // While a backup is being made the stored time is still the old one, so isDue() alone would
    // start a second backup.
    if (m_running || !isDue())
        return Futures::ready(QString());
    m_running = true;
    const QString location = m_settings.system().backupLocation;
    // Shared because the success and failure callbacks both need the one promise, and a QPromise
    // can only be moved.
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    // This local object may be gone before the copy ends. The job it queues holds the folder,
    // prefix and time by value and does not refer back to it.
    BackupService service(m_database, m_folders);
    Futures::observe(
        service.createBackupIn(location, fileNamePrefix()), this,
        [this, promise](const QString& path) {
            // The backup file exists by now, so a time that cannot be stored is only reported and
            // the chain goes on.
            try {
                BackupService::recordLastBackup(m_preferences, Clock::now());
            } catch (const std::exception& e) {
                Console::line(QStringLiteral("Error recording the backup time: ") + errorText(e));
            }
            // Taken from the finished file, as the saved location may be empty and the standard
            // folder used in its place.
            const QString folder = QFileInfo(path).absolutePath();
            // Asked here rather than inside the job, so that the callback does not run on the
            // database worker.
            const qint64 actor = m_actor ? m_actor() : 0;
            // m_running is cleared first, so a receiver of backupMade may call runIfDue() again
            // without being turned away.
            auto done = [this, promise, path] {
                m_running = false;
                promise->addResult(path);
                promise->finish();
                Q_EMIT backupMade(path);
            };
            // On the worker, after the copy, so that no other backup is being written meanwhile.
            // The row names the signed-in account, or the first active administrator, whose
            // settings asked for the backup; a file that cannot be written to keeps no row.
            Futures::observe(
                m_database.run([folder, path, actor](Connection& c) {
                    // Pruning comes before the read-only check, so old files are removed even when
                    // no row can be written.
                    const QStringList removed = pruneAutomaticBackups(folder);
                    if (c.readOnlyReason().isEmpty()) {
                        const qint64 userId =
                            actor > 0 ? actor
                                      : Ops::firstActiveUserWithRole(c, AccessRights::roleName(Role::Admin));
                        if (userId > 0)
                            Ops::logActivity(
                                c, ActivityLogsCompanion{
                                       .userId = userId,
                                       .action = QStringLiteral("Automatic Backup"),
                                       .module = QStringLiteral("Settings"),
                                       .details = std::optional(
                                           QStringLiteral("Created automatic database backup at: ") + path)});
                    }
                    return removed;
                }),
                this, [done](const QStringList&) { done(); },
                [done](const QString& error) {
                    // A failed pruning or log row does not make the backup a failed one: the
                    // caller still gets its path.
                    Console::line(QStringLiteral("Error after the automatic backup: ") + error);
                    done();
                });
        },
        [this, promise](const QString& error) {
            // The time of the last backup is left alone, so the backup stays due and the next
            // timer check tries again.
            m_running = false;
            Console::line(QStringLiteral("Automatic backup failed: ") + error);
            try {
                BackupService::recordBackupFailure(m_preferences, error);
            } catch (const std::exception& e) {
                Console::line(QStringLiteral("Error recording the backup failure: ") + errorText(e));
            }
            // The failure is stored before the future fails and the signal goes out, so that
            // receivers can already read it from the preferences.
            promise->setException(std::make_exception_ptr(DatabaseError(error)));
            promise->finish();
            Q_EMIT backupFailed(error);
        });
    return promise->future();
}

QStringList AutoBackup::pruneAutomaticBackups(const QString& folder, int keep)
{
    // The time stamp in the name sorts as the time, so the name order is the age order.
    const QStringList names = QDir(folder).entryList({fileNamePrefix() + QStringLiteral("*.db")}, QDir::Files,
                                                     QDir::Name | QDir::Reversed);
    QStringList removed;
    // Names run from newest to oldest, so the first `keep` are skipped: of 32 files with keep 30,
    // those at index 30 and 31 go. A negative keep counts as 0 and removes them all.
    for (qsizetype i = qMax(0, keep); i < names.size(); ++i) {
        const QString path = QDir(folder).filePath(names[i]);
        // A file that cannot be deleted is left out of the result and is met again at the next
        // pruning.
        if (QFile::remove(path))
            removed << path;
    }
    return removed;
}
