#include "support/test_environment.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "widgets/navigation_drawer.h"
#include "widgets/screen_scaffold.h"
#include "widgets/sidebar_navigation.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
QAbstractButton* entry(SidebarNavigation* sidebar, const QString& route)
{
    for (QAbstractButton* button : sidebar->findChildren<QAbstractButton*>(QStringLiteral("sidebarEntry"))) {
        if (button->property("route").toString() == route)
            return button;
    }
    return nullptr;
}

ScreenScaffold* scaffoldOf(QWidget* screen)
{
    return screen ? screen->findChild<ScreenScaffold*>() : nullptr;
}
} // namespace

class ScreenScaffoldTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        m_env->signInAs(QStringLiteral("admin"));
    }
    void cleanup() { m_env.reset(); }

    // The whole sidebar from 1280 up, its icons alone below that (a 1024 or 1366 till keeps the
    // room for the counter), a drawer at 768 and less.
    void sidebarOrDrawerByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<int>("sidebarWidth");
        QTest::newRow("1920") << 1920 << false << 260;
        QTest::newRow("1280") << 1280 << false << 260;
        QTest::newRow("1279") << 1279 << false << int(SidebarNavigation::compactWidth);
        QTest::newRow("1024") << 1024 << false << int(SidebarNavigation::compactWidth);
        QTest::newRow("769") << 769 << false << int(SidebarNavigation::compactWidth);
        QTest::newRow("768") << 768 << true << 260;
        QTest::newRow("700") << 700 << true << 260;
    }

    void sidebarOrDrawerByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        QFETCH(int, sidebarWidth);
        ScreenScaffold scaffold(QStringLiteral("/inventory"), &m_env->auth());
        scaffold.resize(width, 700);
        scaffold.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scaffold));
        QCOMPARE(scaffold.isNarrow(), narrow);
        QCOMPARE(scaffold.menuButton()->isVisible(), narrow);
        QCOMPARE(scaffold.sidebar()->isVisible(), !narrow);
        QCOMPARE(scaffold.headerBar()->height(), 70);
        if (!narrow) {
            QCOMPARE(scaffold.sidebar()->mapTo(&scaffold, QPoint(0, 0)), QPoint(0, 0));
            QTRY_COMPARE(scaffold.headerBar()->mapTo(&scaffold, QPoint(0, 0)).x(), sidebarWidth);
        } else {
            QCOMPARE(scaffold.headerBar()->mapTo(&scaffold, QPoint(0, 0)).x(), 0);
            scaffold.openDrawer();
            QTRY_VERIFY(scaffold.sidebar()->isVisible());
        }
        QCOMPARE(scaffold.sidebar()->width(), sidebarWidth);
        // Shown as icons, each entry is still named by its label, which is also its tooltip.
        const bool compact = sidebarWidth < 260;
        QCOMPARE(scaffold.sidebar()->isCompact(), compact);
        for (QAbstractButton* button :
             scaffold.sidebar()->findChildren<QAbstractButton*>(QStringLiteral("sidebarEntry"))) {
            QCOMPARE(button->accessibleName(), button->text());
            if (compact)
                QCOMPARE(button->toolTip(), button->text());
        }
    }

    void crossingTheLineMovesTheSidebar()
    {
        ScreenScaffold scaffold(QStringLiteral("/reports"), &m_env->auth());
        QList<bool> changes;
        connect(&scaffold, &ScreenScaffold::narrowChanged, this, [&](bool narrow) { changes << narrow; });
        scaffold.resize(1000, 700);
        scaffold.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scaffold));
        scaffold.resize(700, 700);
        scaffold.openDrawer();
        QVERIFY(scaffold.isDrawerOpen());
        QTRY_VERIFY(scaffold.sidebar()->isVisible());
        // Widening with the drawer open puts the sidebar back beside the content.
        scaffold.resize(900, 700);
        QVERIFY(!scaffold.isDrawerOpen());
        QVERIFY(scaffold.sidebar()->isVisible());
        QCOMPARE(scaffold.sidebar()->mapTo(&scaffold, QPoint(0, 0)), QPoint(0, 0));
        QCOMPARE(changes, (QList<bool>{false, true, false}));
    }

    void drawerClosesBeforeTheHandlerRuns()
    {
        ScreenScaffold scaffold(QStringLiteral("/users"), &m_env->auth());
        QStringList chosen;
        QList<bool> drawerOpenDuringHandler;
        scaffold.setNavigateHandler([&](const QString& route) {
            chosen << route;
            drawerOpenDuringHandler << scaffold.isDrawerOpen();
        });
        scaffold.resize(768, 700);
        scaffold.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scaffold));
        QVERIFY(!scaffold.isDrawerOpen());
        QTest::mouseClick(scaffold.menuButton(), Qt::LeftButton);
        QVERIFY(scaffold.isDrawerOpen());
        QTRY_VERIFY(scaffold.sidebar()->isVisible());
        QTest::mouseClick(entry(scaffold.sidebar(), QStringLiteral("/users")), Qt::LeftButton);
        QCOMPARE(chosen, QStringList{QStringLiteral("/users")});
        QCOMPARE(drawerOpenDuringHandler, QList<bool>{false});
        QTRY_VERIFY(!scaffold.findChild<NavigationDrawer*>()->isVisible());
    }

    void menuButtonAndTitleAreNamed()
    {
        ScreenScaffold scaffold(QStringLiteral("/sales"), &m_env->auth());
        QCOMPARE(scaffold.menuButton()->accessibleName(), scaffold.menuButton()->toolTip());
        QVERIFY(!scaffold.menuButton()->toolTip().isEmpty());
        QCOMPARE(scaffold.findChild<QLabel*>(QStringLiteral("headerTitle"))->text(),
                 QStringLiteral("Point of Sale"));
        auto* button = new QPushButton(QStringLiteral("New Sale"));
        scaffold.addHeaderWidget(button);
        QVERIFY(scaffold.headerBar()->isAncestorOf(button));
    }

    // Without a handler of its own, a main screen replaces itself by the chosen route and ignores
    // its own route; the dashboard opens the other screens on top of itself.
    void defaultAndDashboardNavigation()
    {
        Navigator navigator(&Routes::createScreen);
        navigator.resize(1280, 800);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        navigator.replace(Routes::dashboard);
        QPointer<QWidget> dashboard = navigator.currentScreen();

        QTest::mouseClick(entry(scaffoldOf(dashboard)->sidebar(), Routes::inventory), Qt::LeftButton);
        QCOMPARE(navigator.routeStack(), (QStringList{Routes::dashboard, Routes::inventory}));
        QVERIFY(dashboard);

        QPointer<QWidget> inventory = navigator.currentScreen();
        QTest::mouseClick(entry(scaffoldOf(inventory)->sidebar(), Routes::inventory), Qt::LeftButton);
        QCOMPARE(navigator.currentScreen(), inventory.data());
        QTest::mouseClick(entry(scaffoldOf(inventory)->sidebar(), Routes::sales), Qt::LeftButton);
        QCOMPARE(navigator.routeStack(), (QStringList{Routes::dashboard, Routes::sales}));
        QVERIFY(Navigator::isRetired(inventory));
        QTRY_VERIFY(inventory.isNull());

        navigator.pop();
        QCOMPARE(navigator.currentScreen(), dashboard.data());
        QCOMPARE(navigator.currentRoute(), Routes::dashboard);
        navigator.pop(); // the last screen stays
        QCOMPARE(navigator.routeStack(), QStringList{Routes::dashboard});
    }

    // A screen opened over the dashboard goes back to that very dashboard, also after it was
    // replaced by another screen, so that the hidden stack never grows over a day.
    void choosingTheScreenBelowGoesBackToIt()
    {
        Navigator navigator(&Routes::createScreen);
        navigator.resize(1280, 800);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        navigator.replace(Routes::dashboard);
        QPointer<QWidget> dashboard = navigator.currentScreen();
        for (int round = 0; round < 3; ++round) {
            QTest::mouseClick(entry(scaffoldOf(dashboard)->sidebar(), Routes::inventory), Qt::LeftButton);
            QTest::mouseClick(entry(scaffoldOf(navigator.currentScreen())->sidebar(), Routes::users),
                              Qt::LeftButton);
            QCOMPARE(navigator.routeStack(), (QStringList{Routes::dashboard, Routes::users}));
            QTest::mouseClick(entry(scaffoldOf(navigator.currentScreen())->sidebar(), Routes::dashboard),
                              Qt::LeftButton);
            QCOMPARE(navigator.routeStack(), QStringList{Routes::dashboard});
            QCOMPARE(navigator.currentScreen(), dashboard.data());
            QVERIFY(dashboard->isVisible());
        }
        // Without the dashboard below, the choice still replaces the screen.
        navigator.replace(Routes::sales);
        QTest::mouseClick(entry(scaffoldOf(navigator.currentScreen())->sidebar(), Routes::dashboard),
                          Qt::LeftButton);
        QCOMPARE(navigator.routeStack(), QStringList{Routes::dashboard});
        QVERIFY(navigator.currentScreen() != dashboard.data());
    }
};

QTEST_MAIN(ScreenScaffoldTest)
#include "screen_scaffold_test.moc"
