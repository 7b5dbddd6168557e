#pragma once

#include "logic/settings_state.h"

#include <QWidget>

class AccessGate;
class BackupRestoreTab;
class QTabWidget;
class ReceiptPreview;
class SettingsPage;

// The administrator's settings ("/settings", SettingsPage); anyone else sees only the "Admin Access
// Only" notice. The page is built when an administrator signs in and dropped, with any dialog it
// opened, when the session no longer is one.
class SettingsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsScreen)
public:
    explicit SettingsScreen(QWidget* parent = nullptr);

    bool isAccessDenied() const;
    // The page while access is granted, else null; the same for what follows.
    SettingsPage* page() const;
    // What the tabs hold now (the initial state while access is denied).
    SettingsState state() const;
    bool isLoaded() const;
    QTabWidget* tabs() const;
    ReceiptPreview* receiptPreview() const;
    BackupRestoreTab* backupTab() const;

private:
    AccessGate* m_gate = nullptr;
};
