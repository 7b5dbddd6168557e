#include "views/settings/settings_page.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/auto_backup.h"
#include "services/settings_service.h"
#include "util/clock.h"
#include "util/futures.h"
#include "views/routes.h"
#include "views/settings/backup_restore_tab.h"
#include "views/settings/company_settings_tab.h"
#include "views/settings/receipt_preview.h"
#include "views/settings/receipt_settings_tab.h"
#include "views/settings/settings_form.h"
#include "views/settings/system_settings_tab.h"
#include "views/settings/tax_settings_tab.h"
#include "widgets/message_bar.h"
#include "widgets/screen_scaffold.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int previewRefreshMs = 30 * 1000; // the preview's date line shows minutes
}

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new ScreenScaffold(Routes::settings, &AppContext::instance().auth(), this);
    layout->addWidget(m_scaffold);
    m_saveButton = new QPushButton(AppTheme::icon(QStringLiteral("save"), Qt::white, 18),
                                   QStringLiteral("Save All Settings"));
    m_saveButton->setObjectName(QStringLiteral("saveSettingsButton"));
    m_saveButton->setAccessibleName(QStringLiteral("Save All Settings"));
    m_saveButton->setCursor(Qt::PointingHandCursor);
    connect(m_saveButton, &QPushButton::clicked, this, &SettingsPage::saveSettings);
    m_scaffold->addHeaderWidget(m_saveButton);

    m_companyTab = new CompanySettingsTab;
    m_systemTab = new SystemSettingsTab;
    m_backupTab = new BackupRestoreTab;
    m_receiptTab = new ReceiptSettingsTab;
    m_taxTab = new TaxSettingsTab;
    connect(m_companyTab, &CompanySettingsTab::edited, this, &SettingsPage::refreshPreview);
    connect(m_receiptTab, &ReceiptSettingsTab::edited, this, &SettingsPage::refreshPreview);
    connect(m_backupTab, &BackupRestoreTab::busyChanged, this, [this](bool busy) {
        m_backupBusy = busy;
        updateSaveButton();
    });

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setExpanding(false);
    m_tabs->setStyleSheet(
        QStringLiteral("QTabWidget::tab-bar { left: %1px; }").arg(ScreenScaffold::contentPadding - 12));
    const QColor tabIcon = QColor::fromRgb(AppTheme::textSecondary);
    m_tabs->addTab(SettingsForm::scrollingPage(m_companyTab),
                   AppTheme::icon(QStringLiteral("business"), tabIcon, 20), QStringLiteral("Company"));
    m_tabs->addTab(SettingsForm::scrollingPage(m_systemTab),
                   AppTheme::icon(QStringLiteral("settings"), tabIcon, 20), QStringLiteral("System"));
    m_tabs->addTab(SettingsForm::scrollingPage(m_backupTab),
                   AppTheme::icon(QStringLiteral("backup"), tabIcon, 20),
                   QStringLiteral("Backup && Restore")); // "&&": a plain ampersand, not a shortcut
    m_tabs->addTab(SettingsForm::scrollingPage(m_receiptTab),
                   AppTheme::icon(QStringLiteral("receipt"), tabIcon, 20), QStringLiteral("Receipt"));
    m_tabs->addTab(SettingsForm::scrollingPage(m_taxTab),
                   AppTheme::icon(QStringLiteral("payments"), tabIcon, 20), QStringLiteral("Tax"));
    m_tabs->setCurrentIndex(0);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tabs);
    m_scaffold->setContent(content);

    auto* refresh = new QTimer(this);
    refresh->setInterval(previewRefreshMs);
    connect(refresh, &QTimer::timeout, this, [this] {
        if (receiptPreview()->isVisible())
            refreshPreview();
    });
    refresh->start();

    load(SettingsState::initial());
    updateSaveButton();
    loadSettings();
}

SettingsState SettingsPage::state() const
{
    SettingsState state;
    state.company = m_companyTab->collect();
    m_systemTab->collect(state.system);
    m_backupTab->collect(state.system);
    state.receipt = m_receiptTab->collect();
    state.fiscal = m_taxTab->collect();
    return state;
}

ReceiptPreview* SettingsPage::receiptPreview() const
{
    return m_receiptTab->preview();
}

void SettingsPage::load(const SettingsState& state)
{
    m_companyTab->load(state.company);
    m_systemTab->load(state.system);
    m_backupTab->load(state.system);
    m_receiptTab->load(state.receipt);
    m_taxTab->load(state.fiscal);
    refreshPreview();
}

void SettingsPage::loadSettings()
{
    const SettingsService& settings = AppContext::instance().settings();
    load({settings.company(), settings.system(), settings.receipt(), settings.fiscal()});
    m_loaded = true;
    updateSaveButton();
}

void SettingsPage::saveSettings()
{
    if (!m_loaded || m_saving || m_backupBusy)
        return;
    AppContext& context = AppContext::instance();
    const SettingsState s = state();
    try {
        context.settings().save(s.company, s.system, s.receipt, s.fiscal);
    } catch (const std::exception& e) {
        finishSave(errorText(e));
        return;
    }
    ActivityLogsCompanion row{.action = QStringLiteral("Update Settings"),
                              .module = QStringLiteral("Settings"),
                              .details = std::optional(QStringLiteral("Updated system settings"))};
    if (const std::optional<User>& user = context.auth().currentUser())
        row.userId = user->id;
    m_saving = true;
    updateSaveButton();
    Futures::observe(
        context.database().logActivity(row), this,
        [this, &context](qint64) {
            finishSave(std::nullopt);
            // Automatic backups just turned on (or made more frequent) start now, not at the next check.
            context.autoBackup().runIfDue();
        },
        [this](const QString& error) { finishSave(error); });
}

void SettingsPage::finishSave(const std::optional<QString>& error)
{
    m_saving = false;
    updateSaveButton();
    if (error)
        MessageBar::show(this, QStringLiteral("Error saving settings: ") + *error, MessageBar::Kind::Error);
    else
        MessageBar::show(this, QStringLiteral("Settings saved successfully"), MessageBar::Kind::Success);
}

void SettingsPage::refreshPreview()
{
    m_taxTab->setTin(m_companyTab->collect().tin);
    receiptPreview()->setLines(receiptPreviewLines(state(), Clock::now()), m_companyTab->logo());
}

void SettingsPage::updateSaveButton()
{
    m_saveButton->setEnabled(m_loaded && !m_saving && !m_backupBusy);
    m_saveButton->setToolTip(!m_loaded      ? QStringLiteral("Loading settings…")
                             : m_saving     ? QStringLiteral("Saving settings…")
                             : m_backupBusy ? QStringLiteral("Waiting for the backup or restore to finish")
                                            : QStringLiteral("Save All Settings"));
}
