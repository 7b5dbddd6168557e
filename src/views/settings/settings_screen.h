#pragma once

#include "views/settings/settings_state.h"

#include <QImage>
#include <QWidget>

class BackupRestoreTab;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QTabWidget;
class ReceiptPreview;
class ScreenScaffold;
class ToggleSwitch;

// The administrator's settings ("/settings"): company details, system preferences, backup and
// restore, and the receipt options, in four tabs. The saved groups are loaded when the screen
// opens; every change stays on the screen until "Save All Settings" writes all groups at once.
// Anyone but an administrator sees only the "Admin Access Only" notice.
class SettingsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsScreen)
public:
    explicit SettingsScreen(QWidget* parent = nullptr);
    ~SettingsScreen() override;

    const SettingsState& state() const { return m_state; }
    // True once the saved groups have arrived (or failed to): "Save All Settings" waits for it.
    bool isLoaded() const { return m_loaded; }
    bool isShowingNotice() const;
    QTabWidget* tabs() const { return m_tabs; }
    ReceiptPreview* receiptPreview() const { return m_preview; }
    BackupRestoreTab* backupTab() const { return m_backupTab; }

private:
    void updateGate();
    QWidget* buildAdminNotice();
    QWidget* buildSettingsPage();
    QWidget* buildCompanySettings();
    QWidget* buildLogoPanel();
    QWidget* buildSystemSettings();
    QWidget* buildBackupRestore();
    QWidget* buildReceiptSettings();
    QLineEdit* companyField(const QString& objectName, QString SettingsState::*member);

    void loadSettings();
    void showState();
    void saveSettings();
    void uploadLogo();
    void refreshLogo();
    void refreshPreview();
    void updateSaveButton();

    SettingsState m_state;
    QImage m_logo;
    bool m_loaded = false;
    bool m_saving = false;
    bool m_backupBusy = false;

    QStackedLayout* m_pages = nullptr;
    QWidget* m_notice = nullptr;
    QWidget* m_settingsPage = nullptr;
    ScreenScaffold* m_scaffold = nullptr;
    QPushButton* m_saveButton = nullptr;
    QTabWidget* m_tabs = nullptr;

    QLineEdit* m_companyName = nullptr;
    QLineEdit* m_registration = nullptr;
    QPlainTextEdit* m_address = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_tin = nullptr;
    QLineEdit* m_slogan = nullptr;
    QLabel* m_logoImage = nullptr;
    QPushButton* m_uploadButton = nullptr;

    QComboBox* m_currency = nullptr;
    QComboBox* m_dateFormat = nullptr;
    QComboBox* m_theme = nullptr;
    ToggleSwitch* m_notifications = nullptr;

    BackupRestoreTab* m_backupTab = nullptr;

    ToggleSwitch* m_printLogo = nullptr;
    ToggleSwitch* m_printSlogan = nullptr;
    ToggleSwitch* m_printTin = nullptr;
    QPlainTextEdit* m_footer = nullptr;
    ReceiptPreview* m_preview = nullptr;
};
