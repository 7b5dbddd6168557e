/*
 * Runs the backup and restore that a user asks for and records them in the activity log under that
 * user's id. Both functions return a future at once and carry on through callbacks that share one
 * promise, which every path must finish exactly once. A restore checks the session again before it
 * logs, because the accounts may have changed with the file.
 */
#include "services/backup_actions.h"

#include "database/app_database.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/backup_service.h"
#include "util/clock.h"
#include "util/console.h"
#include "util/futures.h"

namespace BackupActions {
namespace {

// A template because a backup promises a path and a restore promises nothing. It finishes the
// promise, so nothing may be added to it afterwards.
template <class T> void fail(const std::shared_ptr<QPromise<T>>& promise, const QString& error)
{
    promise->setException(std::make_exception_ptr(DatabaseError(error)));
    promise->finish();
}

ActivityLogsCompanion row(qint64 userId, const QString& action, const QString& details)
{
    return ActivityLogsCompanion{.userId = userId,
                                 .action = action,
                                 .module = QStringLiteral("Settings"),
                                 .details = std::optional(details)};
}

} // namespace

QFuture<QString> createBackup(AppContext& context, qint64 userId, std::shared_ptr<BackupProgress> progress)
{
    // The callbacks capture these references and not the context itself; both objects belong to
    // the context and must outlive the backup.
    AppDatabase& database = context.database();
    PreferenceStore& preferences = context.preferences();
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    BackupService service(database, context.folders());
    // Handed over before the backup starts. The pointer is moved, so progress is empty from here
    // on.
    service.setProgress(std::move(progress));
    // The database object lives as long as the application: the continuations run whatever
    // screen is shown by then.
    Futures::observe(
        service.createBackup(), &database,
        [&database, &preferences, promise, userId](const QString& path) {
            try {
                BackupService::recordLastBackup(preferences, Clock::now());
            } catch (const std::exception& e) {
                // The backup exists; only the "Last backup" line will lag behind.
                Console::line(QStringLiteral("Error recording the backup time: ") + errorText(e));
            }
            if (!database.readOnlyReason().isEmpty()) { // the backup is made; the log cannot be written
                promise->addResult(path);
                promise->finish();
                return;
            }
            // The path is given only once the row is written; a logging error takes the fail path
            // instead.
            Futures::observe(
                database.logActivity(row(userId, QStringLiteral("Create Backup"),
                                         QStringLiteral("Created database backup at: ") + path)),
                &database,
                [promise, path](qint64) {
                    promise->addResult(path);
                    promise->finish();
                },
                [promise](const QString& error) { fail(promise, error); });
        },
        [promise](const QString& error) { fail(promise, error); });
    return promise->future();
}

QFuture<void> restoreBackup(AppContext& context, const QString& path, qint64 userId,
                            std::shared_ptr<BackupProgress> progress)
{
    AppDatabase& database = context.database();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    BackupService service(database, context.folders());
    service.setProgress(std::move(progress));
    // Fetched before the restore begins, so that the session service exists when the callback
    // needs it.
    AuthService& auth = context.auth();
    Futures::observe(
        service.restoreBackup(path), &database,
        [&database, &auth, promise, userId] {
            // The restored file has its own accounts: the session goes on only if its account is
            // there, and the row names that account, never one the file does not hold.
            Futures::observe(
                auth.recheckSession(), &database,
                [&database, &auth, promise, userId](bool signedIn) {
                    // The id is compared as well because someone else may have signed in while the
                    // restore ran: if user 5 started it and user 8 is signed in now, no row is
                    // written.
                    if (!signedIn || !auth.currentUser() || auth.currentUser()->id != userId) {
                        Console::line(
                            QStringLiteral("Restored database from backup; the account that restored it is "
                                           "not in the restored file, so no activity row names it"));
                        // Finished without an error, since the restore itself succeeded and only
                        // its row is left out.
                        promise->finish();
                        return;
                    }
                    // Written after the restore because a row added earlier would have gone into
                    // the database that was replaced.
                    Futures::observe(
                        database.logActivity(row(userId, QStringLiteral("Restore Backup"),
                                                 QStringLiteral("Restored database from backup"))),
                        &database, [promise](qint64) { promise->finish(); },
                        [promise](const QString& error) { fail(promise, error); });
                },
                [promise](const QString& error) { fail(promise, error); });
        },
        [promise](const QString& error) { fail(promise, error); });
    return promise->future();
}

} // namespace BackupActions
