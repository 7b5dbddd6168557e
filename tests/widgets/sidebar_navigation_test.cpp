#include "database/app_database.h"
#include "services/auth_service.h"
#include "support/test_environment.h"
#include "widgets/sidebar_navigation.h"

#include <QAbstractButton>
#include <QTest>

namespace {
QAbstractButton* entry(SidebarNavigation& sidebar, const QString& route)
{
    for (QAbstractButton* button : sidebar.findChildren<QAbstractButton*>(QStringLiteral("sidebarEntry"))) {
        if (button->property("route").toString() == route)
            return button;
    }
    return nullptr;
}
} // namespace

class SidebarNavigationTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
    }
    void cleanup() { m_env.reset(); }

    void entriesFollowTheRole_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("routes");
        QTest::addColumn<bool>("divider");
        QTest::newRow("admin") << QStringLiteral("admin")
                               << QStringList{QStringLiteral("Dashboard"),  QStringLiteral("Inventory"),
                                              QStringLiteral("Deliveries"), QStringLiteral("Stock Take"),
                                              QStringLiteral("Buying"),     QStringLiteral("Sales"),
                                              QStringLiteral("Reports"),    QStringLiteral("Users"),
                                              QStringLiteral("Settings")}
                               << QStringList{QStringLiteral("/dashboard"),  QStringLiteral("/inventory"),
                                              QStringLiteral("/deliveries"), QStringLiteral("/stock-take"),
                                              QStringLiteral("/buying"),     QStringLiteral("/sales"),
                                              QStringLiteral("/reports"),    QStringLiteral("/users"),
                                              QStringLiteral("/settings")}
                               << true;
        QTest::newRow("cashier") << QStringLiteral("cashier")
                                 << QStringList{QStringLiteral("Dashboard"), QStringLiteral("Sales"),
                                                QStringLiteral("Reports")}
                                 << QStringList{QStringLiteral("/dashboard"), QStringLiteral("/sales"),
                                                QStringLiteral("/reports")}
                                 << false;
        QTest::newRow("stock manager")
            << QStringLiteral("stockmanager")
            << QStringList{QStringLiteral("Dashboard"),  QStringLiteral("Inventory"),
                           QStringLiteral("Deliveries"), QStringLiteral("Stock Take"),
                           QStringLiteral("Buying"),     QStringLiteral("Reports")}
            << QStringList{QStringLiteral("/dashboard"),  QStringLiteral("/inventory"),
                           QStringLiteral("/deliveries"), QStringLiteral("/stock-take"),
                           QStringLiteral("/buying"),     QStringLiteral("/reports")}
            << false;
        // Nobody may open the reports either: their entry would lead to "Access Denied".
        QTest::newRow("nobody") << QString() << QStringList{QStringLiteral("Dashboard")}
                                << QStringList{QStringLiteral("/dashboard")} << false;
    }

    void entriesFollowTheRole()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, routes);
        QFETCH(bool, divider);
        if (!user.isEmpty())
            m_env->signInAs(user);
        SidebarNavigation sidebar(QStringLiteral("/dashboard"), &m_env->auth());
        QCOMPARE(sidebar.entryLabels(), labels);
        QCOMPARE(sidebar.entryRoutes(), routes);
        QCOMPARE(sidebar.hasDividerBefore(QStringLiteral("/settings")), divider);
        QCOMPARE(sidebar.findChildren<QWidget*>(QStringLiteral("sidebarDivider")).size(), divider ? 2 : 1);
        QCOMPARE(sidebar.width(), 260);
        // Hidden entries are left out, not disabled; every entry is named by its label.
        for (const QString& route : routes) {
            QAbstractButton* button = entry(sidebar, route);
            QVERIFY(button);
            QVERIFY(button->isEnabled());
            QCOMPARE(button->accessibleName(), labels.at(routes.indexOf(route)));
        }
    }

    void entriesAreRebuiltWhenTheSessionChanges()
    {
        SidebarNavigation sidebar(QStringLiteral("/reports"), &m_env->auth());
        QCOMPARE(sidebar.entryRoutes().size(), 1);
        QCOMPARE(sidebar.userName(), QStringLiteral("User"));
        m_env->signInAs(QStringLiteral("admin"));
        QCOMPARE(sidebar.entryRoutes().size(), 9);
        QCOMPARE(sidebar.userRole(), QStringLiteral("Admin"));
        QCOMPARE(sidebar.selectedRoute(), QStringLiteral("/reports"));
        TestEnvironment::wait(m_env->auth().logout());
        QCOMPARE(sidebar.entryRoutes().size(), 1);
        QCOMPARE(sidebar.userName(), QStringLiteral("User"));
        QCOMPARE(sidebar.userRole(), QString());
    }

    void selectionMatchesTheRouteExactly_data()
    {
        QTest::addColumn<QString>("currentRoute");
        QTest::addColumn<QString>("selected");
        QTest::newRow("matching") << QStringLiteral("/inventory") << QStringLiteral("/inventory");
        QTest::newRow("login matches nothing") << QStringLiteral("/login") << QString();
        QTest::newRow("start route matches nothing") << QStringLiteral("/") << QString();
        QTest::newRow("no prefix match") << QStringLiteral("/inventory/") << QString();
    }

    void selectionMatchesTheRouteExactly()
    {
        QFETCH(QString, currentRoute);
        QFETCH(QString, selected);
        m_env->signInAs(QStringLiteral("admin"));
        SidebarNavigation sidebar(currentRoute, &m_env->auth());
        QCOMPARE(sidebar.selectedRoute(), selected);
        sidebar.setCurrentRoute(QStringLiteral("/users"));
        QCOMPARE(sidebar.selectedRoute(), QStringLiteral("/users"));
    }

    void choosingAnyEntryCallsOnNavigateOnly()
    {
        m_env->signInAs(QStringLiteral("cashier"));
        QStringList chosen;
        SidebarNavigation sidebar(QStringLiteral("/sales"), &m_env->auth(),
                                  [&](const QString& route) { chosen << route; });
        sidebar.resize(260, 700);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        QTest::mouseClick(entry(sidebar, QStringLiteral("/sales")), Qt::LeftButton);
        QTest::mouseClick(entry(sidebar, QStringLiteral("/reports")), Qt::LeftButton);
        QCOMPARE(chosen, (QStringList{QStringLiteral("/sales"), QStringLiteral("/reports")}));
        // The sidebar itself never moves its selection.
        QCOMPARE(sidebar.selectedRoute(), QStringLiteral("/sales"));
    }

    void longNamesAreCutWithAnEllipsis()
    {
        UsersCompanion user;
        user.username = QStringLiteral("longname");
        user.password = AppDatabase::hashPassword(QStringLiteral("pw-for-test"));
        user.fullName = QStringLiteral("Bartholomew Alexander Nakamya-Okello Wanyama the Third");
        user.email = QStringLiteral("b@example.com");
        user.phone = QStringLiteral("0700000000");
        user.role = QStringLiteral("Cashier");
        TestEnvironment::wait(m_env->db().createUser(user));
        QVERIFY(TestEnvironment::wait(
            m_env->auth().login(QStringLiteral("longname"), QStringLiteral("pw-for-test"))));

        SidebarNavigation sidebar(QStringLiteral("/dashboard"), &m_env->auth());
        sidebar.resize(260, 700);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        QCOMPARE(sidebar.userName(), *user.fullName);
        QVERIFY(sidebar.userNameDisplayed().endsWith(QChar(0x2026)));
        QVERIFY(sidebar.userNameDisplayed().size() < user.fullName->size());
        QCOMPARE(sidebar.userRole(), QStringLiteral("Cashier"));
    }
};

QTEST_MAIN(SidebarNavigationTest)
#include "sidebar_navigation_test.moc"
