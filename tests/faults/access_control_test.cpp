// Who sees what: every route of the application opened in a real navigator by every kind of
// session, checking the screen's content or its refusal page, the sidebar entries and the actions
// a user can reach (buttons, tabs, row actions), also when the session changes while the screen
// is shown. Then the stored session at start-up, and the admin-only actions that are already
// under way when the administrator signs out.
#include "database/app_database.h"
#include "platform/preference_store.h"
#include "services/auth_service.h"
#include "support/drug_fixtures.h"
#include "support/test_environment.h"
#include "util/console.h"
#include "views/auth/auth_wrapper.h"
#include "views/auth/login_screen.h"
#include "views/inventory/delete_drug_dialog.h"
#include "views/inventory/drug_editor_dialog.h"
#include "views/inventory/drug_list_tab.h"
#include "views/my_app.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "widgets/message_bar.h"
#include "widgets/screen_scaffold.h"
#include "widgets/sidebar_navigation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QScopeGuard>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

QString nameOf(const QAbstractButton* button)
{
    if (!button->accessibleName().isEmpty())
        return button->accessibleName();
    if (!button->text().isEmpty())
        return QString(button->text()).remove(QLatin1Char('&'));
    return button->toolTip();
}

bool insideSidebar(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const SidebarNavigation*>(w))
            return true;
    }
    return false;
}

struct Expectation {
    QStringList shown;   // buttons (by name), "tab:" labels and texts the user must see
    QStringList sidebar; // entry routes; empty: no sidebar
};

const QStringList allEntries{Routes::dashboard, Routes::inventory, Routes::deliveries,
                             Routes::stockTake, Routes::buying,    Routes::sales,
                             Routes::reports,   Routes::users,     Routes::settings};

// What each role sees on each route. Admin-only material sits in the "admin" lists, so it counts
// as refused for every other role (see refusedOn).
Expectation expectationFor(const QString& route, const QString& role)
{
    const bool admin = role == QLatin1String("admin");
    const bool cashier = role == QLatin1String("cashier");
    const bool stock = role == QLatin1String("stockmanager");
    const bool nobody = role == QLatin1String("nobody");
    const QStringList sidebar = admin     ? allEntries
                                : cashier ? QStringList{Routes::dashboard, Routes::sales, Routes::reports}
                                : stock
                                    ? QStringList{Routes::dashboard, Routes::inventory, Routes::deliveries,
                                                  Routes::stockTake, Routes::buying,    Routes::reports}
                                    : QStringList{Routes::dashboard};
    const QStringList denied{QStringLiteral("Access Denied")};
    if (route == Routes::dashboard) {
        // The quick actions of what the role may open, and nothing that leads to a refusal.
        QStringList shown{"Sign Out"};
        if (admin || cashier)
            shown << "New Sale";
        if (admin || stock)
            shown << "Add Drug";
        if (!nobody)
            shown << "View Reports";
        if (admin)
            shown << "Manage Users";
        shown << (admin ? "Welcome back, System Administrator!" : nobody ? "Welcome back, User!" : QString());
        shown.removeAll(QString());
        return {shown, sidebar};
    }
    if (route == Routes::inventory) {
        if (admin || stock)
            return {{"Inventory Management", "Add Drug", "Edit drug", "Delete drug", "tab:All Drugs",
                     "tab:Low Stock", "tab:Expiring Soon"},
                    sidebar};
        return {denied + QStringList{"You do not have permission to manage inventory"}, {}};
    }
    if (route == Routes::deliveries) {
        if (admin || stock)
            return {{"Receive Delivery", "Supplier Document", "Add Line (disabled)",
                     "Receive Delivery (disabled)"},
                    sidebar};
        return {denied + QStringList{"You do not have permission to receive deliveries"}, {}};
    }
    if (route == Routes::stockTake) {
        if (admin || stock)
            return {{"Stock Take", "Post Counts (disabled)", "Export Excel (disabled)"}, sidebar};
        return {denied + QStringList{"You do not have permission to take stock"}, {}};
    }
    if (route == Routes::buying) {
        if (admin || stock)
            return {{"Buying", "tab:Reorder", "tab:Purchase Orders", "tab:Suppliers", "tab:Payables",
                     "tab:Expiry & Returns"},
                    sidebar};
        return {denied + QStringList{"You do not have permission to buy stock"}, {}};
    }
    if (route == Routes::sales) {
        if (admin || cashier)
            return {{"Point of Sale", "Search", "Sales History", "Complete Sale (disabled)", "New Sale"},
                    sidebar};
        return {denied + QStringList{"You do not have permission to make sales"}, {}};
    }
    if (route == Routes::reports) {
        if (nobody)
            return {denied + QStringList{"You do not have permission to view reports"}, {}};
        QStringList shown{"Reports & Analytics", "Export PDF",         "Export Excel",
                          "tab:Sales Overview",  "tab:Stock Analysis", "tab:Best Sellers",
                          "tab:Activity Logs",   "tab:Stock Movements"};
        if (admin || stock)
            shown << "tab:Purchases"
                  << "tab:Expiry Losses"
                  << "tab:Stock-outs";
        if (admin)
            shown << "tab:Profit & Loss"
                  << "System Activity Logs";
        else
            shown << "This section is restricted to administrators only";
        return {shown, sidebar};
    }
    if (route == Routes::users) {
        if (admin)
            return {{"User Management", "Add User", "Edit", "Reset Password", "Deactivate",
                     "tab:Active Users", "tab:Inactive Users", "tab:Roles & Permissions"},
                    sidebar};
        return {{"Admin Access Only", "User management is restricted to administrators"}, {}};
    }
    if (route == Routes::settings) {
        if (admin)
            return {{"Settings", "Save All Settings", "Upload Logo", "Create Backup", "Restore from Backup",
                     "tab:Company", "tab:System", "tab:Backup & Restore", "tab:Receipt"},
                    sidebar};
        return {{"Admin Access Only", "Settings management is restricted to administrators"}, {}};
    }
    return {};
}

// Everything some role sees on the route that this case does not expect.
QSet<QString> refusedOn(const QString& route, const QStringList& expected)
{
    QSet<QString> refused;
    for (const char* role : {"admin", "cashier", "stockmanager", "nobody"}) {
        for (const QString& item : expectationFor(route, QString::fromLatin1(role)).shown)
            refused.insert(item);
    }
    for (const QString& item : expected)
        refused.remove(item);
    return refused;
}

// The inventory's row actions are painted by the table, not widgets: a user reaches them with
// Enter and Delete on the current row, and that is what is tried here.
void probeRowActions(QWidget* screen, QSet<QString>& shown)
{
    for (DrugTableView* table : screen->findChildren<DrugTableView*>()) {
        if (!table->isVisibleTo(screen->window()) || table->model()->rowCount() == 0)
            continue;
        table->setCurrentIndex(table->model()->index(0, 0));
        const QList<std::tuple<Qt::Key, QString, std::function<QDialog*()>>> probes{
            {Qt::Key_Return, QStringLiteral("Edit drug"),
             [&] { return screen->window()->findChild<DrugEditorDialog*>(); }},
            {Qt::Key_Delete, QStringLiteral("Delete drug"),
             [&] { return screen->window()->findChild<DeleteDrugDialog*>(); }},
        };
        for (const auto& probe : probes) {
            const auto& [key, name, opened] = probe;
            const std::function<QDialog*()>& find = opened; // clang 14 cannot capture a structured binding
            QTest::keyClick(table, key);
            if (QTest::qWaitFor([&] { return find() && find()->isVisible(); }, 1000)) {
                shown.insert(name);
                find()->reject();
                static_cast<void>(QTest::qWaitFor([&] { return !find(); }));
            }
        }
        return;
    }
}

// What a user can see and reach on the screen as it is now: the enabled buttons by name (a
// disabled one as "name (disabled)"), every tab as "tab:" and its label, and the label texts.
QSet<QString> shownNow(QWidget* screen)
{
    QSet<QString> shown;
    for (QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(screen->window()) || insideSidebar(button))
            continue;
        shown.insert(button->isEnabled() ? nameOf(button) : nameOf(button) + QStringLiteral(" (disabled)"));
    }
    for (QTabBar* bar : screen->findChildren<QTabBar*>()) {
        if (!bar->isVisibleTo(screen->window()))
            continue;
        for (int i = 0; i < bar->count(); ++i)
            shown.insert(QStringLiteral("tab:") +
                         QString(bar->tabText(i)).replace(QStringLiteral("&&"), QStringLiteral("&")));
    }
    for (QLabel* label : screen->findChildren<QLabel*>()) {
        if (label->isVisibleTo(screen->window()) && !label->text().isEmpty())
            shown.insert(label->text());
    }
    return shown;
}

// Everything shown on any tab of the screen. Live queries deliver late, so the tabs are visited
// again until everything expected has come (or the time is up); back on the first tab at the end.
QSet<QString> shownOnEveryTab(QWidget* screen, const QStringList& expected)
{
    QSet<QString> all;
    auto visit = [&] {
        QTest::qWait(10);
        all |= shownNow(screen);
        probeRowActions(screen, all);
    };
    auto complete = [&] {
        return std::all_of(expected.begin(), expected.end(),
                           [&](const QString& e) { return all.contains(e); });
    };
    QDeadlineTimer deadline(5000);
    do {
        visit();
        for (QTabBar* bar : screen->findChildren<QTabBar*>()) {
            if (!bar->isVisibleTo(screen->window()))
                continue;
            for (int i = 1; i < bar->count(); ++i) {
                bar->setCurrentIndex(i);
                visit();
            }
            bar->setCurrentIndex(0);
        }
    } while (!complete() && !deadline.hasExpired());
    return all;
}

// The titles of the dialogs a user can see now, wherever they are shown.
QStringList openDialogs()
{
    QStringList open;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            open << (dialog->windowTitle().isEmpty() ? dialog->metaObject()->className()
                                                     : dialog->windowTitle());
    }
    return open;
}

} // namespace

class AccessControlTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Navigator> m_nav;

    void signIn(const QString& who)
    {
        if (who == QLatin1String("nobody")) {
            TestEnvironment::wait(m_env->auth().logout());
            return;
        }
        m_env->signInAs(who);
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        MessageBar::clearLast();
    }
    void cleanup()
    {
        m_nav.reset();
        m_env.reset();
    }

    // Each route and each kind of session: the content or the refusal, the sidebar, the actions.
    // Whatever a case does not expect but another case of the same route shows must be absent,
    // so every action and text listed for the administrator is refused to everyone else.
    void whoSeesWhat_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("role");
        const QList<std::pair<QString, QString>> situations{
            {"admin", "admin"},
            {"cashier", "cashier"},
            {"stockmanager", "stockmanager"},
            {"nobody", "nobody"},
            {"admin, then signed out", "nobody"},
            {"nobody, then cashier signs in", "cashier"},
            {"stockmanager, then admin signs in", "admin"},
            // The running session keeps the account it signed in with; the next start refuses it.
            {"cashier, deactivated meanwhile", "cashier"},
        };
        for (const QString& route : Routes::all()) {
            if (route == Routes::root || route == Routes::login)
                continue;
            for (const auto& [situation, role] : situations)
                QTest::addRow("%s %s", qPrintable(route), qPrintable(situation))
                    << route << situation << role;
        }
    }
    void whoSeesWhat()
    {
        QFETCH(QString, route);
        QFETCH(QString, situation);
        QFETCH(QString, role);
        const Expectation expected = expectationFor(route, role);
        DrugFixtures::addDrug(*m_env,
                              {.name = QStringLiteral("Amoxicillin"), .quantity = 40, .buyingPrice = 100});

        const QStringList steps = situation.split(QStringLiteral(", "));
        const QString first = steps.first();
        signIn(first);
        m_nav = std::make_unique<Navigator>(Routes::createScreen);
        m_nav->resize(1280, 800);
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
        m_nav->replace(route);
        QWidget* screen = m_nav->currentScreen();
        QVERIFY(screen);
        if (steps.size() > 1) {
            const QString then = steps.last();
            if (then == QLatin1String("then signed out"))
                signIn(QStringLiteral("nobody"));
            else if (then == QLatin1String("deactivated meanwhile"))
                m_env->exec("UPDATE users SET is_active = 0 WHERE username = ?", {first});
            else
                signIn(then.section(QLatin1Char(' '), 1, 1));
            QCoreApplication::processEvents();
        }
        QCOMPARE(m_nav->currentScreen(), screen); // no session change moves the route

        const QSet<QString> shown = shownOnEveryTab(screen, expected.shown);
        for (const QString& item : expected.shown)
            QVERIFY2(shown.contains(item), qPrintable(QStringLiteral("missing: ") + item));
        for (const QString& item : refusedOn(route, expected.shown))
            QVERIFY2(!shown.contains(item), qPrintable(QStringLiteral("shown: ") + item));

        auto* sidebar = screen->findChild<SidebarNavigation*>();
        if (expected.sidebar.isEmpty()) {
            QVERIFY2(!sidebar || !sidebar->isVisibleTo(screen->window()), "a refusal page has no sidebar");
        } else {
            QVERIFY(sidebar);
            QCOMPARE(sidebar->entryRoutes(), expected.sidebar);
        }
    }

    // A session stored by an earlier run never signs anyone in by itself: a sealed session of an
    // account that still exists and is active locks the window for that person's password; any
    // other leaves the sign-in screen. Either way nobody is signed in.
    void storedSessionAtStartUp_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("sealed");
        QTest::addColumn<bool>("locked");
        QTest::newRow("active") << "active" << true << true;
        QTest::newRow("active, not sealed") << "active" << false << false;
        QTest::newRow("password reset since") << "password reset" << true << false;
        QTest::newRow("deactivated") << "deactivated" << true << false;
        QTest::newRow("deleted") << "deleted" << true << false;
    }
    void storedSessionAtStartUp()
    {
        QFETCH(QString, account);
        QFETCH(bool, sealed);
        QFETCH(bool, locked);
        QStringList console;
        Console::setSink([&console](const QString& line) { console << line; });
        auto restoreSink = qScopeGuard([] { Console::setSink({}); });

        m_env->exec(
            "INSERT INTO users (username, password, full_name, email, phone, role, is_active, created_at) "
            "VALUES ('temp.clerk', ?, 'Temp Clerk', 'temp@pharmacy.ug', '+256700000009', 'Cashier', 1, 0)",
            {QString(64, QLatin1Char('a'))});
        const qint64 userId =
            m_env->scalar("SELECT id FROM users WHERE username = 'temp.clerk'").toLongLong();
        const User clerk = *TestEnvironment::wait(m_env->db().getUserById(userId));
        if (account == QLatin1String("deactivated"))
            m_env->exec("UPDATE users SET is_active = 0 WHERE id = ?", {userId});
        else if (account == QLatin1String("deleted"))
            m_env->exec("DELETE FROM users WHERE id = ?", {userId});
        else if (account == QLatin1String("password reset"))
            m_env->exec("UPDATE users SET password = ? WHERE id = ?",
                        {QString(64, QLatin1Char('b')), userId});
        // What the earlier run's sign-in left in the preference store.
        m_env->preferences().writeInt(QStringLiteral("userId"), userId);
        m_env->preferences().writeString(QStringLiteral("username"), QStringLiteral("temp.clerk"));
        m_env->preferences().writeString(QStringLiteral("role"), QStringLiteral("Cashier"));
        if (sealed)
            m_env->preferences().writeString(QStringLiteral("sessionSeal"), AuthService::sessionSeal(clerk));

        MyApp app;
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto* start = qobject_cast<AuthWrapper*>(app.navigator()->currentScreen());
        QVERIFY(start);
        if (locked) {
            QTRY_VERIFY(app.isShowingLock());
            QCOMPARE(m_env->auth().lockedUser()->username, QStringLiteral("temp.clerk"));
            QVERIFY(!app.navigator()->isVisible());
        } else {
            // The restore's one read of the users has been answered once a later job is through.
            settle(*m_env);
            QVERIFY(!app.isShowingLock());
            QVERIFY(qobject_cast<LoginScreen*>(start->currentScreen()));
        }
        QVERIFY(!start->isShowingDashboard());
        QVERIFY(!m_env->auth().isAuthenticated());
        QVERIFY(!m_env->auth().currentUser());
        QVERIFY(!m_env->auth().hasPermission(QStringLiteral("view_reports")));
        QCOMPARE(app.navigator()->currentRoute(), Routes::root);
        QCOMPARE(m_env->preferences().readInt(QStringLiteral("userId")), std::optional<qint64>(userId));
        if (account == QLatin1String("deleted"))
            QTRY_VERIFY(console.join('\n').contains("User not found"));
    }

    // An admin-only dialog that is open when the administrator signs out goes with the session:
    // nothing is left on the window that would still run the action for nobody.
    void openActionsEndWithTheSession_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("button");
        QTest::newRow("add user") << Routes::users << "admin"
                                  << ""
                                  << "Add User";
        QTest::newRow("edit user") << Routes::users << "admin"
                                   << ""
                                   << "Edit";
        QTest::newRow("reset password") << Routes::users << "admin"
                                        << ""
                                        << "Reset Password";
        QTest::newRow("deactivate user") << Routes::users << "admin"
                                         << ""
                                         << "Deactivate";
        QTest::newRow("restore backup") << Routes::settings << "admin"
                                        << "Backup & Restore"
                                        << "Restore from Backup";
        QTest::newRow("add drug") << Routes::inventory << "stockmanager"
                                  << ""
                                  << "Add Drug";
        QTest::newRow("sales history") << Routes::sales << "cashier"
                                       << ""
                                       << "Sales History";
    }
    void openActionsEndWithTheSession()
    {
        QFETCH(QString, route);
        QFETCH(QString, who);
        QFETCH(QString, tab);
        QFETCH(QString, button);
        signIn(who);
        m_nav = std::make_unique<Navigator>(Routes::createScreen);
        m_nav->resize(1280, 800);
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
        m_nav->replace(route);
        QWidget* screen = m_nav->currentScreen();
        if (!tab.isEmpty()) {
            auto* bar = screen->findChild<QTabWidget*>()->tabBar();
            for (int i = 0; i < bar->count(); ++i) {
                if (QString(bar->tabText(i)).replace(QStringLiteral("&&"), QStringLiteral("&")) == tab)
                    bar->setCurrentIndex(i);
            }
        }
        QAbstractButton* action = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            for (QAbstractButton* b : screen->findChildren<QAbstractButton*>()) {
                if (b->isVisibleTo(screen->window()) && b->isEnabled() && nameOf(b) == button &&
                    !insideSidebar(b)) {
                    action = b; // on the users list the last row's: not the administrator's own
                }
            }
            return action != nullptr;
        }));
        // A restore asks once its backup file is chosen.
        m_env->dialogs().setNextFileName(m_env->databaseFile());
        QTest::mouseClick(action, Qt::LeftButton);
        QTRY_VERIFY(!openDialogs().isEmpty());

        signIn(QStringLiteral("nobody"));
        QVERIFY2(QTest::qWaitFor([] { return openDialogs().isEmpty(); }, 2000),
                 qPrintable(QStringLiteral("still open: ") + openDialogs().join(", ")));
    }
};

QTEST_MAIN(AccessControlTest)
#include "access_control_test.moc"
