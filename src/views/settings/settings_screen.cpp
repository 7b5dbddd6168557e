#include "views/settings/settings_screen.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "platform/file_dialogs.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/auto_backup.h"
#include "services/company_logo.h"
#include "services/settings_service.h"
#include "util/clock.h"
#include "util/futures.h"
#include "views/routes.h"
#include "views/settings/backup_restore_tab.h"
#include "views/settings/receipt_preview.h"
#include "views/settings/settings_form.h"
#include "widgets/message_bar.h"
#include "widgets/screen_scaffold.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Step = std::function<QFuture<void>()>;

// Runs the steps one after the other, each once the previous one has succeeded; the first failure
// ends the run. Nothing runs on once the context is gone.
void runInOrder(QList<Step> steps, QObject* context, std::function<void()> done,
                std::function<void(const QString&)> failed)
{
    if (steps.isEmpty()) {
        done();
        return;
    }
    const Step first = steps.takeFirst();
    futures::observe(
        first(), context, [steps, context, done, failed] { runInOrder(steps, context, done, failed); },
        failed);
}

// Height of a plain-text field showing the given number of lines.
int textHeight(const QWidget* field, int lines)
{
    return lines * QFontMetrics(field->font()).lineSpacing() + 22;
}

constexpr int previewRefreshMs = 30 * 1000; // the preview's date line shows minutes
constexpr int logoSide = 88;

} // namespace

SettingsScreen::SettingsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsScreen"));
    m_pages = new QStackedLayout(this);
    m_pages->setContentsMargins(0, 0, 0, 0);
    connect(&AppContext::instance().auth(), &AuthService::changed, this, &SettingsScreen::updateGate);
    updateGate();
}

SettingsScreen::~SettingsScreen() = default;

bool SettingsScreen::isShowingNotice() const
{
    return m_notice && m_pages->currentWidget() == m_notice;
}

void SettingsScreen::updateGate()
{
    if (AppContext::instance().auth().isAdmin()) {
        if (!m_settingsPage) {
            m_settingsPage = buildSettingsPage();
            m_pages->addWidget(m_settingsPage);
            loadSettings();
        }
        m_pages->setCurrentWidget(m_settingsPage);
    } else {
        // The page is kept, hidden, but a confirmation it opened is a window of its own: answered
        // after the administrator left, it would restore the database for whoever comes next.
        if (m_backupTab && m_backupTab->confirmationDialog())
            m_backupTab->confirmationDialog()->reject();
        if (!m_notice) {
            m_notice = buildAdminNotice();
            m_pages->addWidget(m_notice);
        }
        m_pages->setCurrentWidget(m_notice);
    }
}

QWidget* SettingsScreen::buildAdminNotice()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("adminOnlyNotice"));
    page->setAttribute(Qt::WA_StyledBackground, true);
    page->setStyleSheet(QStringLiteral("#adminOnlyNotice { background: %1; }")
                            .arg(QColor::fromRgb(AppTheme::background).name()));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);
    column->addStretch(1);
    auto* symbol = new QLabel(page);
    symbol->setPixmap(AppTheme::pixmap(QStringLiteral("block"), QColor::fromRgb(AppTheme::error), 80));
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setAccessibleName(QStringLiteral("Access denied"));
    column->addWidget(symbol);
    auto* heading = new QLabel(QStringLiteral("Admin Access Only"), page);
    heading->setObjectName(QStringLiteral("adminOnlyHeading"));
    heading->setFont(AppTheme::font(26, 700));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textPrimary).name()));
    column->addWidget(heading);
    QLabel* line = settingsForm::text(QStringLiteral("Settings management is restricted to administrators"),
                                      QStringLiteral("secondary"), page);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    column->addStretch(1);
    return page;
}

QWidget* SettingsScreen::buildSettingsPage()
{
    m_scaffold = new ScreenScaffold(QStringLiteral("Settings"), routes::settings);
    m_saveButton = new QPushButton(AppTheme::icon(QStringLiteral("save"), Qt::white, 18),
                                   QStringLiteral("Save All Settings"));
    m_saveButton->setObjectName(QStringLiteral("saveSettingsButton"));
    m_saveButton->setAccessibleName(QStringLiteral("Save All Settings"));
    m_saveButton->setCursor(Qt::PointingHandCursor);
    connect(m_saveButton, &QPushButton::clicked, this, &SettingsScreen::saveSettings);
    m_scaffold->addHeaderWidget(m_saveButton);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setExpanding(false);
    m_tabs->setStyleSheet(
        QStringLiteral("QTabWidget::tab-bar { left: %1px; }").arg(ScreenScaffold::contentPadding - 12));
    const QColor tabIcon = QColor::fromRgb(AppTheme::textSecondary);
    m_tabs->addTab(settingsForm::scrollingPage(buildCompanySettings()),
                   AppTheme::icon(QStringLiteral("business"), tabIcon, 20), QStringLiteral("Company"));
    m_tabs->addTab(settingsForm::scrollingPage(buildSystemSettings()),
                   AppTheme::icon(QStringLiteral("settings"), tabIcon, 20), QStringLiteral("System"));
    m_tabs->addTab(settingsForm::scrollingPage(buildBackupRestore()),
                   AppTheme::icon(QStringLiteral("backup"), tabIcon, 20),
                   QStringLiteral("Backup && Restore")); // "&&": a plain ampersand, not a shortcut
    m_tabs->addTab(settingsForm::scrollingPage(buildReceiptSettings()),
                   AppTheme::icon(QStringLiteral("receipt"), tabIcon, 20), QStringLiteral("Receipt"));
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
        if (m_preview && m_preview->isVisible())
            refreshPreview();
    });
    refresh->start();

    showState();
    refreshLogo();
    updateSaveButton();
    return m_scaffold;
}

QLineEdit* SettingsScreen::companyField(const QString& objectName, QString SettingsState::*member)
{
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    connect(field, &QLineEdit::textChanged, this, [this, member](const QString& text) {
        m_state.*member = text;
        refreshPreview();
    });
    return field;
}

QWidget* SettingsScreen::buildCompanySettings()
{
    using settingsForm::labeled;
    using settingsForm::ResponsiveRow;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(settingsForm::pageHeading(QStringLiteral("Company Information"),
                                                QStringLiteral("Configure your pharmacy business details")));
    QVBoxLayout* body = nullptr;
    QFrame* card = settingsForm::card(QString(), QString(), body);
    body->setContentsMargins(24, 24, 24, 24);

    m_companyName = companyField(QStringLiteral("companyNameField"), &SettingsState::companyName);
    m_registration = companyField(QStringLiteral("registrationField"), &SettingsState::registration);
    m_address = new QPlainTextEdit;
    m_address->setObjectName(QStringLiteral("addressField"));
    m_address->setTabChangesFocus(true);
    m_address->setFixedHeight(textHeight(m_address, 2));
    connect(m_address, &QPlainTextEdit::textChanged, this, [this] {
        m_state.address = m_address->toPlainText();
        refreshPreview();
    });
    m_phone = companyField(QStringLiteral("phoneField"), &SettingsState::phone);
    m_email = companyField(QStringLiteral("emailField"), &SettingsState::email);
    m_tin = companyField(QStringLiteral("tinField"), &SettingsState::tin);
    m_slogan = companyField(QStringLiteral("sloganField"), &SettingsState::slogan);

    body->addWidget(new ResponsiveRow({labeled(QStringLiteral("Company Name"), m_companyName),
                                       labeled(QStringLiteral("Registration Number"), m_registration)}));
    body->addWidget(labeled(QStringLiteral("Business Address"), m_address));
    body->addWidget(new ResponsiveRow({labeled(QStringLiteral("Phone Number"), m_phone),
                                       labeled(QStringLiteral("Email Address"), m_email)}));
    body->addWidget(new ResponsiveRow({labeled(QStringLiteral("TIN (Tax Identification Number)"), m_tin),
                                       labeled(QStringLiteral("Company Slogan"), m_slogan)}));
    body->addWidget(buildLogoPanel());
    column->addWidget(card);
    return page;
}

QWidget* SettingsScreen::buildLogoPanel()
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("logoPanel"));
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(
        QStringLiteral("#logoPanel { background: %1; border: 1px dashed %2; border-radius: 12px; }")
            .arg(QColor::fromRgb(AppTheme::background).name(), QStringLiteral("#BDBDBD")));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(20);
    m_logoImage = new QLabel(panel);
    m_logoImage->setObjectName(QStringLiteral("companyLogoImage"));
    m_logoImage->setFixedSize(logoSide, logoSide);
    m_logoImage->setAlignment(Qt::AlignCenter);
    row->addWidget(m_logoImage, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Company Logo"), panel);
    title->setFont(AppTheme::font(15, 600));
    texts->addWidget(title);
    texts->addWidget(
        settingsForm::text(QStringLiteral("Upload your pharmacy logo for receipts and documents"),
                           QStringLiteral("secondary"), panel));
    texts->addSpacing(8);
    m_uploadButton = new QPushButton(AppTheme::icon(QStringLiteral("upload"), Qt::white, 18),
                                     QStringLiteral("Upload Logo"), panel);
    m_uploadButton->setObjectName(QStringLiteral("uploadLogoButton"));
    m_uploadButton->setProperty("kind", QStringLiteral("secondary"));
    m_uploadButton->setAccessibleName(QStringLiteral("Upload Logo"));
    m_uploadButton->setCursor(Qt::PointingHandCursor);
    connect(m_uploadButton, &QPushButton::clicked, this, &SettingsScreen::uploadLogo);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_uploadButton);
    buttonRow->addStretch(1);
    texts->addLayout(buttonRow);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    return panel;
}

QWidget* SettingsScreen::buildSystemSettings()
{
    using settingsForm::labeled;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(
        settingsForm::pageHeading(QStringLiteral("System Preferences"),
                                  QStringLiteral("Configure system-wide settings and preferences")));

    // A choice card: the drop-down under its label, not wider than a choice needs.
    auto choiceCard = [](const QString& title, const QString& icon, const QString& label, QComboBox* box) {
        QVBoxLayout* body = nullptr;
        QFrame* card = settingsForm::card(title, icon, body);
        box->setMaximumWidth(420);
        body->addWidget(labeled(label, box));
        body->addStretch(1);
        return card;
    };
    m_currency = settingsForm::choiceBox(settingsChoices::currencies(), QStringLiteral("currencyChoice"));
    m_dateFormat =
        settingsForm::choiceBox(settingsChoices::dateFormats(), QStringLiteral("dateFormatChoice"));
    m_theme = settingsForm::choiceBox(settingsChoices::themes(), QStringLiteral("themeChoice"));
    auto bindChoice = [this](QComboBox* box, QString SettingsState::*member) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, box, member](int index) {
            if (index >= 0)
                m_state.*member = box->itemData(index).toString();
        });
    };
    bindChoice(m_currency, &SettingsState::currency);
    bindChoice(m_dateFormat, &SettingsState::dateFormat);
    bindChoice(m_theme, &SettingsState::theme);

    QVBoxLayout* body = nullptr;
    QFrame* notifications =
        settingsForm::card(QStringLiteral("Notifications"), QStringLiteral("notifications"), body);
    m_notifications = new ToggleSwitch;
    m_notifications->setObjectName(QStringLiteral("notificationsSwitch"));
    connect(m_notifications, &ToggleSwitch::toggled, this, [this](bool on) { m_state.notifications = on; });
    body->addWidget(settingsForm::switchRow(QStringLiteral("Enable Notifications"),
                                            QStringLiteral("Receive alerts for low stock and expiring drugs"),
                                            m_notifications));
    body->addStretch(1);

    // Two cards a row on a wide window, one under the other on a narrow one.
    constexpr int cardsStackBelow = 760;
    column->addWidget(new settingsForm::ResponsiveRow(
        {choiceCard(QStringLiteral("Currency Settings"), QStringLiteral("attach_money"),
                    QStringLiteral("Default Currency"), m_currency),
         choiceCard(QStringLiteral("Date & Time"), QStringLiteral("calendar_today"),
                    QStringLiteral("Date Format"), m_dateFormat)},
        cardsStackBelow, {}));
    column->addWidget(
        new settingsForm::ResponsiveRow({choiceCard(QStringLiteral("Appearance"), QStringLiteral("palette"),
                                                    QStringLiteral("Theme"), m_theme),
                                         notifications},
                                        cardsStackBelow, {}));
    return page;
}

QWidget* SettingsScreen::buildBackupRestore()
{
    m_backupTab = new BackupRestoreTab;
    connect(m_backupTab, &BackupRestoreTab::autoBackupToggled, this,
            [this](bool on) { m_state.autoBackup = on; });
    connect(m_backupTab, &BackupRestoreTab::backupFrequencyChosen, this,
            [this](qint64 days) { m_state.backupFrequency = days; });
    connect(m_backupTab, &BackupRestoreTab::backupLocationChosen, this,
            [this](const QString& folder) { m_state.backupLocation = folder; });
    connect(m_backupTab, &BackupRestoreTab::busyChanged, this, [this](bool busy) {
        m_backupBusy = busy;
        updateSaveButton();
    });
    return m_backupTab;
}

QWidget* SettingsScreen::buildReceiptSettings()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(settingsForm::pageHeading(QStringLiteral("Receipt Configuration"),
                                                QStringLiteral("Customize receipt layout and content")));
    QVBoxLayout* body = nullptr;
    QFrame* card =
        settingsForm::card(QStringLiteral("Receipt Settings"), QStringLiteral("receipt_long"), body);

    auto* options = new QWidget;
    auto* optionsColumn = new QVBoxLayout(options);
    optionsColumn->setContentsMargins(0, 0, 0, 0);
    optionsColumn->setSpacing(16);
    auto addSwitch = [&](ToggleSwitch*& toggle, const QString& objectName, const QString& title,
                         const QString& line, bool SettingsState::*member) {
        toggle = new ToggleSwitch;
        toggle->setObjectName(objectName);
        connect(toggle, &ToggleSwitch::toggled, this, [this, member](bool on) {
            m_state.*member = on;
            refreshPreview();
        });
        optionsColumn->addWidget(settingsForm::switchRow(title, line, toggle));
    };
    addSwitch(m_printLogo, QStringLiteral("printLogoSwitch"), QStringLiteral("Print Company Logo"),
              QStringLiteral("Include logo on receipts"), &SettingsState::printLogo);
    addSwitch(m_printSlogan, QStringLiteral("printSloganSwitch"), QStringLiteral("Print Company Slogan"),
              QStringLiteral("Include slogan on receipts"), &SettingsState::printSlogan);
    addSwitch(m_printTin, QStringLiteral("printTinSwitch"), QStringLiteral("Print TIN Number"),
              QStringLiteral("Include Tax Identification Number on receipts"), &SettingsState::printTin);

    m_footer = new QPlainTextEdit;
    m_footer->setObjectName(QStringLiteral("receiptFooterField"));
    m_footer->setPlaceholderText(QStringLiteral("Enter text to appear at the bottom of receipts"));
    m_footer->setTabChangesFocus(true);
    m_footer->setFixedHeight(textHeight(m_footer, 3));
    connect(m_footer, &QPlainTextEdit::textChanged, this, [this] {
        m_state.receiptFooter = m_footer->toPlainText();
        refreshPreview();
    });
    optionsColumn->addWidget(settingsForm::labeled(QStringLiteral("Receipt Footer Text"), m_footer));
    optionsColumn->addStretch(1);

    auto* previewPanel = new QFrame;
    previewPanel->setObjectName(QStringLiteral("receiptPreviewPanel"));
    previewPanel->setAttribute(Qt::WA_StyledBackground, true);
    previewPanel->setStyleSheet(
        QStringLiteral("#receiptPreviewPanel { background: %1; border-radius: 12px; }")
            .arg(QColor::fromRgb(AppTheme::background).name()));
    auto* previewColumn = new QVBoxLayout(previewPanel);
    previewColumn->setContentsMargins(20, 16, 20, 24);
    previewColumn->setSpacing(12);
    auto* previewTitle = new QLabel(QStringLiteral("Receipt Preview"), previewPanel);
    previewTitle->setFont(AppTheme::font(15, 600));
    previewColumn->addWidget(previewTitle);
    m_preview = new ReceiptPreview(previewPanel);
    previewColumn->addWidget(m_preview, 0, Qt::AlignHCenter);
    previewColumn->addStretch(1);
    // The options beside the preview on a wide window, above it on a narrow one.
    constexpr int previewStackBelow = 800;
    body->addWidget(
        new settingsForm::ResponsiveRow({options, previewPanel}, previewStackBelow, Qt::AlignTop));
    column->addWidget(card);
    return page;
}

void SettingsScreen::showState()
{
    auto setLine = [](QLineEdit* field, const QString& text) {
        if (field->text() != text) {
            const QSignalBlocker block(field);
            field->setText(text);
        }
    };
    auto setPlain = [](QPlainTextEdit* field, const QString& text) {
        if (field->toPlainText() != text) {
            const QSignalBlocker block(field);
            field->setPlainText(text);
        }
    };
    auto setChoice = [](QComboBox* box, const QVariant& value) {
        const QSignalBlocker block(box);
        settingsForm::selectValue(box, value);
    };
    auto setSwitch = [](ToggleSwitch* toggle, bool on) {
        const QSignalBlocker block(toggle);
        toggle->setChecked(on);
    };
    setLine(m_companyName, m_state.companyName);
    setLine(m_registration, m_state.registration);
    setPlain(m_address, m_state.address);
    setLine(m_phone, m_state.phone);
    setLine(m_email, m_state.email);
    setLine(m_tin, m_state.tin);
    setLine(m_slogan, m_state.slogan);
    setChoice(m_currency, m_state.currency);
    setChoice(m_dateFormat, m_state.dateFormat);
    setChoice(m_theme, m_state.theme);
    setSwitch(m_notifications, m_state.notifications);
    m_backupTab->showAutoBackup(m_state.autoBackup, m_state.backupFrequency, m_state.backupLocation);
    setSwitch(m_printLogo, m_state.printLogo);
    setSwitch(m_printSlogan, m_state.printSlogan);
    setSwitch(m_printTin, m_state.printTin);
    setPlain(m_footer, m_state.receiptFooter);
    refreshPreview();
}

void SettingsScreen::loadSettings()
{
    PreferenceStore& store = AppContext::instance().preferences();
    // Each group shows as soon as it arrives; a group that cannot be read leaves it and the
    // groups after it at their initial values.
    const QList<Step> steps{
        [this, &store] {
            return SettingsService::getCompanySettings(store).then(this, [this](const QVariantMap& company) {
                m_state.applyCompany(company);
                showState();
            });
        },
        [this, &store] {
            return SettingsService::getSystemSettings(store).then(this, [this](const QVariantMap& system) {
                m_state.applySystem(system);
                showState();
            });
        },
        [this, &store] {
            return SettingsService::getReceiptSettings(store).then(this, [this](const QVariantMap& receipt) {
                m_state.applyReceipt(receipt);
                showState();
            });
        },
        [this, &store] {
            return SettingsService::getBackupLocation(store).then(this, [this](const QString& folder) {
                m_state.backupLocation = folder;
                showState();
            });
        }};
    auto finished = [this] {
        m_loaded = true;
        updateSaveButton();
    };
    runInOrder(steps, this, finished, [finished](const QString&) { finished(); });
}

void SettingsScreen::saveSettings()
{
    if (!m_loaded || m_saving || m_backupBusy)
        return;
    m_saving = true;
    updateSaveButton();
    AppContext& context = AppContext::instance();
    PreferenceStore& store = context.preferences();
    AppDatabase& database = context.database();
    const SettingsState s = m_state;
    const std::optional<User>& user = context.auth().currentUser();
    ActivityLogsCompanion row{.action = QStringLiteral("Update Settings"),
                              .module = QStringLiteral("Settings"),
                              .details = std::optional(QStringLiteral("Updated system settings"))};
    if (user)
        row.userId = user->id;
    const QList<Step> steps{
        [&store, s] {
            return SettingsService::saveCompanySettings(store, s.companyName, s.address, s.phone, s.email,
                                                        s.tin, s.registration, s.slogan);
        },
        [&store, s] {
            return SettingsService::saveSystemSettings(store, s.currency, s.dateFormat, s.theme,
                                                       s.notifications, s.autoBackup, s.backupFrequency);
        },
        [&store, s] {
            return SettingsService::saveReceiptSettings(store, s.printLogo, s.printSlogan, s.printTin,
                                                        s.receiptFooter);
        },
        [&store, s] { return SettingsService::saveBackupLocation(store, s.backupLocation); },
        [&database, row] { return database.logActivity(row).then([](qint64) {}); }};
    runInOrder(
        steps, this,
        [this, &context] {
            m_saving = false;
            updateSaveButton();
            MessageBar::show(this, QStringLiteral("Settings saved successfully"), MessageBar::Kind::Success);
            // Automatic backups just turned on (or made more frequent) start now, not at the next check.
            context.autoBackup().runIfDue();
        },
        [this](const QString& error) {
            m_saving = false;
            updateSaveButton();
            MessageBar::show(this, QStringLiteral("Error saving settings: ") + error,
                             MessageBar::Kind::Error);
        });
}

void SettingsScreen::uploadLogo()
{
    AppContext& context = AppContext::instance();
    const std::optional<QString> path =
        context.fileDialogs().openFile(QStringLiteral("Select Company Logo"), CompanyLogo::imageFilter());
    if (!path)
        return;
    m_uploadButton->setEnabled(false);
    futures::observe(
        CompanyLogo::keep(context.folders(), *path), this,
        [this] {
            m_uploadButton->setEnabled(true);
            refreshLogo();
            MessageBar::show(this, QStringLiteral("Logo uploaded successfully"), MessageBar::Kind::Success);
        },
        [this](const QString& error) {
            m_uploadButton->setEnabled(true);
            MessageBar::show(this, QStringLiteral("Error uploading logo: ") + error, MessageBar::Kind::Error);
        });
}

void SettingsScreen::refreshLogo()
{
    m_logo = CompanyLogo::load(AppContext::instance().folders());
    if (m_logo.isNull()) {
        m_logoImage->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                                       .arg(QColor::fromRgb(AppTheme::chip).name()));
        m_logoImage->setPixmap(
            AppTheme::pixmap(QStringLiteral("image"), QColor::fromRgb(AppTheme::textHint), 40));
        m_logoImage->setAccessibleName(QStringLiteral("No logo uploaded"));
    } else {
        const qreal ratio = devicePixelRatioF();
        QPixmap pixmap = QPixmap::fromImage(
            m_logo.scaled(QSize(logoSide, logoSide) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        m_logoImage->setStyleSheet(QStringLiteral("background: white; border-radius: 12px;"));
        m_logoImage->setPixmap(pixmap);
        m_logoImage->setAccessibleName(QStringLiteral("Company logo"));
    }
    refreshPreview();
}

void SettingsScreen::refreshPreview()
{
    if (m_preview)
        m_preview->setLines(receiptPreviewLines(m_state, Clock::now()), m_logo);
}

void SettingsScreen::updateSaveButton()
{
    if (!m_saveButton)
        return;
    m_saveButton->setEnabled(m_loaded && !m_saving && !m_backupBusy);
    m_saveButton->setToolTip(!m_loaded      ? QStringLiteral("Loading settings…")
                             : m_saving     ? QStringLiteral("Saving settings…")
                             : m_backupBusy ? QStringLiteral("Waiting for the backup or restore to finish")
                                            : QStringLiteral("Save All Settings"));
}
