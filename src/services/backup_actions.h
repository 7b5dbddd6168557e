#pragma once

#include <QFuture>
#include <QString>
#include <memory>

class AppContext;
struct BackupProgress;

// The backup and restore of the settings screen, each followed by its activity row. The row (and
// the time of the last backup) is written even when the screen that started the action is gone by
// then: an action that changed files is always logged. Only the message is the screen's business.
namespace BackupActions {

// createBackup, the time of the last backup, then the row "Create Backup" whose details name the
// path. Gives the path; fails with the text of the step that failed.
QFuture<QString> createBackup(AppContext& context, qint64 userId,
                              std::shared_ptr<BackupProgress> progress = {});

// restoreBackup of the file at path, then the session checked against the restored accounts
// (AuthService::recheckSession), then the row "Restore Backup" in the restored database when the
// account is still signed in.
QFuture<void> restoreBackup(AppContext& context, const QString& path, qint64 userId,
                            std::shared_ptr<BackupProgress> progress = {});

} // namespace BackupActions
