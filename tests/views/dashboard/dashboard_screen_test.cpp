// The dashboard as the user meets it: live tiles and chart from stored rows, the trend against
// yesterday, quick actions by role, the layout on both sides of 768 pixels, the on-top navigation
// and the sign-out.
#include "config/app_theme.h"
#include "database/operations_sales.h"
#include "platform/preference_store.h"
#include "services/auth_service.h"
#include "services/backup_service.h"
#include "services/settings_service.h"
#include "support/test_environment.h"
#include "util/clock.h"
#include "views/dashboard/dashboard_screen.h"
#include "views/dashboard/quick_action_button.h"
#include "views/dashboard/sales_overview_chart.h"
#include "views/dashboard/stat_card_grid.h"
#include "views/dashboard/welcome_banner.h"
#include "views/my_app.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "widgets/elided_label.h"
#include "widgets/screen_scaffold.h"
#include "widgets/sidebar_navigation.h"
#include "widgets/stat_card.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QtCharts/QChartView>

namespace {

QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// A Thursday late morning; its week runs from Monday 10 to Sunday 16 March 2025.
const QDateTime thursday = at(2025, 3, 13, 11, 30);

// The dashboard is the real one; every other route is an empty stand-in, so that these tests
// depend on no other screen.
QWidget* screenFor(const QString& route)
{
    if (route == Routes::dashboard)
        return new DashboardScreen;
    auto* stand = new QWidget;
    stand->setObjectName(QStringLiteral("standIn") + route);
    return stand;
}

// Everything the worker was asked before this call has been delivered afterwards.

void insertSale(TestEnvironment& env, const QDateTime& when, double amount, bool cancelled = false)
{
    static int receipt = 0;
    env.exec(QStringLiteral(
                 "INSERT INTO sales (receipt_number, total_amount, discount, final_amount, payment_method, "
                 "cashier_id, sale_date, is_cancelled) VALUES (?, ?, 0, ?, 'Cash', 2, ?, ?)"),
             {QStringLiteral("T%1").arg(++receipt), amount, amount, toEpochSeconds(when), cancelled ? 1 : 0});
}

qint64 insertDrug(TestEnvironment& env, qint64 quantity, const QDateTime& expiry)
{
    env.exec(QStringLiteral(
                 "INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, "
                 "quantity, expiry_date, supplier) VALUES ('Panadol', 1, 'B1', 800, 1500, ?, ?, 'Acme')"),
             {quantity, toEpochSeconds(expiry)});
    return env.scalar(QStringLiteral("SELECT MAX(id) FROM drugs")).toLongLong();
}

struct Host {
    explicit Host(int width) : navigator(&screenFor)
    {
        navigator.replace(Routes::dashboard);
        navigator.resize(width, 800);
        navigator.show();
        dashboard = qobject_cast<DashboardScreen*>(navigator.currentScreen());
        QCoreApplication::processEvents();
    }
    Navigator navigator;
    QPointer<DashboardScreen> dashboard;
};

// The visible tile inside a card's shadow margin.
QRect tileOf(const StatCard* card)
{
    const int m = StatCard::shadowMargin;
    return card->geometry().adjusted(m, m, -m, -m);
}

} // namespace

class DashboardScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Clock::setFixed(thursday);
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        m_env->signInAs(QStringLiteral("admin"));
    }
    void cleanup()
    {
        m_env.reset();
        Clock::setFixed(std::nullopt);
    }

    void tilesShowTheStoredFigures_data()
    {
        QTest::addColumn<QList<double>>("todaysSales");
        QTest::addColumn<QList<int>>("quantities");
        QTest::addColumn<QList<int>>("daysToExpiry");
        QTest::addColumn<QString>("salesText");
        QTest::addColumn<int>("drugs");
        QTest::addColumn<int>("lowStock");
        QTest::addColumn<int>("expiring");

        QTest::newRow("nothing stored")
            << QList<double>{} << QList<int>{} << QList<int>{} << "UGX 0" << 0 << 0 << 0;
        QTest::newRow("two sales of 1,500")
            << QList<double>{1500, 1500} << QList<int>{} << QList<int>{} << "UGX 3,000" << 0 << 0 << 0;
        QTest::newRow("fractions rounded away")
            << QList<double>{1000.25, 1000.2} << QList<int>{} << QList<int>{} << "UGX 2,000" << 0 << 0 << 0;
        QTest::newRow("ten units is low, eleven is not")
            << QList<double>{} << QList<int>{10, 11} << QList<int>{400, 400} << "UGX 0" << 2 << 1 << 0;
        QTest::newRow("expired and 30 days ahead are expiring, 31 is not")
            << QList<double>{} << QList<int>{50, 50, 50} << QList<int>{-3, 30, 31} << "UGX 0" << 3 << 0 << 2;
    }
    void tilesShowTheStoredFigures()
    {
        QFETCH(QList<double>, todaysSales);
        QFETCH(QList<int>, quantities);
        QFETCH(QList<int>, daysToExpiry);
        QFETCH(QString, salesText);
        QFETCH(int, drugs);
        QFETCH(int, lowStock);
        QFETCH(int, expiring);
        for (double amount : todaysSales)
            insertSale(*m_env, thursday.addSecs(-3600), amount);
        // Neither a cancelled sale nor one of another day counts for today.
        insertSale(*m_env, thursday.addSecs(-1800), 900, true);
        insertSale(*m_env, thursday.addDays(-2), 700);
        for (int i = 0; i < quantities.size(); ++i)
            insertDrug(*m_env, quantities[i], thursday.addDays(daysToExpiry[i]));

        Host host(1280);
        settle(*m_env);
        DashboardScreen& screen = *host.dashboard;
        QCOMPARE(screen.todaysSalesCard()->value(), salesText);
        QCOMPARE(screen.totalDrugsCard()->value(), QString::number(drugs));
        QCOMPARE(screen.lowStockCard()->value(), QString::number(lowStock));
        QCOMPARE(screen.lowStockCard()->isAlert(), lowStock > 0);
        QCOMPARE(screen.expiringCard()->value(), QString::number(expiring));
        QCOMPARE(screen.expiringCard()->isAlert(), expiring > 0);
        QVERIFY(!screen.todaysSalesCard()->isAlert());
        QVERIFY(!screen.totalDrugsCard()->isAlert());
        QCOMPARE(screen.todaysSalesCard()->color(), QColor::fromRgba(0xFF4CAF50));
        QCOMPARE(screen.expiringCard()->color(), QColor::fromRgba(0xFFF44336));
    }

    // "Enable Notifications" off: the figures stay, the low-stock and expiry alerts go.
    void alertsFollowTheNotificationsSetting_data()
    {
        QTest::addColumn<bool>("notifications");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void alertsFollowTheNotificationsSetting()
    {
        QFETCH(bool, notifications);
        SettingsService& settings = m_env->context().settings();
        SystemSettings system = settings.system();
        system.notifications = notifications;
        settings.save(settings.company(), system, settings.receipt());
        insertDrug(*m_env, 3, thursday.addDays(400));
        insertDrug(*m_env, 50, thursday.addDays(5));

        Host host(1280);
        settle(*m_env);
        DashboardScreen& screen = *host.dashboard;
        QCOMPARE(screen.lowStockCard()->value(), QStringLiteral("1"));
        QCOMPARE(screen.expiringCard()->value(), QStringLiteral("1"));
        QCOMPARE(screen.lowStockCard()->isAlert(), notifications);
        QCOMPARE(screen.expiringCard()->isAlert(), notifications);
    }

    void trendComparesWithYesterday_data()
    {
        QTest::addColumn<QList<double>>("yesterday");
        QTest::addColumn<QList<double>>("today");
        QTest::addColumn<QString>("trend"); // empty: no badge
        QTest::addColumn<bool>("falling");
        QTest::newRow("up") << QList<double>{600, 400} << QList<double>{1120} << "+12%" << false;
        QTest::newRow("down") << QList<double>{1000} << QList<double>{500, 450} << "-5%" << true;
        QTest::newRow("nothing yet today") << QList<double>{1000} << QList<double>{} << "-100%" << true;
        QTest::newRow("no sales yesterday") << QList<double>{} << QList<double>{5000} << "" << false;
    }
    void trendComparesWithYesterday()
    {
        QFETCH(QList<double>, yesterday);
        QFETCH(QList<double>, today);
        QFETCH(QString, trend);
        QFETCH(bool, falling);
        for (double amount : yesterday)
            insertSale(*m_env, thursday.addDays(-1), amount);
        for (double amount : today)
            insertSale(*m_env, thursday.addSecs(-60), amount);
        // A cancelled sale of yesterday is no base to compare with.
        insertSale(*m_env, thursday.addDays(-1).addSecs(60), 99999, true);

        Host host(1280);
        settle(*m_env);
        StatCard* tile = host.dashboard->todaysSalesCard();
        QCOMPARE(tile->trend().value_or(QString()), trend);
        QCOMPARE(tile->isTrendBadgeShown(), !trend.isEmpty());
        QCOMPARE(tile->isTrendFalling(), falling);
    }

    void chartShowsThisWeeksSales()
    {
        insertSale(*m_env, at(2025, 3, 9, 23, 59, 59), 700); // last week's Sunday
        insertSale(*m_env, at(2025, 3, 10), 1500);           // Monday's first second
        insertSale(*m_env, at(2025, 3, 10, 18), 1500);
        insertSale(*m_env, at(2025, 3, 12, 9), 2500, true); // cancelled
        insertSale(*m_env, at(2025, 3, 13, 10), 4000.5);
        insertSale(*m_env, at(2025, 3, 15, 10), 9000); // Saturday, still ahead

        Host host(1280);
        settle(*m_env);
        SalesOverviewChart* chart = host.dashboard->salesChart();
        QCOMPARE(chart->week(), (std::array<double, 7>{3000, 0, 0, 4000.5, 0, 0, 0}));
        QCOMPARE(chart->dayLabels(), QStringList({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
        QStringList labels;
        for (const auto& tick : chart->valueTicks())
            labels << tick.label;
        QCOMPARE(labels, QStringList({"0k", "2k", "4k", "6k", "8k"}));

        // The chart follows a new sale like the tiles.
        insertSale(*m_env, at(2025, 3, 11, 12), 2000);
        QTRY_VERIFY(chart->week()[1] == 2000);
        QCOMPARE(host.dashboard->todaysSalesCard()->value(), QStringLiteral("UGX 4,001"));
    }

    // On a Monday the week has one day so far: its sales still show, as a mark at Monday.
    void aMondaysSalesShowOnTheChart()
    {
        SalesOverviewChart chart;
        chart.resize(600, 300);
        chart.setWeek({120000, 0, 0, 0, 0, 0, 0}, 1);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        auto* view = chart.findChild<QChartView*>(QStringLiteral("salesOverviewChart"));
        const QImage image = view->grab().toImage();
        // Where the week's line is drawn: the left quarter of the plot, in the line's green.
        const QColor green = QColor::fromRgb(AppTheme::primary);
        int marked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() / 4; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                marked += std::abs(pixel.red() - green.red()) + std::abs(pixel.green() - green.green()) +
                              std::abs(pixel.blue() - green.blue()) <
                          40;
            }
        QVERIFY2(marked >= 20, qPrintable(QString::number(marked)));
    }

    // The dashboard stays underneath the screen it opened; a sale stored meanwhile is shown when
    // the user comes back, without building the dashboard again.
    void saleWhileUnderneathIsCountedOnReturn()
    {
        const qint64 drugId = insertDrug(*m_env, 11, thursday.addDays(400));
        Host host(1280);
        settle(*m_env);
        QCOMPARE(host.dashboard->lowStockCard()->value(), QStringLiteral("0"));
        QVERIFY(!host.dashboard->lowStockCard()->isAlert());

        QTest::mouseClick(host.dashboard->quickAction(QStringLiteral("New Sale")), Qt::LeftButton);
        QCOMPARE(host.navigator.routeStack(), QStringList({Routes::dashboard, Routes::sales}));
        QVERIFY(!host.dashboard->isVisible());

        SaleDraft draft;
        draft.sale.receiptNumber = QStringLiteral("RCP1");
        draft.sale.totalAmount = 1500.0;
        draft.sale.discount = 0.0;
        draft.sale.finalAmount = 1500.0;
        draft.sale.paymentMethod = QStringLiteral("Cash");
        draft.sale.cashierId = qint64(1);
        draft.sale.saleDate = Clock::now();
        SaleItemsCompanion item;
        item.drugId = drugId;
        item.drugName = QStringLiteral("Panadol");
        item.batchNumber = QStringLiteral("B1");
        item.quantity = qint64(1);
        item.unitPrice = 1500.0;
        item.totalPrice = 1500.0;
        draft.items = {item};
        TestEnvironment::wait(recordSale(m_env->db(), draft));
        settle(*m_env);

        host.navigator.pop();
        QCOMPARE(host.navigator.currentScreen(), host.dashboard.data());
        QVERIFY(host.dashboard->isVisible());
        QCOMPARE(host.dashboard->todaysSalesCard()->value(), QStringLiteral("UGX 1,500"));
        QCOMPARE(host.dashboard->lowStockCard()->value(), QStringLiteral("1"));
        QVERIFY(host.dashboard->lowStockCard()->isAlert());
        QCOMPARE(host.dashboard->salesChart()->week()[3], 1500.0);
    }

    void quickActionsFollowTheRole_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("targets");
        QTest::newRow("admin") << "admin"
                               << QStringList{"New Sale", "Add Drug", "View Reports", "Manage Users"}
                               << QStringList{Routes::sales, Routes::inventory, Routes::reports,
                                              Routes::users};
        // Only what the role may open: "Manage Users" would lead a cashier to "Admin Access Only".
        QTest::newRow("cashier") << "cashier" << QStringList{"New Sale", "View Reports"}
                                 << QStringList{Routes::sales, Routes::reports};
        QTest::newRow("stock manager") << "stockmanager" << QStringList{"Add Drug", "View Reports"}
                                       << QStringList{Routes::inventory, Routes::reports};
    }
    void quickActionsFollowTheRole()
    {
        QFETCH(QString, username);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, targets);
        m_env->signInAs(username);
        Host host(1280);
        QVERIFY(host.dashboard->quickActionsCard()->isVisible());
        QCOMPARE(host.dashboard->quickActionLabels(), labels);
        for (int i = 0; i < labels.size(); ++i) {
            QuickActionButton* row = host.dashboard->quickAction(labels[i]);
            QVERIFY(row->isVisible());
            QCOMPARE(row->accessibleName(), labels[i]);
            QTest::mouseClick(row, Qt::LeftButton);
            QCOMPARE(host.navigator.routeStack(), QStringList({Routes::dashboard, targets[i]}));
            host.navigator.pop();
        }
        // The keyboard reaches the same actions.
        QuickActionButton* first = host.dashboard->quickAction(labels.first());
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Space);
        QCOMPARE(host.navigator.currentRoute(), targets.first());
    }

    // A failed automatic backup is the administrator's to mend: the notice shows on their
    // dashboard, and on no one else's, until a backup succeeds.
    void failedAutomaticBackupIsNoticedByTheAdministrator_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("noticed");
        QTest::newRow("admin") << "admin" << true;
        QTest::newRow("cashier") << "cashier" << false;
    }
    void failedAutomaticBackupIsNoticedByTheAdministrator()
    {
        QFETCH(QString, username);
        QFETCH(bool, noticed);
        m_env->signInAs(username);
        BackupService::recordBackupFailure(m_env->preferences(),
                                           "Failed to create backup: No space left on device");
        Host host(1280);
        QCOMPARE(host.dashboard->backupNotice(),
                 noticed ? QStringLiteral(
                               "The last automatic backup failed: Failed to create backup: No space left on "
                               "device. Make a backup from Settings, Backup & Restore.")
                         : QString());
        BackupService::recordLastBackup(m_env->preferences(), Clock::now());
        host.navigator.hide();
        host.navigator.show();
        QCOMPARE(host.dashboard->backupNotice(), QString());
    }

    void layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");  // the sidebar in the drawer
        QTest::addColumn<bool>("compact"); // tiles two by two, no quick actions
        QTest::newRow("1280") << 1280 << false << false;
        QTest::newRow("1024") << 1024 << false << false;
        QTest::newRow("900") << 900 << false << false;
        QTest::newRow("769") << 769 << false << false; // beside the sidebar's icons: about 690 px
        QTest::newRow("768") << 768 << true << true;
        QTest::newRow("600") << 600 << true << true;
    }
    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        QFETCH(bool, compact);
        // Built wide and then resized, so that the switch itself is what is checked.
        Host host(1280);
        host.navigator.resize(width, 800);
        QCoreApplication::processEvents();
        DashboardScreen& screen = *host.dashboard;
        QCOMPARE(screen.scaffold()->isNarrow(), narrow);
        QCOMPARE(screen.quickActionsCard()->isVisible(), !compact);
        QCOMPARE(screen.scaffold()->menuButton()->isVisible(), narrow);
        QCOMPARE(screen.tileGrid()->columns(), compact ? 2 : 4);
        // Nothing runs past the right edge: the page is no wider than what shows it.
        auto* scroll = screen.findChild<QScrollArea*>(QStringLiteral("dashboardScroll"));
        QTRY_VERIFY2(
            scroll->widget()->width() <= scroll->viewport()->width(),
            qPrintable(
                QStringLiteral("%1 > %2").arg(scroll->widget()->width()).arg(scroll->viewport()->width())));

        const QRect sales = tileOf(screen.todaysSalesCard()), drugs = tileOf(screen.totalDrugsCard());
        const QRect low = tileOf(screen.lowStockCard()), expiring = tileOf(screen.expiringCard());
        QCOMPARE(drugs.top(), sales.top());
        if (compact) {
            QVERIFY(low.top() > sales.bottom());
            QCOMPARE(expiring.top(), low.top());
            QCOMPARE(low.left(), sales.left());
        } else {
            QCOMPARE(low.top(), sales.top());
            QCOMPARE(expiring.top(), sales.top());
        }
        QVERIFY(sales.right() < drugs.left());
        // The ratio holds wherever the tiles are wide enough for their content at that ratio.
        if (width == 1280 || width == 768) {
            const double ratio = compact ? DashboardScreen::narrowTileRatio : DashboardScreen::wideTileRatio;
            QVERIFY2(qAbs(double(sales.width()) / sales.height() - ratio) < 0.02,
                     qPrintable(QStringLiteral("%1x%2").arg(sales.width()).arg(sales.height())));
        }
        // The sign-out stays reachable by name in both headers.
        QCOMPARE(screen.signOutButton()->accessibleName(), QStringLiteral("Sign Out"));
        QCOMPARE(screen.signOutButton()->text().isEmpty(), compact);
    }

    // Four tiles beside the sidebar on a small window: the figure shrinks before it is cut.
    void figuresStayReadableOnNarrowTiles()
    {
        insertSale(*m_env, thursday.addSecs(-60), 1234567);
        Host host(900);
        settle(*m_env);
        QCoreApplication::processEvents();
        StatCard* tile = host.dashboard->todaysSalesCard();
        QCOMPARE(tile->value(), QStringLiteral("UGX 1,234,567"));
        QVERIFY(tile->width() < 200);
        QVERIFY(!tile->findChild<ElidedLabel*>(QStringLiteral("statCardValue"))->isElided());
        QVERIFY(!host.dashboard->quickAction(QStringLiteral("Manage Users"))->isHidden());
    }

    void sidebarOpensScreensOnTop()
    {
        Host host(1280);
        ScreenScaffold* scaffold = host.dashboard->scaffold();
        scaffold->sidebar()->choose(Routes::dashboard);
        QCOMPARE(host.navigator.routeStack(), QStringList({Routes::dashboard}));

        scaffold->sidebar()->choose(Routes::inventory);
        QCOMPARE(host.navigator.routeStack(), QStringList({Routes::dashboard, Routes::inventory}));
        QCOMPARE(host.dashboard->highlightedRoute(), Routes::inventory);
        host.navigator.pop();
        QCOMPARE(host.dashboard->highlightedRoute(), Routes::dashboard);

        // From the drawer of a narrow window: the drawer closes, then the screen opens on top.
        host.navigator.resize(700, 800);
        QCoreApplication::processEvents();
        scaffold->openDrawer();
        QVERIFY(scaffold->isDrawerOpen());
        scaffold->sidebar()->choose(Routes::reports);
        QVERIFY(!scaffold->isDrawerOpen());
        QCOMPARE(host.navigator.routeStack(), QStringList({Routes::dashboard, Routes::reports}));
    }

    void headerAndBannerShowTheUser()
    {
        Host host(1280);
        DashboardScreen& screen = *host.dashboard;
        QCOMPARE(screen.headerUserName(), QStringLiteral("System Administrator"));
        QCOMPARE(screen.headerUserRole(), QStringLiteral("Admin"));
        QCOMPARE(screen.banner()->greeting(), QStringLiteral("Welcome back, System Administrator!"));
        QCOMPARE(screen.banner()->date(), QStringLiteral("Thursday, March 13, 2025"));
        QCOMPARE(screen.scaffold()->title(), QStringLiteral("Dashboard"));

        // The screen redraws when the session changes under it.
        m_env->signInAs(QStringLiteral("cashier"));
        QCOMPARE(screen.headerUserName(), QStringLiteral("Kelmo Cashier"));
        QCOMPARE(screen.headerUserRole(), QStringLiteral("Cashier"));
        TestEnvironment::wait(m_env->auth().logout());
        QCOMPARE(screen.headerUserName(), QStringLiteral("User"));
        QCOMPARE(screen.headerUserRole(), QStringLiteral("Role"));
        QCOMPARE(screen.banner()->greeting(), QStringLiteral("Welcome back, User!"));
        QCOMPARE(screen.quickActionLabels(), QStringList());
    }

    void signOutLeadsToLogin()
    {
        Host host(1280);
        QVERIFY(m_env->preferences().contains(QStringLiteral("userId")));
        const qint64 logoutsBefore =
            m_env->scalar(QStringLiteral("SELECT COUNT(*) FROM activity_logs WHERE action = 'Logout'"))
                .toLongLong();
        QTest::mouseClick(host.dashboard->signOutButton(), Qt::LeftButton);
        QTRY_VERIFY(host.navigator.currentRoute() == Routes::login);
        QCOMPARE(host.navigator.routeStack(), QStringList({Routes::login}));
        QVERIFY(!m_env->auth().isAuthenticated());
        for (const char* key : {"userId", "username", "role"})
            QVERIFY2(!m_env->preferences().contains(QString::fromLatin1(key)), key);
        QCOMPARE(m_env->scalar(QStringLiteral("SELECT COUNT(*) FROM activity_logs WHERE action = 'Logout'"))
                     .toLongLong(),
                 logoutsBefore + 1);
    }

    // Shown by the start route's wrapper, the dashboard still leads to "/login".
    void signOutFromTheStartRoute()
    {
        MyApp app(Routes::root);
        app.show();
        DashboardScreen* dashboard = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            dashboard = app.findChild<DashboardScreen*>();
            return dashboard && dashboard->isVisible();
        }));
        QTest::mouseClick(dashboard->signOutButton(), Qt::LeftButton);
        QTRY_VERIFY(app.navigator()->currentRoute() == Routes::login);
        QVERIFY(!m_env->preferences().contains(QStringLiteral("userId")));
    }

    // Left open over midnight, the dashboard reads the new day's figures when it is shown again.
    void newDayStartsNewFigures()
    {
        insertSale(*m_env, at(2025, 3, 13, 23), 1000);
        Clock::setFixed(at(2025, 3, 13, 23, 59));
        Host host(1280);
        settle(*m_env);
        QCOMPARE(host.dashboard->todaysSalesCard()->value(), QStringLiteral("UGX 1,000"));

        Clock::setFixed(at(2025, 3, 14, 0, 1));
        host.navigator.push(Routes::reports);
        host.navigator.pop();
        settle(*m_env);
        QCOMPARE(host.dashboard->todaysSalesCard()->value(), QStringLiteral("UGX 0"));
        QCOMPARE(host.dashboard->todaysSalesCard()->trend(), std::optional<QString>("-100%"));
        QCOMPARE(host.dashboard->banner()->date(), QStringLiteral("Friday, March 14, 2025"));
        QCOMPARE(host.dashboard->salesChart()->week()[3], 1000.0);
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_MAIN(DashboardScreenTest)
#include "dashboard_screen_test.moc"
