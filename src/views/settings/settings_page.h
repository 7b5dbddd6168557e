#pragma once

#include "logic/settings_state.h"

#include <QWidget>
#include <optional>

class BackupRestoreTab;
class CompanySettingsTab;
class QPushButton;
class QTabWidget;
class ReceiptPreview;
class ReceiptSettingsTab;
class ScreenScaffold;
class SystemSettingsTab;
class TaxSettingsTab;

// The administrator's settings: company details, system preferences, backup and restore, the
// receipt options, and tax and fiscal receipts, in five tabs, one widget each. The saved groups are loaded
// into the tabs when the page opens; every change stays on the page until "Save All Settings" writes all
// groups at once, collected from the tabs.
class SettingsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsPage)
public:
    explicit SettingsPage(QWidget* parent = nullptr);

    // What the tabs hold now.
    SettingsState state() const;
    // True once the saved groups are shown: "Save All Settings" waits for it.
    bool isLoaded() const { return m_loaded; }
    QTabWidget* tabs() const { return m_tabs; }
    ReceiptPreview* receiptPreview() const;
    BackupRestoreTab* backupTab() const { return m_backupTab; }
    TaxSettingsTab* taxTab() const { return m_taxTab; }

private:
    void load(const SettingsState& state);
    void loadSettings();
    void saveSettings();
    // Shows the outcome of a save: success without an error text.
    void finishSave(const std::optional<QString>& error);
    void refreshPreview();
    void updateSaveButton();

    bool m_loaded = false;
    bool m_saving = false;
    bool m_backupBusy = false;

    ScreenScaffold* m_scaffold = nullptr;
    QPushButton* m_saveButton = nullptr;
    QTabWidget* m_tabs = nullptr;
    CompanySettingsTab* m_companyTab = nullptr;
    SystemSettingsTab* m_systemTab = nullptr;
    BackupRestoreTab* m_backupTab = nullptr;
    ReceiptSettingsTab* m_receiptTab = nullptr;
    TaxSettingsTab* m_taxTab = nullptr;
};
