#include "views/my_app.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "logic/window_placement.h"
#include "platform/preference_store.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/auto_backup.h"
#include "services/settings_service.h"
#include "util/app_error.h"
#include "util/console.h"
#include "util/futures.h"
#include "views/auth/change_password_screen.h"
#include "views/auth/lock_screen.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "widgets/enter_presses_buttons.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

MyApp::MyApp(const QString& initialRoute, QWidget* parent) : QMainWindow(parent)
{
    applyTheme();
    EnterPressesButtons::install();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(english);
    setLocale(english);

    setObjectName(QStringLiteral("myApp"));
    setWindowTitle(title);
    setMinimumSize(360, 480);
    resize(1280, 800);

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A database that cannot be written is still opened, to look, report and back up: the banner
    // says so on every screen, and every write is refused with the same text.
    const QString readOnly =
        AppContext::exists() ? AppContext::instance().database().readOnlyReason() : QString();
    if (!readOnly.isEmpty()) {
        const QString text = QStringLiteral("Read only: ") + readOnly;
        auto* banner = new QLabel(text, content);
        banner->setObjectName(QStringLiteral("readOnlyBanner"));
        banner->setAccessibleName(text);
        banner->setWordWrap(true);
        // Darker than the error red, so that white text on it stays readable.
        banner->setStyleSheet(
            QStringLiteral("QLabel#readOnlyBanner { background: %1; color: white; font-weight: 600; "
                           "padding: 8px 16px; }")
                .arg(QColor(AppTheme::error).darker(140).name()));
        column->addWidget(banner);
    }
    // A locked session shows the lock instead of the screens, which keep what they hold.
    m_pages = new QStackedWidget(content);
    m_navigator = new Navigator(&Routes::createScreen, m_pages);
    m_pages->addWidget(m_navigator);
    column->addWidget(m_pages, 1);
    setCentralWidget(content);
    if (AppContext::exists()) {
        AuthService& auth = AppContext::instance().auth();
        m_lockScreen = new LockScreen(auth, m_pages);
        m_pages->addWidget(m_lockScreen);
        m_changePassword = new ChangePasswordScreen(auth, m_pages);
        m_pages->addWidget(m_changePassword);
        connect(&auth, &AuthService::lockChanged, this, &MyApp::showForSession);
        connect(&auth, &AuthService::changed, this, &MyApp::showForSession);
        connect(m_lockScreen, &LockScreen::switchUserRequested, this, &MyApp::switchUser);
        connect(m_changePassword, &ChangePasswordScreen::signOutRequested, this, &MyApp::switchUser);
        showForSession();
        // A new theme shows at once: the screen on view is built again in its colours (after the
        // save that announced it has returned), every later one is built in them anyway.
        connect(&AppContext::instance().settings(), &SettingsService::changed, this, [this] {
            const bool wasDark = AppTheme::isDark();
            applyTheme();
            if (AppTheme::isDark() != wasDark)
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (const QString route = Navigator::routeOf(m_navigator->currentScreen());
                            !route.isEmpty())
                            m_navigator->replace(route);
                    },
                    Qt::QueuedConnection);
        });
        // An automatic backup runs unseen: its failure is said in the window when it happens (the
        // settings and the administrator's dashboard go on showing it until a backup succeeds).
        connect(&AppContext::instance().autoBackup(), &AutoBackup::backupFailed, this,
                [this](const QString& error) {
                    MessageBar::show(this, QStringLiteral("Automatic backup failed: ") + error,
                                     MessageBar::Kind::Error);
                });
    }
    m_navigator->replace(initialRoute);
}

namespace {
// The preference that holds where the window was left (QWidget::saveGeometry, in Base64).
const QString geometryKey = QStringLiteral("windowGeometry");
} // namespace

void MyApp::showPlaced()
{
    if (AppContext::exists()) {
        const std::optional<QString> saved = AppContext::instance().preferences().readString(geometryKey);
        // Qt puts a window back on the screen it was on, inside it if that screen has shrunk, and
        // on another one when it is gone.
        if (saved && restoreGeometry(QByteArray::fromBase64(saved->toLatin1()))) {
            show();
            return;
        }
    }
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect available = where ? where->availableGeometry() : QRect(QPoint(0, 0), size());
    // The window manager's frame is known only once a window is shown: a title bar's worth.
    const WindowPlacement::Placement placed = WindowPlacement::firstPlacement(available, QSize(8, 40));
    if (placed.maximised) {
        showMaximized();
        return;
    }
    setGeometry(placed.geometry);
    show();
}

void MyApp::closeEvent(QCloseEvent* event)
{
    if (AppContext::exists()) {
        try {
            AppContext::instance().preferences().writeString(geometryKey,
                                                             QString::fromLatin1(saveGeometry().toBase64()));
        } catch (const std::exception& e) {
            Console::line(QStringLiteral("Error saving the window's place: ") + errorText(e));
        }
    }
    QMainWindow::closeEvent(event);
}

void MyApp::applyTheme()
{
    AppTheme::apply(AppContext::exists() ? AppTheme::modeOf(AppContext::instance().settings().system().theme)
                                         : AppTheme::Mode::Light);
}

bool MyApp::isShowingLock() const
{
    return m_lockScreen && m_pages->currentWidget() == m_lockScreen;
}

bool MyApp::isShowingPasswordChange() const
{
    return m_changePassword && m_pages->currentWidget() == m_changePassword;
}

void MyApp::showForSession()
{
    const AuthService& auth = AppContext::instance().auth();
    QWidget* wanted = auth.isLocked()                 ? static_cast<QWidget*>(m_lockScreen)
                      : auth.passwordChangeRequired() ? static_cast<QWidget*>(m_changePassword)
                                                      : static_cast<QWidget*>(m_navigator);
    QWidget* shown = m_pages->currentWidget();
    if (wanted == shown)
        return;
    if (wanted == m_lockScreen)
        hideBehindLock();
    m_pages->setCurrentWidget(wanted);
    if (wanted == m_lockScreen)
        m_lockScreen->refresh();
    else if (wanted == m_changePassword)
        m_changePassword->refresh();
    if (shown == m_lockScreen)
        showFromBehindLock();
}

void MyApp::hideBehindLock()
{
    m_focusBeforeLock = QApplication::focusWidget();
    while (QWidget* popup = QApplication::activePopupWidget()) // menus, open drop-down lists
        popup->close();
    m_hidden.clear();
    // The dialogs drawn inside the window (DialogOverlay) and every window of the application
    // besides this one (the sales history, the drug editor, a preview, a message box).
    QList<QWidget*> candidates;
    for (QObject* child : children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && widget != centralWidget())
            candidates << widget;
    candidates << QApplication::topLevelWidgets();
    for (QWidget* widget : std::as_const(candidates)) {
        if (widget == this || !widget->isVisible())
            continue;
        widget->hide();
        // A message in the bar is over by the time anyone unlocks: it is not shown again.
        if (widget->objectName() != QLatin1String("messageBar"))
            m_hidden << widget;
    }
}

void MyApp::showFromBehindLock()
{
    for (const QPointer<QWidget>& widget : std::as_const(m_hidden)) {
        if (!widget)
            continue;
        widget->show();
        widget->raise();
    }
    m_hidden.clear();
    if (m_focusBeforeLock && m_focusBeforeLock->isVisible()) {
        m_focusBeforeLock->activateWindow();
        m_focusBeforeLock->setFocus(Qt::OtherFocusReason);
    }
}

void MyApp::switchUser()
{
    AuthService& auth = AppContext::instance().auth();
    Futures::observe(
        auth.logout(), this, [this] { m_navigator->replace(Routes::login); },
        [this](const QString& error) {
            MessageBar::show(this, QStringLiteral("Error signing out: ") + error, MessageBar::Kind::Error);
        });
}
