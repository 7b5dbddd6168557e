#pragma once

#include "services/settings_groups.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class ToggleSwitch;
struct BackupProgress;

// The "Backup & Restore" tab of the settings screen: the manual backup with the time of the last
// one, the automatic-backup preferences (part of the screen's state, saved by "Save All
// Settings"), and the restore from a chosen file after a confirmation. A backup or restore runs on
// the database worker; meanwhile the tab shows its progress and both buttons wait.
class BackupRestoreTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackupRestoreTab)
public:
    explicit BackupRestoreTab(QWidget* parent = nullptr);
    ~BackupRestoreTab() override;

    // The automatic-backup part of the system group: switch, frequency and folder.
    void load(const SystemSettings& system);
    void collect(SystemSettings& system) const;
    QString lastBackupLine() const;
    // The red line of a failed automatic backup, or an empty text when none is pending.
    QString backupFailureLine() const;
    // The confirmation dialog while it is open (tests), else null.
    QDialog* confirmationDialog() const;

Q_SIGNALS:
    // A backup or restore started (true) or ended (false).
    void busyChanged(bool busy);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildManualBackup();
    QWidget* buildAutomaticBackup();
    QWidget* buildRestore();
    void createBackup();
    // "Restore from Backup": the backup file, then the confirmation naming it, then the restore.
    void restoreBackup();
    void confirmRestore(const QString& path);
    void startRestore(const QString& path);
    void selectBackupLocation();
    void setLocation(const QString& folder);
    void refreshLastBackup();
    void setBusy(QProgressBar* bar, QLabel* status, const QString& action);
    void endBusy();
    void pollProgress();

    qint64 m_loadedFrequency = 0;
    std::shared_ptr<BackupProgress> m_progress;
    bool m_busy = false;
    QString m_action;
    QTimer* m_poll = nullptr;
    QProgressBar* m_activeBar = nullptr;
    QLabel* m_activeStatus = nullptr;

    QPushButton* m_createButton = nullptr;
    QLabel* m_lastBackup = nullptr;
    QFrame* m_failureStrip = nullptr;
    QLabel* m_backupFailure = nullptr;
    QProgressBar* m_backupBar = nullptr;
    QLabel* m_backupStatus = nullptr;
    ToggleSwitch* m_autoBackup = nullptr;
    QWidget* m_autoControls = nullptr;
    QComboBox* m_frequency = nullptr;
    QLineEdit* m_location = nullptr;
    QToolButton* m_clearLocation = nullptr;
    QPushButton* m_restoreButton = nullptr;
    QProgressBar* m_restoreBar = nullptr;
    QLabel* m_restoreStatus = nullptr;
    QDialog* m_confirm = nullptr;
};
