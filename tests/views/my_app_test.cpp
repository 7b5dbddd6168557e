#include "platform/preference_store.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/auto_backup.h"
#include "services/backup_actions.h"
#include "services/backup_service.h"
#include "services/settings_service.h"
#include "services/startup.h"
#include "support/test_environment.h"
#include "util/console.h"
#include "views/auth/auth_wrapper.h"
#include "views/auth/change_password_screen.h"
#include "views/auth/lock_screen.h"
#include "views/auth/login_screen.h"
#include "views/my_app.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "views/users/add_user_dialog.h"
#include "widgets/message_bar.h"
#include "widgets/screen_scaffold.h"
#include "widgets/sidebar_navigation.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

// The window, the start route and the route table.
class MyAppTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    QStringList m_console;

    AuthWrapper* wrapper(MyApp& app) { return qobject_cast<AuthWrapper*>(app.navigator()->currentScreen()); }

    // A barrier instead of a guessed wait: the start-up reads go through the worker's queue and
    // answer on this thread, so two round trips through that queue see every answer delivered.
    void answerPendingWork()
    {
        for (int round = 0; round < 2; ++round) {
            TestEnvironment::wait(m_env->db().run([](Connection&) {}));
            QCoreApplication::processEvents();
        }
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        m_console.clear();
        Console::setSink([this](const QString& line) { m_console << line; });
    }

    void cleanup()
    {
        m_env.reset();
        Console::setSink({});
    }

    void windowTitleAndLocale()
    {
        MyApp app;
        QCOMPARE(app.windowTitle(), QStringLiteral("Quorvel Pharmacy Management System"));
        QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
        QCOMPARE(app.navigator()->currentRoute(), QStringLiteral("/"));
        QCOMPARE(QApplication::font().family(), QStringLiteral("Poppins"));
    }

    // A database opened read-only says so on every screen, above the navigator.
    // The first time the window opens whole on the screen (this test screen is smaller than
    // 1280x800: maximised); closed and opened again, it is where it was left.
    void theWindowFitsTheScreenAndRemembersItsPlace()
    {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(available.width() < 1280 || available.height() < 800);
        {
            MyApp app;
            app.showPlaced();
            QVERIFY(QTest::qWaitForWindowExposed(&app));
            QVERIFY(app.isMaximized());
            QTRY_VERIFY(available.contains(app.geometry()));
            app.showNormal();
            app.setGeometry(QRect(available.topLeft() + QPoint(10, 20), QSize(700, 520)));
            QTRY_COMPARE(app.size(), QSize(700, 520));
            app.close();
        }
        MyApp again;
        again.showPlaced();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QVERIFY(!again.isMaximized());
        QCOMPARE(again.size(), QSize(700, 520));
    }

    void readOnlyDatabaseShowsTheBanner()
    {
        MyApp plain;
        QVERIFY(!plain.findChild<QLabel*>(QStringLiteral("readOnlyBanner")));
        TestEnvironment::wait(m_env->db().openReadOnly(QStringLiteral("the disk is full")));
        MyApp app;
        app.show();
        auto* banner = app.findChild<QLabel*>(QStringLiteral("readOnlyBanner"));
        QVERIFY(banner);
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->text(), QStringLiteral("Read only: the disk is full"));
        QCOMPARE(banner->accessibleName(), banner->text());
        QVERIFY(banner->mapTo(&app, QPoint(0, banner->height())).y() <=
                app.navigator()->mapTo(&app, QPoint(0, 0)).y());
    }

    // A previous run signed the administrator in and never signed out: the window opens locked,
    // and only the administrator's password shows the dashboard, in place.
    void storedSessionAsksThePasswordFirst()
    {
        const User admin = *TestEnvironment::wait(m_env->db().getUserById(1));
        m_env->preferences().writeInt(QStringLiteral("userId"), 1);
        m_env->preferences().writeString(QStringLiteral("sessionSeal"), AuthService::sessionSeal(admin));
        MyApp app;
        app.show();
        AuthWrapper* start = wrapper(app);
        QVERIFY(start);
        QTRY_VERIFY(app.isShowingLock());
        QVERIFY(!m_env->auth().isAuthenticated());
        LockScreen* lock = app.lockScreen();
        QVERIFY(lock->findChild<QLabel*>(QStringLiteral("lockedUser"))
                    ->text()
                    .contains("System Administrator (admin)"));

        auto* password = lock->findChild<QLineEdit*>(QStringLiteral("lockPasswordField"));
        QCOMPARE(password->accessibleName(), QStringLiteral("Password"));
        QTest::keyClicks(password, QStringLiteral("wrong"));
        QTest::keyClick(password, Qt::Key_Return);
        auto* error = lock->findChild<QLabel*>(QStringLiteral("lockError"));
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Incorrect password"));
        QVERIFY(app.isShowingLock());

        QTest::keyClicks(password, TestEnvironment::initialPasswords().admin);
        QTest::mouseClick(lock->findChild<QPushButton*>(QStringLiteral("unlockButton")), Qt::LeftButton);
        QTRY_VERIFY(start->isShowingDashboard() && !app.isShowingLock());
        QCOMPARE(app.navigator()->currentRoute(), QStringLiteral("/"));
        QCOMPARE(m_env->auth().currentUser()->username, QStringLiteral("admin"));
        auto* scaffold = start->currentScreen()->findChild<ScreenScaffold*>();
        QVERIFY(scaffold);
        QCOMPARE(scaffold->currentRoute(), Routes::dashboard);
    }

    // A session value written by hand into the preference store opens nothing.
    void forgedSessionOpensNothing()
    {
        m_env->preferences().writeInt(QStringLiteral("userId"), 1);
        MyApp app;
        app.show();
        answerPendingWork(); // the stored session was read and checked
        QVERIFY(!m_env->auth().isAuthenticated());
        QVERIFY(!app.isShowingLock());
        QVERIFY(!wrapper(app)->isShowingDashboard());
        QVERIFY(qobject_cast<LoginScreen*>(wrapper(app)->currentScreen()));
    }

    // The idle lock hides the screens and keeps them: unlocked, the same screen is back; "Sign in
    // as someone else" ends the session on the sign-in screen.
    void idleLockKeepsTheScreensBehindIt()
    {
        m_env->signInAs("cashier");
        MyApp app(Routes::sales);
        app.show();
        QWidget* sales = app.navigator()->currentScreen();
        m_env->auth().lock();
        QVERIFY(app.isShowingLock());
        QVERIFY(!sales->isVisible());
        QTest::keyClicks(app.lockScreen()->findChild<QLineEdit*>(QStringLiteral("lockPasswordField")),
                         TestEnvironment::initialPasswords().cashier);
        QTest::mouseClick(app.lockScreen()->findChild<QPushButton*>(QStringLiteral("unlockButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(!app.isShowingLock());
        QCOMPARE(app.navigator()->currentScreen(), sales);
        QVERIFY(sales->isVisible());

        m_env->auth().lock();
        QTest::mouseClick(app.lockScreen()->findChild<QPushButton*>(QStringLiteral("switchUserButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(app.navigator()->currentRoute() == Routes::login);
        QVERIFY(!app.isShowingLock());
        QVERIFY(!m_env->auth().isAuthenticated());
        QVERIFY(!m_env->preferences().contains(QStringLiteral("userId")));
    }

    // The lock covers everything: a dialog in the window and a window of its own are hidden behind
    // it and come back as they were; a write asked for meanwhile is refused, not stored.
    void theLockCoversEveryDialogAndRefusesWrites()
    {
        m_env->signInAs("admin");
        MyApp app(Routes::users);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QPushButton* add = nullptr;
        QTRY_VERIFY((add = app.findChild<QPushButton*>(QStringLiteral("addUserButton"))) != nullptr);
        QTest::mouseClick(add, Qt::LeftButton);
        auto* dialog = app.findChild<AddUserDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        const QList<QPair<QString, QString>> entries{{"usernameField", "intruder"},
                                                     {"passwordField", "secret1"},
                                                     {"fullNameField", "In Truder"},
                                                     {"emailField", "in@truder.ug"},
                                                     {"phoneField", "0700123456"}};
        for (const auto& [name, text] : entries)
            QTest::keyClicks(dialog->findChild<QLineEdit*>(name), text);
        QWidget other; // a secondary window of the application (a preview, the sales history)
        other.setWindowTitle(QStringLiteral("Second window"));
        other.show();

        m_env->auth().lock();
        QVERIFY(app.isShowingLock());
        QVERIFY(!dialog->isVisible());
        QVERIFY(!other.isVisible());
        QVERIFY(app.lockScreen()->isVisible());
        // Whatever still asks to write while locked (here the hidden dialog's button) stores nothing.
        dialog->confirmButton()->click();
        QTRY_VERIFY(
            MessageBar::lastText().contains(QStringLiteral("The screen is locked: nothing was stored")));
        QCOMPARE(m_env->scalar("SELECT COUNT(*) FROM users WHERE username = 'intruder'").toLongLong(), 0);

        QTest::keyClicks(app.lockScreen()->findChild<QLineEdit*>(QStringLiteral("lockPasswordField")),
                         TestEnvironment::initialPasswords().admin);
        QTest::mouseClick(app.lockScreen()->findChild<QPushButton*>(QStringLiteral("unlockButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(!app.isShowingLock());
        QVERIFY(dialog->isVisible());
        QVERIFY(other.isVisible());
        for (const auto& [name, text] : entries)
            QCOMPARE(dialog->findChild<QLineEdit*>(name)->text(), text); // typed entries kept
    }

    // A sign-in with a password the application ships with goes on only once a new one is chosen;
    // a password the installer set is not asked again.
    void aShippedPasswordMustBeReplacedFirst()
    {
        const InitialPasswords shipped = InitialPasswords::defaults();
        m_env->exec("UPDATE users SET password = ? WHERE username = 'cashier'",
                    {AppDatabase::hashPassword(shipped.cashier)});
        MyApp app;
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto signIn = [&](const QString& name, const QString& password) {
            auto* login = qobject_cast<LoginScreen*>(wrapper(app)->currentScreen());
            QVERIFY(login);
            login->findChild<QLineEdit*>(QStringLiteral("usernameField"))->setText(name);
            login->findChild<QLineEdit*>(QStringLiteral("passwordField"))->setText(password);
            QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("signInButton")), Qt::LeftButton);
        };
        signIn("cashier", shipped.cashier);
        QTRY_VERIFY(app.isShowingPasswordChange());
        QVERIFY(!app.navigator()->isVisible());
        ChangePasswordScreen* change = app.changePasswordScreen();
        auto* password = change->findChild<QLineEdit*>(QStringLiteral("newPasswordField"));
        auto* confirmation = change->findChild<QLineEdit*>(QStringLiteral("confirmPasswordField"));
        auto* save = change->findChild<QPushButton*>(QStringLiteral("savePasswordButton"));
        QTest::keyClicks(password, shipped.admin); // another shipped one will not do
        QTest::keyClicks(confirmation, shipped.admin);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(change->findChild<QLabel*>(QStringLiteral("newPasswordFieldMessage"))->text(),
                 QStringLiteral("Choose a password of your own"));
        password->setText(QStringLiteral("my-own-pass"));
        confirmation->setText(QStringLiteral("my-own-pass"));
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(!app.isShowingPasswordChange());
        QVERIFY(app.navigator()->isVisible());
        QVERIFY(PasswordHash::matches(
            m_env->scalar("SELECT password FROM users WHERE username = 'cashier'").toString(),
            "my-own-pass"));
        QCOMPARE(
            m_env->scalar("SELECT details FROM activity_logs WHERE action = 'Change Password'").toString(),
            QStringLiteral("User cashier changed their password"));

        TestEnvironment::wait(m_env->auth().logout());
        app.navigator()->replace(Routes::login);
        auto* login = qobject_cast<LoginScreen*>(app.navigator()->currentScreen());
        QVERIFY(login);
        login->findChild<QLineEdit*>(QStringLiteral("usernameField"))
            ->setText(QStringLiteral("stockmanager"));
        login->findChild<QLineEdit*>(QStringLiteral("passwordField"))
            ->setText(TestEnvironment::initialPasswords().stockManager);
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("signInButton")), Qt::LeftButton);
        QTRY_VERIFY(app.navigator()->currentRoute() == Routes::dashboard);
        QVERIFY(!app.isShowingPasswordChange());
    }

    void noOrBrokenSessionKeepsTheSignInScreen_data()
    {
        QTest::addColumn<qint64>("storedId");
        QTest::addColumn<QString>("consoleLine");
        QTest::newRow("nothing stored") << qint64(0) << QString();
        QTest::newRow("stored user deleted") << qint64(999) << QStringLiteral("User not found");
    }

    void noOrBrokenSessionKeepsTheSignInScreen()
    {
        QFETCH(qint64, storedId);
        QFETCH(QString, consoleLine);
        if (storedId)
            m_env->preferences().writeInt(QStringLiteral("userId"), storedId);
        MyApp app;
        app.show();
        if (!consoleLine.isEmpty())
            QTRY_VERIFY(!m_console.isEmpty());
        else
            answerPendingWork(); // the start-up restore asked and was answered
        QVERIFY(qobject_cast<LoginScreen*>(wrapper(app)->currentScreen()));
        QCOMPARE(app.navigator()->currentRoute(), QStringLiteral("/"));
        if (consoleLine.isEmpty()) {
            QVERIFY(m_console.isEmpty());
        } else {
            QCOMPARE(m_console.size(), 1);
            QVERIFY(m_console.first().endsWith(consoleLine));
        }
    }

    // Signing in on the start route ends on "/dashboard", like a sign-in on "/login".
    void signInFromTheStartRoute()
    {
        MyApp app;
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto* login = qobject_cast<LoginScreen*>(wrapper(app)->currentScreen());
        login->findChild<QLineEdit*>(QStringLiteral("usernameField"))->setText(QStringLiteral("cashier"));
        login->findChild<QLineEdit*>(QStringLiteral("passwordField"))
            ->setText(TestEnvironment::initialPasswords().cashier);
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("signInButton")), Qt::LeftButton);
        QTRY_VERIFY(app.navigator()->currentRoute() == Routes::dashboard);
        answerPendingWork();
        QCOMPARE(app.navigator()->routeStack(), QStringList{Routes::dashboard});
        auto* scaffold = app.navigator()->currentScreen()->findChild<ScreenScaffold*>();
        QCOMPARE(scaffold->sidebar()->entryRoutes(),
                 (QStringList{Routes::dashboard, Routes::sales, Routes::reports}));
    }

    // What happens behind the screens is said in the window: an automatic backup that fails, and
    // a restore whose accounts no longer hold the signed-in one (back to the sign-in, with why).
    void backgroundOutcomesAreSaidInTheWindow()
    {
        m_env->signInAs(QStringLiteral("admin"));
        m_env->exec("INSERT INTO users (username, password, full_name, email, phone, role) VALUES "
                    "('boss', 'x', 'Second Admin', 'boss@example.com', '0700000001', 'Admin')");
        MyApp app;
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QTRY_VERIFY(AppContext::instance().auth().isAuthenticated() &&
                    qobject_cast<LoginScreen*>(wrapper(app)->currentScreen()) == nullptr);

        PreferenceStore& preferences = m_env->preferences();
        TestEnvironment::wait(SettingsService::saveSystemSettings(preferences, QStringLiteral("UGX"),
                                                                  QStringLiteral("DD/MM/YYYY"),
                                                                  QStringLiteral("Light"), true, true, 1));
        const QString blocked = m_env->root() + "/blocked";
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        TestEnvironment::wait(SettingsService::saveBackupLocation(preferences, blocked + "/backups"));
        MessageBar::clearLast();
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 TestEnvironment::wait(m_env->context().autoBackup().runIfDue()));
        QVERIFY2(MessageBar::lastText().startsWith("Automatic backup failed: Failed to create backup: "),
                 qPrintable(MessageBar::lastText()));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);

        BackupService service(m_env->db(), m_env->context().folders());
        m_env->exec("UPDATE users SET is_active = 0 WHERE username = 'admin'"); // in the file to restore
        const QString inactive = TestEnvironment::wait(service.createBackup());
        m_env->exec("UPDATE users SET is_active = 1 WHERE username = 'admin'");
        TestEnvironment::wait(BackupActions::restoreBackup(m_env->context(), inactive,
                                                           AppContext::instance().auth().currentUser()->id));
        QTRY_VERIFY(qobject_cast<LoginScreen*>(wrapper(app)->currentScreen()) != nullptr);
        QCOMPARE(
            MessageBar::lastText(),
            QStringLiteral("You have been signed out: your account is inactive in the restored database."));
    }

    void everyRouteBuildsItsScreen_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("title");
        QTest::newRow("dashboard") << Routes::dashboard << QStringLiteral("Dashboard");
        QTest::newRow("inventory") << Routes::inventory << QStringLiteral("Inventory Management");
        QTest::newRow("sales") << Routes::sales << QStringLiteral("Point of Sale");
        QTest::newRow("reports") << Routes::reports << QStringLiteral("Reports & Analytics");
        QTest::newRow("users") << Routes::users << QStringLiteral("User Management");
        QTest::newRow("settings") << Routes::settings << QStringLiteral("Settings");
        QTest::newRow("deliveries") << Routes::deliveries << QStringLiteral("Receive Delivery");
        QTest::newRow("stock take") << Routes::stockTake << QStringLiteral("Stock Take");
        QTest::newRow("registers") << Routes::registers << QStringLiteral("Registers");
        QTest::newRow("buying") << Routes::buying << QStringLiteral("Buying");
        QTest::newRow("login") << Routes::login << QString();
        QTest::newRow("start") << Routes::root << QString();
    }

    void everyRouteBuildsItsScreen()
    {
        QFETCH(QString, route);
        QFETCH(QString, title);
        m_env->signInAs(QStringLiteral("admin"));
        Navigator navigator(&Routes::createScreen);
        navigator.replace(route);
        QCOMPARE(navigator.currentRoute(), route);
        QWidget* screen = navigator.currentScreen();
        QVERIFY(screen);
        QCOMPARE(Navigator::routeOf(screen), route);
        if (!title.isEmpty()) {
            auto* scaffold = screen->findChild<ScreenScaffold*>();
            QVERIFY(scaffold);
            // A screen's own content may differ; the frame always carries the route and title.
            QCOMPARE(scaffold->currentRoute(), route);
            QCOMPARE(scaffold->title(), title);
        }
        QCOMPARE(Routes::all().size(), 12);
        QVERIFY(!Routes::createScreen(QStringLiteral("/nowhere")));
    }
};

QTEST_MAIN(MyAppTest)
#include "my_app_test.moc"
