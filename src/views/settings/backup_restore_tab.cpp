#include "views/settings/backup_restore_tab.h"

#include "config/app_theme.h"
#include "logic/settings_state.h"
#include "platform/file_dialogs.h"
#include "platform/preference_store.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/auto_backup.h"
#include "services/backup_actions.h"
#include "services/backup_service.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "views/settings/settings_form.h"
#include "widgets/message_bar.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int pollIntervalMs = 100;

// A rounded strip tinted in the colour, with its symbol and a text.
QFrame* strip(const QString& icon, QRgb color, QLabel*& label, const QString& objectName)
{
    auto* frame = new QFrame;
    frame->setObjectName(objectName);
    frame->setAttribute(Qt::WA_StyledBackground, true);
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                             .arg(objectName, AppTheme::css(AppTheme::tint(color, 0.08)),
                                  AppTheme::css(AppTheme::tint(color, 0.30))));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    auto* symbol = new QLabel(frame);
    symbol->setPixmap(AppTheme::pixmap(icon, QColor::fromRgba(color), 20));
    symbol->setFixedSize(20, 20);
    row->addWidget(symbol, 0, Qt::AlignTop);
    label = new QLabel(frame);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                             .arg(QColor::fromRgba(color).darker(135).name()));
    row->addWidget(label, 1);
    return frame;
}

// The progress bar and its line under a button; hidden until an action runs.
QWidget* progressRow(QProgressBar*& bar, QLabel*& status, const QString& objectName)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    bar = new QProgressBar(box);
    bar->setObjectName(objectName);
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    bar->setRange(0, 1000);
    status = SettingsForm::text(QString(), QStringLiteral("secondary"), box);
    status->setObjectName(objectName + QStringLiteral("Status"));
    bar->setAccessibleName(QStringLiteral("Progress"));
    column->addWidget(bar);
    column->addWidget(status);
    box->hide();
    return box;
}

qint64 currentUserId()
{
    const std::optional<User>& user = AppContext::instance().auth().currentUser();
    return user ? user->id : 0;
}

} // namespace

BackupRestoreTab::BackupRestoreTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("backupRestoreTab"));
    m_poll = new QTimer(this);
    m_poll->setInterval(pollIntervalMs);
    connect(m_poll, &QTimer::timeout, this, &BackupRestoreTab::pollProgress);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(SettingsForm::pageHeading(
        QStringLiteral("Backup & Restore"), QStringLiteral("Manage database backups and restore points")));
    column->addWidget(buildManualBackup());
    column->addWidget(buildAutomaticBackup());
    column->addWidget(buildRestore());

    connect(&AppContext::instance().autoBackup(), &AutoBackup::backupMade, this,
            &BackupRestoreTab::refreshLastBackup);
    connect(&AppContext::instance().autoBackup(), &AutoBackup::backupFailed, this,
            &BackupRestoreTab::refreshLastBackup);
    refreshLastBackup();
}

BackupRestoreTab::~BackupRestoreTab() = default;

QWidget* BackupRestoreTab::buildManualBackup()
{
    QVBoxLayout* body = nullptr;
    QFrame* card = SettingsForm::card(QStringLiteral("Manual Backup"), QStringLiteral("backup"), body);
    card->setObjectName(QStringLiteral("manualBackupCard"));
    body->addWidget(SettingsForm::text(QStringLiteral("Create a backup of your database now"),
                                       QStringLiteral("secondary")));
    m_createButton = new QPushButton(AppTheme::icon(QStringLiteral("backup"), Qt::white, 18),
                                     QStringLiteral("Create Backup"));
    m_createButton->setObjectName(QStringLiteral("createBackupButton"));
    m_createButton->setAccessibleName(QStringLiteral("Create Backup"));
    m_createButton->setCursor(Qt::PointingHandCursor);
    connect(m_createButton, &QPushButton::clicked, this, &BackupRestoreTab::createBackup);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_createButton);
    buttonRow->addStretch(1);
    body->addLayout(buttonRow);
    body->addWidget(progressRow(m_backupBar, m_backupStatus, QStringLiteral("backupProgress")));
    body->addWidget(
        strip(QStringLiteral("info"), AppTheme::secondary, m_lastBackup, QStringLiteral("lastBackupStrip")));
    m_lastBackup->setObjectName(QStringLiteral("lastBackupLabel"));
    // Until a backup succeeds, the last automatic one's failure stays in sight.
    m_failureStrip = strip(QStringLiteral("error_outline"), AppTheme::error, m_backupFailure,
                           QStringLiteral("backupFailureStrip"));
    m_backupFailure->setObjectName(QStringLiteral("backupFailureLabel"));
    m_failureStrip->hide();
    body->addWidget(m_failureStrip);
    return card;
}

QWidget* BackupRestoreTab::buildAutomaticBackup()
{
    QVBoxLayout* body = nullptr;
    QFrame* card = SettingsForm::card(QStringLiteral("Automatic Backup"), QStringLiteral("schedule"), body);
    m_autoBackup = new ToggleSwitch;
    m_autoBackup->setObjectName(QStringLiteral("autoBackupSwitch"));
    body->addWidget(SettingsForm::switchRow(
        QStringLiteral("Enable Auto Backup"),
        QStringLiteral("Automatically backup database at regular intervals"), m_autoBackup));

    m_autoControls = new QWidget;
    m_autoControls->setObjectName(QStringLiteral("autoBackupControls"));
    auto* controls = new QVBoxLayout(m_autoControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(16);
    m_frequency = SettingsForm::choiceBox(SettingsChoices::backupFrequencies(),
                                          QStringLiteral("backupFrequencyChoice"));

    m_location = new QLineEdit;
    m_location->setObjectName(QStringLiteral("backupLocationField"));
    m_location->setReadOnly(true);
    m_location->setPlaceholderText(QStringLiteral("Select backup folder"));
    auto* locationButton = new QToolButton;
    locationButton->setObjectName(QStringLiteral("backupLocationButton"));
    locationButton->setIcon(
        AppTheme::icon(QStringLiteral("folder_open"), QColor::fromRgb(AppTheme::primary)));
    locationButton->setIconSize(QSize(22, 22));
    locationButton->setToolTip(QStringLiteral("Select backup folder"));
    locationButton->setAccessibleName(QStringLiteral("Select backup folder"));
    locationButton->setCursor(Qt::PointingHandCursor);
    connect(locationButton, &QToolButton::clicked, this, &BackupRestoreTab::selectBackupLocation);
    m_clearLocation = new QToolButton;
    m_clearLocation->setObjectName(QStringLiteral("clearBackupLocationButton"));
    m_clearLocation->setIcon(
        AppTheme::icon(QStringLiteral("close"), QColor::fromRgb(AppTheme::textSecondary)));
    m_clearLocation->setIconSize(QSize(20, 20));
    m_clearLocation->setToolTip(QStringLiteral("Use the standard backup folder"));
    m_clearLocation->setAccessibleName(QStringLiteral("Use the standard backup folder"));
    m_clearLocation->hide();
    connect(m_clearLocation, &QToolButton::clicked, this, [this] { setLocation(QString()); });
    auto* locationRow = new QWidget;
    auto* locationLayout = new QHBoxLayout(locationRow);
    locationLayout->setContentsMargins(0, 0, 0, 0);
    locationLayout->setSpacing(6);
    locationLayout->addWidget(m_location, 1);
    locationLayout->addWidget(m_clearLocation);
    locationLayout->addWidget(locationButton);
    // The label names the field; the row holds the field and its buttons.
    QWidget* locationBox = SettingsForm::labeled(QStringLiteral("Backup Location"), locationRow, m_location);

    controls->addWidget(new SettingsForm::ResponsiveRow(
        {SettingsForm::labeled(QStringLiteral("Backup Frequency"), m_frequency), locationBox}));
    const QString standard = BackupService::standardBackupFolder(AppContext::instance().folders());
    controls->addWidget(SettingsForm::text(
        QStringLiteral(
            "Without a chosen folder, automatic backups go to %1. The newest %2 automatic backups are kept.")
            .arg(standard.isEmpty() ? QStringLiteral("the standard backup folder")
                                    : QDir::toNativeSeparators(standard))
            .arg(AutoBackup::keepCount),
        QStringLiteral("caption")));
    m_autoControls->hide();
    body->addWidget(m_autoControls);

    connect(m_autoBackup, &ToggleSwitch::toggled, m_autoControls, &QWidget::setVisible);
    return card;
}

QWidget* BackupRestoreTab::buildRestore()
{
    QVBoxLayout* body = nullptr;
    QFrame* card = SettingsForm::card(QStringLiteral("Restore Database"), QStringLiteral("restore"), body,
                                      AppTheme::warning);
    card->setObjectName(QStringLiteral("restoreCard"));
    card->setStyleSheet(QStringLiteral("#restoreCard { border: 1px solid %1; }")
                            .arg(QColor::fromRgb(AppTheme::warning).name()));
    QLabel* warning = nullptr;
    body->addWidget(strip(QStringLiteral("warning_amber"), AppTheme::warning, warning,
                          QStringLiteral("restoreWarningStrip")));
    warning->setText(QStringLiteral("Warning: Restoring will replace all current data with the backup data"));
    m_restoreButton = new QPushButton(AppTheme::icon(QStringLiteral("restore"), Qt::white, 18),
                                      QStringLiteral("Restore from Backup"));
    m_restoreButton->setObjectName(QStringLiteral("restoreBackupButton"));
    m_restoreButton->setProperty("kind", QStringLiteral("warning"));
    m_restoreButton->setAccessibleName(QStringLiteral("Restore from Backup"));
    m_restoreButton->setCursor(Qt::PointingHandCursor);
    connect(m_restoreButton, &QPushButton::clicked, this, &BackupRestoreTab::restoreBackup);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_restoreButton);
    buttonRow->addStretch(1);
    body->addLayout(buttonRow);
    body->addWidget(progressRow(m_restoreBar, m_restoreStatus, QStringLiteral("restoreProgress")));
    return card;
}

void BackupRestoreTab::load(const SystemSettings& system)
{
    m_autoBackup->setChecked(system.autoBackup);
    m_autoControls->setVisible(system.autoBackup);
    m_loadedFrequency = system.backupFrequency;
    SettingsForm::selectValue(m_frequency, system.backupFrequency);
    setLocation(system.backupLocation);
}

void BackupRestoreTab::collect(SystemSettings& system) const
{
    system.autoBackup = m_autoBackup->isChecked();
    // A loaded frequency that no entry offers stays as it was until an entry is chosen.
    system.backupFrequency =
        m_frequency->currentIndex() >= 0 ? m_frequency->currentData().toLongLong() : m_loadedFrequency;
    system.backupLocation = m_location->property("folder").toString();
}

QString BackupRestoreTab::lastBackupLine() const
{
    return m_lastBackup->text();
}

QDialog* BackupRestoreTab::confirmationDialog() const
{
    return m_confirm;
}

void BackupRestoreTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshLastBackup(); // "today" may have become "yesterday" since the tab was built
}

QString BackupRestoreTab::backupFailureLine() const
{
    return m_failureStrip->isHidden() ? QString() : m_backupFailure->text();
}

void BackupRestoreTab::refreshLastBackup()
{
    const PreferenceStore& preferences = AppContext::instance().preferences();
    m_lastBackup->setText(lastBackupText(BackupService::lastBackup(preferences), Clock::now()));
    const std::optional<QString> failure = BackupService::backupFailure(preferences);
    m_backupFailure->setText(failure ? QStringLiteral("The last automatic backup failed: ") + *failure
                                     : QString());
    m_backupFailure->setAccessibleName(m_backupFailure->text());
    m_failureStrip->setVisible(failure.has_value());
}

void BackupRestoreTab::setLocation(const QString& folder)
{
    m_location->setText(QDir::toNativeSeparators(folder));
    m_location->setToolTip(folder);
    m_location->setProperty("folder", folder);
    m_clearLocation->setVisible(!folder.isEmpty());
}

void BackupRestoreTab::selectBackupLocation()
{
    const std::optional<QString> folder =
        AppContext::instance().fileDialogs().chooseFolder(QStringLiteral("Select Backup Folder"));
    if (!folder)
        return;
    setLocation(*folder);
}

void BackupRestoreTab::createBackup()
{
    if (m_busy)
        return;
    setBusy(m_backupBar, m_backupStatus, QStringLiteral("Creating backup"));
    Futures::observe(
        BackupActions::createBackup(AppContext::instance(), currentUserId(), m_progress), this,
        [this](const QString& path) {
            endBusy();
            refreshLastBackup();
            MessageBar::show(this, QStringLiteral("Backup created successfully at: ") + path,
                             MessageBar::Kind::Success);
        },
        [this](const QString& error) {
            endBusy();
            MessageBar::show(this, QStringLiteral("Error creating backup: ") + error,
                             MessageBar::Kind::Error);
        });
}

void BackupRestoreTab::restoreBackup()
{
    if (m_busy || m_confirm)
        return;
    // The file first, looked for where the backups are; the question then names it.
    AppContext& context = AppContext::instance();
    const QString location = m_location->property("folder").toString();
    const QString folder = !location.isEmpty() && QFileInfo(location).isDir()
                               ? location
                               : BackupService::standardBackupFolder(context.folders());
    const std::optional<QString> path = context.fileDialogs().openFile(
        QStringLiteral("Select Backup File"), QStringLiteral("Backups (*.db);;All files (*)"), folder);
    if (path)
        confirmRestore(*path);
}

void BackupRestoreTab::confirmRestore(const QString& path)
{
    auto* dialog = new QDialog(this);
    m_confirm = dialog;
    dialog->setObjectName(QStringLiteral("restoreConfirmDialog"));
    dialog->setWindowTitle(QStringLiteral("Restore Database"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(460);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Restore Database"), dialog);
    title->setFont(AppTheme::font(20, 600));
    layout->addWidget(title);
    const QFileInfo file(path);
    const QString saved =
        file.exists()
            ? QStringLiteral(" (saved %1)").arg(Fmt::date(file.lastModified(), Fmt::Pattern::DateTime))
            : QString();
    auto* question =
        new QLabel(QStringLiteral("Restore the database from %1%2?").arg(file.fileName(), saved), dialog);
    question->setObjectName(QStringLiteral("restoreConfirmQuestion"));
    question->setWordWrap(true);
    question->setToolTip(QDir::toNativeSeparators(path));
    layout->addWidget(question);
    auto* warning = new QLabel(QStringLiteral("WARNING: This will replace all current data!"), dialog);
    warning->setObjectName(QStringLiteral("restoreConfirmWarning"));
    warning->setFont(AppTheme::font(14, 700));
    warning->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::error).name()));
    layout->addWidget(warning);
    layout->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("restoreCancelButton"));
    cancel->setProperty("kind", QStringLiteral("text"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    auto* confirm = new QPushButton(QStringLiteral("Restore"), dialog);
    confirm->setObjectName(QStringLiteral("restoreConfirmButton"));
    confirm->setProperty("kind", QStringLiteral("warning"));
    confirm->setAccessibleName(QStringLiteral("Restore"));
    // Enter must not answer yes to replacing all data.
    cancel->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    connect(dialog, &QDialog::finished, this, [this, path](int result) {
        m_confirm = nullptr;
        if (result == QDialog::Accepted)
            startRestore(path);
    });
    dialog->open();
}

void BackupRestoreTab::startRestore(const QString& path)
{
    if (m_busy)
        return;
    setBusy(m_restoreBar, m_restoreStatus, QStringLiteral("Restoring database"));
    Futures::observe(
        BackupActions::restoreBackup(AppContext::instance(), path, currentUserId(), m_progress), this,
        [this] {
            endBusy();
            refreshLastBackup();
            MessageBar::show(this, QStringLiteral("Database restored successfully"),
                             MessageBar::Kind::Success);
        },
        [this](const QString& error) {
            endBusy();
            // The service's text is whole: "Failed to restore backup: ..." or a refusal sentence.
            MessageBar::show(this, error, MessageBar::Kind::Error);
        });
}

void BackupRestoreTab::setBusy(QProgressBar* bar, QLabel* status, const QString& action)
{
    m_busy = true;
    m_action = action;
    m_progress = std::make_shared<BackupProgress>();
    m_activeBar = bar;
    m_activeStatus = status;
    m_createButton->setEnabled(false);
    m_restoreButton->setEnabled(false);
    bar->parentWidget()->show();
    pollProgress();
    m_poll->start();
    Q_EMIT busyChanged(true);
}

void BackupRestoreTab::endBusy()
{
    m_poll->stop();
    if (m_activeBar)
        m_activeBar->parentWidget()->hide();
    m_activeBar = nullptr;
    m_activeStatus = nullptr;
    m_busy = false;
    m_createButton->setEnabled(true);
    m_restoreButton->setEnabled(true);
    Q_EMIT busyChanged(false);
}

void BackupRestoreTab::pollProgress()
{
    if (!m_activeBar || !m_progress)
        return;
    const double fraction = m_progress->fraction();
    if (fraction < 0) {
        m_activeBar->setRange(0, 0); // not known yet: the bar runs to and fro
        m_activeStatus->setText(m_action + QStringLiteral("…"));
    } else {
        m_activeBar->setRange(0, 1000);
        m_activeBar->setValue(qRound(fraction * 1000));
        m_activeStatus->setText(QStringLiteral("%1… %2%").arg(m_action).arg(qRound(fraction * 100)));
    }
}
