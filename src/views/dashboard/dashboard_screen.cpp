/*
 * Shows the day's sales and the stock counts, with the signed-in user, the backup notice and the
 * shortcuts that user may open. The constructor builds the header and the content first, since the
 * refresh methods write into those widgets, then connects the signals and starts the figures. Two
 * live queries, both started for the same day, fill the tiles and the chart; a timer and each
 * showing of the screen restart them once the date has changed. User changes go through
 * refreshUser, width changes through applyWidth. Other screens open on top of this one through the
 * navigator.
 */
#include "views/dashboard/dashboard_screen.h"

#include "config/app_theme.h"
#include "database/report_queries.h"
#include "database/stock_rules.h"
#include "logic/dashboard_figures.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/auto_backup.h"
#include "services/backup_service.h"
#include "services/settings_service.h"
#include "util/clock.h"
#include "util/console.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "views/dashboard/quick_action_button.h"
#include "views/dashboard/sales_overview_chart.h"
#include "views/dashboard/stat_card_grid.h"
#include "views/dashboard/welcome_banner.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "widgets/elided_label.h"
#include "widgets/message_bar.h"
#include "widgets/screen_scaffold.h"
#include "widgets/stat_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// How often the screen looks whether a new day has begun (the figures are those of one day).
constexpr int dayCheckMs = 60 * 1000;

// name() writes #rrggbb and drops the alpha: 0xff336699 becomes "#336699". The translucent tints
// therefore go through AppTheme::css instead.
QString colorCss(QRgb rgb)
{
    return QColor::fromRgba(rgb).name();
}

AuthService& auth()
{
    return AppContext::instance().auth();
}

// Shared by both live queries: an error goes to the console only, and the tiles keep the figures
// they show.
void reportError(const QString& error)
{
    Console::line(QStringLiteral("Error loading dashboard figures: ") + error);
}

} // namespace

DashboardScreen::DashboardScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboardScreen"));

    m_scaffold = new ScreenScaffold(Routes::dashboard, &auth(), this);
    m_scaffold->setNavigateHandler([this](const QString& route) { navigate(route); });
    m_scaffold->addHeaderWidget(buildHeaderUserBox());

    m_signOut =
        new QPushButton(AppTheme::icon(QStringLiteral("logout"), Qt::white, 18), QStringLiteral("Sign Out"));
    m_signOut->setObjectName(QStringLiteral("signOutButton"));
    m_signOut->setProperty("kind", QStringLiteral("danger"));
    m_signOut->setToolTip(QStringLiteral("Sign Out"));
    m_signOut->setAccessibleName(QStringLiteral("Sign Out"));
    m_signOut->setCursor(Qt::PointingHandCursor);
    connect(m_signOut, &QPushButton::clicked, this, &DashboardScreen::signOut);
    m_scaffold->addHeaderWidget(m_signOut);

    // Creates the scroll area, tiles, notice and quick actions. refreshUser, applyWidth and
    // listenToFigures use them without a null check, so this has to come before those calls.
    m_scaffold->setContent(buildContent());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);

    connect(&auth(), &AuthService::changed, this, &DashboardScreen::refreshUser);
    connect(&AppContext::instance().autoBackup(), &AutoBackup::backupMade, this,
            &DashboardScreen::refreshBackupNotice);
    connect(&AppContext::instance().autoBackup(), &AutoBackup::backupFailed, this,
            &DashboardScreen::refreshBackupNotice);
    // The signals tell only of later changes, so the user already signed in has to be read once
    // here.
    refreshUser();

    // The content is not visible yet, so this first arrangement follows the window's width alone.
    applyWidth();
    connect(m_scaffold, &ScreenScaffold::narrowChanged, this, &DashboardScreen::applyWidth);
    m_scroll->installEventFilter(this);

    listenToFigures();
    m_dayTimer = new QTimer(this);
    m_dayTimer->setInterval(dayCheckMs);
    connect(m_dayTimer, &QTimer::timeout, this, &DashboardScreen::followTheDay);
    m_dayTimer->start();
}

DashboardScreen::~DashboardScreen() = default;

QWidget* DashboardScreen::buildHeaderUserBox()
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("dashboardUserBox"));
    // The selector keeps the background to the box itself; a rule without one would also reach the
    // labels inside. It has to match the object name set above.
    box->setStyleSheet(QStringLiteral("#dashboardUserBox { background: %1; border-radius: 12px; }")
                           .arg(colorCss(AppTheme::background)));
    box->setFixedHeight(48);
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 6, 14, 6);
    row->setSpacing(10);

    auto* badge = new QLabel(box);
    // A 32 px square with a radius of 16 px makes a full circle around the 18 px icon.
    badge->setFixedSize(32, 32);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 16px;")
                             .arg(AppTheme::css(AppTheme::tint(AppTheme::primary, 0.12))));
    badge->setPixmap(AppTheme::pixmap(QStringLiteral("person"), QColor::fromRgb(AppTheme::primary), 18));
    row->addWidget(badge);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_userName = new ElidedLabel(QString(), box);
    m_userName->setObjectName(QStringLiteral("headerUserName"));
    m_userName->setFont(AppTheme::font(13, 600));
    m_userName->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(AppTheme::textPrimary)));
    // As wide as the name needs, up to a limit; longer names are cut with an ellipsis.
    m_userName->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_userName->setMaximumWidth(180);
    m_userRole = new QLabel(box);
    m_userRole->setObjectName(QStringLiteral("headerUserRole"));
    m_userRole->setFont(AppTheme::font(11));
    m_userRole->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(AppTheme::textHint)));
    texts->addWidget(m_userName);
    texts->addWidget(m_userRole);
    row->addLayout(texts, 1);
    m_userBox = box;
    return box;
}

QWidget* DashboardScreen::buildContent()
{
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("dashboardScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget#dashboardPage { background: transparent; }"));

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("dashboardPage"));
    // The tiles draw their shadows inside their own rectangles; every other block is indented by
    // the same margin so that all the visible edges line up.
    const int inset = StatCard::shadowMargin;
    const int padding = ScreenScaffold::contentPadding;
    auto* column = new QVBoxLayout(page);
    // With a padding of 24 and a shadow margin of 8, say, the column starts at 16. A tile's own
    // shadow, or the inset given to the other rows, adds the missing 8, so the visible edges stand
    // at 24.
    column->setContentsMargins(padding - inset, padding, padding - inset, padding);
    column->setSpacing(padding - inset);

    m_banner = new WelcomeBanner(page);
    auto* bannerRow = new QHBoxLayout;
    bannerRow->setContentsMargins(inset, 0, inset, 0);
    bannerRow->addWidget(m_banner);
    column->addLayout(bannerRow);

    // The administrator sees a failed automatic backup here until a backup succeeds.
    m_backupNotice = new QLabel(page);
    m_backupNotice->setObjectName(QStringLiteral("backupFailureNotice"));
    m_backupNotice->setWordWrap(true);
    m_backupNotice->setFont(AppTheme::font(14, 500));
    m_backupNotice->setStyleSheet(
        QStringLiteral("QLabel#backupFailureNotice { background: %1; color: %2; "
                       "border: 1px solid %3; border-radius: 10px; padding: 10px 14px; }")
            .arg(AppTheme::css(AppTheme::tint(AppTheme::error, 0.08)),
                 QColor::fromRgb(AppTheme::error).darker(135).name(),
                 AppTheme::css(AppTheme::tint(AppTheme::error, 0.30))));
    // Stays hidden until refreshBackupNotice finds a failure; the constructor first asks for that
    // through refreshUser.
    m_backupNotice->hide();
    auto* noticeRow = new QHBoxLayout;
    noticeRow->setContentsMargins(inset, 0, inset, 0);
    noticeRow->addWidget(m_backupNotice);
    column->addLayout(noticeRow);

    m_tiles = new StatCardGrid(page);
    // The zeros in the tiles stand until the queries of listenToFigures first deliver.
    m_todaysSales = new StatCard(QStringLiteral("Today's Sales"), Fmt::money(0),
                                 QStringLiteral("attach_money"), QColor::fromRgba(AppTheme::success));
    m_totalDrugs = new StatCard(QStringLiteral("Total Drugs"), QStringLiteral("0"),
                                QStringLiteral("medication"), QColor::fromRgba(AppTheme::secondary));
    m_lowStock = new StatCard(QStringLiteral("Low Stock"), QStringLiteral("0"), QStringLiteral("inventory"),
                              QColor::fromRgba(AppTheme::warning));
    m_lowStock->setToolTip(StockRules::lowStockMeaning);
    m_expiring = new StatCard(QStringLiteral("Expiring Soon"), QStringLiteral("0"),
                              QStringLiteral("event_busy"), QColor::fromRgba(AppTheme::error));
    for (StatCard* card : {m_todaysSales, m_totalDrugs, m_lowStock, m_expiring})
        m_tiles->addCard(card);
    column->addWidget(m_tiles);

    auto* cardsRow = new QHBoxLayout;
    cardsRow->setContentsMargins(inset, inset, inset, 0);
    cardsRow->setSpacing(padding);
    m_chart = new SalesOverviewChart(page);
    // Stretch 2 against 1 gives the chart about two thirds of the row, as far as the minimum width
    // of the actions card allows.
    cardsRow->addWidget(m_chart, 2);
    m_quickActions = buildQuickActionsCard();
    // Beside the sidebar on a small window the chart gives way before the action labels are cut.
    m_quickActions->setMinimumWidth(260);
    cardsRow->addWidget(m_quickActions, 1);
    column->addLayout(cardsRow);
    column->addStretch(1);

    // The page's layout has to be in place before setWidget, or the content would not show. From
    // here on the scroll area owns the page.
    m_scroll->setWidget(page);
    return m_scroll;
}

QFrame* DashboardScreen::buildQuickActionsCard()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("quickActionsCard"));
    AppTheme::makeCard(card, 2);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Quick Actions"), card);
    title->setObjectName(QStringLiteral("quickActionsTitle"));
    title->setFont(AppTheme::font(18, 600));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(AppTheme::textPrimary)));
    column->addWidget(title);
    column->addSpacing(6);

    // One row per quick action of the route table; each is shown only to whoever may open it.
    for (const Routes::Route& action : Routes::quickActions()) {
        // The lambda keeps its own copy of the path, since it runs on a later click. Unlike
        // navigate, it leaves the highlighted entry alone.
        const QString route = action.path;
        auto* row =
            buildQuickAction(action.actionLabel, action.actionIcon, QColor::fromRgba(action.actionColor),
                             [this, route] { openOnTop(route); });
        row->setParent(card);
        column->addWidget(row);
        // The two lists grow together, so one index names both a row and its route; refreshUser
        // depends on that pairing.
        m_actionRows.append(row);
        m_actionRoutes.append(action);
    }
    column->addStretch(1);
    return card;
}

QuickActionButton* DashboardScreen::buildQuickAction(const QString& label, const QString& iconName,
                                                     const QColor& color, const std::function<void()>& action)
{
    auto* row = new QuickActionButton(label, iconName, color);
    connect(row, &QuickActionButton::clicked, this, action);
    return row;
}

void DashboardScreen::listenToFigures()
{
    // One reading of the clock serves the banner, m_day and both queries; separate readings around
    // midnight could put them on different days.
    const QDateTime now = Clock::now();
    m_day = now.date();
    m_banner->setDate(Fmt::date(now, Fmt::Pattern::LongDate));

    // The previous day's subscriptions end here; until the new ones deliver, the tiles keep the
    // figures they show.
    delete m_salesSubscription;
    delete m_countsSubscription;
    const ReportQueries queries(AppContext::instance().database());
    m_salesSubscription = queries.watchDashboardSales(now).listen(
        this,
        [this](const QList<DashboardSales>& rows) {
            // An empty delivery leaves the tile and the chart as they are, as there is no first
            // row to read.
            if (rows.isEmpty())
                return;
            const DashboardSales& figures = rows.first();
            m_todaysSales->setValue(DashboardFigures::todaysSalesText(figures));
            m_todaysSales->setTrend(DashboardFigures::trendText(figures));
            m_chart->setWeek(figures.week, DashboardFigures::daysSoFar(Clock::today()));
        },
        reportError);
    m_countsSubscription = queries.watchDashboardCounts(now).listen(
        this,
        [this](const QList<DashboardCounts>& rows) {
            if (rows.isEmpty())
                return;
            const DashboardCounts& counts = rows.first();
            m_totalDrugs->setValue(QString::number(counts.drugs));
            // "Enable Notifications" (Settings, System) switches the low-stock and expiry alerts.
            const bool alerts = AppContext::instance().settings().system().notifications;
            // The counts are shown whatever the setting says; it only decides the alert. With 5
            // drugs low and notifications off, the tile reads 5 without an alert.
            m_lowStock->setValue(QString::number(counts.lowStock));
            m_lowStock->setAlert(alerts && counts.lowStock > 0);
            m_expiring->setValue(QString::number(counts.expiring));
            m_expiring->setAlert(alerts && counts.expiring > 0);
        },
        reportError);
}

void DashboardScreen::followTheDay()
{
    // Tests for a different date, not a later one, so a clock set back restarts the figures too.
    // As the timer ticks once a minute, a screen left open can trail midnight by about that long.
    if (Clock::today() != m_day)
        listenToFigures();
}

// Runs on a user change, on each automatic backup's result and on each showing, and works out text
// and visibility anew. Without the permission failure stays empty, so a notice shown to an
// administrator goes when another user without it signs in.
void DashboardScreen::refreshBackupNotice()
{
    std::optional<QString> failure;
    // Backups are made from the settings: the notice is for whoever may open them.
    if (auth().hasPermission(Permission::ManageSettings)) {
        // An error while reading the state is only logged; failure stays empty and the notice is
        // hidden.
        try {
            failure = BackupService::backupFailure(AppContext::instance().preferences());
        } catch (const std::exception& e) {
            Console::line(QStringLiteral("Error reading the backup state: ") +
                          QString::fromStdString(e.what()));
        }
    }
    const QString text = failure ? QStringLiteral("The last automatic backup failed: %1. Make a backup from "
                                                  "Settings, Backup & Restore.")
                                       .arg(*failure)
                                 : QString();
    m_backupNotice->setText(text);
    m_backupNotice->setAccessibleName(text);
    m_backupNotice->setVisible(failure.has_value());
}

QString DashboardScreen::backupNotice() const
{
    // isHidden tells of the notice's own state, whereas isVisible would also be false while the
    // dashboard itself is not on show.
    return m_backupNotice->isHidden() ? QString() : m_backupNotice->text();
}

void DashboardScreen::refreshUser()
{
    refreshBackupNotice();
    const std::optional<User>& user = auth().currentUser();
    // Without a signed-in user, as after signing out, the placeholders "User" and "Role" stand in.
    const QString name = user ? user->fullName : QStringLiteral("User");
    m_userName->setFullText(name);
    m_userRole->setText(user ? user->role : QStringLiteral("Role"));
    m_userBox->setAccessibleName(name);
    m_banner->setUserName(name);
    // Permissions may differ from one user to the next, so each row is decided again; a refused
    // row is hidden but stays in the list.
    for (int i = 0; i < m_actionRows.size(); ++i)
        m_actionRows[i]->setVisible(Routes::mayOpen(m_actionRoutes[i], auth()));
}

bool DashboardScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The content's own width decides, not the window's: beside the sidebar a window just over
    // the drawer's line leaves the content only about 500 px.
    if (watched == m_scroll && event->type() == QEvent::Resize)
        applyWidth();
    // The resize is only watched, not consumed, so the scroll area still handles it itself.
    return QWidget::eventFilter(watched, event);
}

void DashboardScreen::applyWidth()
{
    // Until the content is shown its width means nothing yet: the window's width decides alone.
    const bool compact =
        m_scaffold->isNarrow() || (m_scroll->isVisible() && m_scroll->width() < compactContentWidth);
    // Resizes come in long runs, so nothing is laid out again while the answer stays the same.
    // m_compactKnown lets the first call through, when m_compact has not been worked out yet.
    if (m_compactKnown && compact == m_compact)
        return;
    m_compactKnown = true;
    m_compact = compact;
    m_tiles->setArrangement(compact ? 2 : 4, compact ? narrowTileRatio : wideTileRatio);
    m_quickActions->setVisible(!compact);
    // On a narrow window the header keeps the button's icon only; its tooltip and accessible
    // name still say what it does.
    m_signOut->setText(compact ? QString() : QStringLiteral("Sign Out"));
}

void DashboardScreen::navigate(const QString& route)
{
    // The entry is highlighted before the screen opens, and showEvent sets it back on return. For
    // the dashboard's own route the highlight is all that is needed.
    m_scaffold->setCurrentRoute(route);
    if (route != Routes::dashboard)
        openOnTop(route);
}

void DashboardScreen::openOnTop(const QString& route)
{
    // Without a navigator around this widget the request is dropped.
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(route);
}

void DashboardScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Back from a screen opened on top: the dashboard's own entry is the highlighted one again,
    // and the figures follow the day if it changed meanwhile.
    m_scaffold->setCurrentRoute(Routes::dashboard);
    refreshBackupNotice(); // a backup made from the settings meanwhile clears it
    // Looks at once, instead of waiting up to a minute for the timer's next tick.
    followTheDay();
    // The constructor's call could not use the content's width; once the content is visible its
    // width counts as well.
    applyWidth();
}

void DashboardScreen::signOut()
{
    if (m_signingOut)
        return;
    // The logout finishes later, so the flag and the disabled button keep a second click from
    // starting another one. Both outcomes below undo them; left set, they would block any further
    // sign-out from this screen.
    m_signingOut = true;
    m_signOut->setEnabled(false);
    Futures::observe(
        auth().logout(), this,
        [this] {
            m_signingOut = false;
            m_signOut->setEnabled(true);
            // Only while the dashboard is still what the window shows: as the top screen, or inside
            // the start route's wrapper, which swaps it out as soon as the session ends.
            Navigator* navigator = Navigator::of(this);
            QWidget* top = navigator ? navigator->currentScreen() : nullptr;
            if (top && (top == this || top->isAncestorOf(this)))
                navigator->replace(Routes::login);
        },
        [this](const QString& error) {
            m_signingOut = false;
            m_signOut->setEnabled(true);
            MessageBar::show(this, QStringLiteral("Error signing out: ") + error, MessageBar::Kind::Error);
        });
}

QStringList DashboardScreen::quickActionLabels() const
{
    QStringList labels;
    for (const QuickActionButton* row : m_actionRows) {
        // Each row's own hidden state follows the user's permissions. In the compact arrangement
        // it is the card around them that is hidden, so the permitted labels are still listed.
        if (!row->isHidden())
            labels << row->text();
    }
    return labels;
}

QuickActionButton* DashboardScreen::quickAction(const QString& label) const
{
    // Hidden rows are searched too; the first one with the label is returned, and null if there is
    // none.
    for (QuickActionButton* row : m_actionRows) {
        if (row->text() == label)
            return row;
    }
    return nullptr;
}

QString DashboardScreen::headerUserName() const
{
    // Gives the whole name, even where the label cuts it with an ellipsis.
    return m_userName->fullText();
}

QString DashboardScreen::headerUserRole() const
{
    return m_userRole->text();
}

QString DashboardScreen::highlightedRoute() const
{
    return m_scaffold->currentRoute();
}
