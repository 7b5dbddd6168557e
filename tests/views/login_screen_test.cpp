#include "services/auth_service.h"
#include "services/startup.h"
#include "support/test_environment.h"
#include "support/worker_gate.h"
#include "util/clock.h"
#include "util/console.h"
#include "views/auth/login_screen.h"
#include "views/my_app.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "widgets/progress_ring.h"

#include <QAbstractButton>
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

struct Ui {
    QLineEdit* username;
    QLineEdit* password;
    QLabel* usernameMessage;
    QLabel* passwordMessage;
    QPushButton* button;
    QWidget* errorBox;
    QLabel* errorText;
    ProgressRing* ring;
};

Ui ui(LoginScreen* screen)
{
    return {screen->findChild<QLineEdit*>(QStringLiteral("usernameField")),
            screen->findChild<QLineEdit*>(QStringLiteral("passwordField")),
            screen->findChild<QLabel*>(QStringLiteral("usernameMessage")),
            screen->findChild<QLabel*>(QStringLiteral("passwordMessage")),
            screen->findChild<QPushButton*>(QStringLiteral("signInButton")),
            screen->findChild<QWidget*>(QStringLiteral("loginErrorBox")),
            screen->findChild<QLabel*>(QStringLiteral("loginErrorText")),
            screen->findChild<ProgressRing*>()};
}

qint64 loginRows(TestEnvironment& env)
{
    return env.scalar(QStringLiteral("SELECT COUNT(*) FROM activity_logs WHERE action = 'Login'"))
        .toLongLong();
}

} // namespace

// The sign-in screen hosted at "/login" in a real window, on a seeded private home.
class LoginScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<MyApp> m_app;
    QStringList m_console;

    LoginScreen* screen() { return qobject_cast<LoginScreen*>(m_app->navigator()->currentScreen()); }

    void type(const QString& username, const QString& password)
    {
        Ui u = ui(screen());
        u.username->setText(username);
        u.password->setText(password);
    }

private Q_SLOTS:
    void init()
    {
        m_console.clear();
        Console::setSink([this](const QString& line) { m_console << line; });
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        m_console.clear();
        m_app = std::make_unique<MyApp>(Routes::login);
        m_app->resize(1000, 800);
        m_app->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
        QVERIFY(screen());
    }

    void cleanup()
    {
        m_app.reset();
        m_env.reset();
        Console::setSink({});
    }

    void emptyFieldsShowTheirMessagesAndDoNotSignIn_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("usernameMessage");
        QTest::addColumn<QString>("passwordMessage");
        QTest::newRow("both empty") << QString() << QString() << QStringLiteral("Please enter your username")
                                    << QStringLiteral("Please enter your password");
        QTest::newRow("no password") << QStringLiteral("admin") << QString() << QString()
                                     << QStringLiteral("Please enter your password");
        QTest::newRow("no user name") << QString() << QStringLiteral("secret")
                                      << QStringLiteral("Please enter your username") << QString();
    }

    void emptyFieldsShowTheirMessagesAndDoNotSignIn()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, usernameMessage);
        QFETCH(QString, passwordMessage);
        type(username, password);
        Ui u = ui(screen());
        QTest::mouseClick(u.button, Qt::LeftButton);

        QCOMPARE(u.usernameMessage->isVisible(), !usernameMessage.isEmpty());
        QCOMPARE(u.passwordMessage->isVisible(), !passwordMessage.isEmpty());
        QCOMPARE(u.usernameMessage->text(), usernameMessage);
        QCOMPARE(u.passwordMessage->text(), passwordMessage);
        QCOMPARE(u.username->property("error").toBool(), !usernameMessage.isEmpty());
        QCOMPARE(u.password->property("error").toBool(), !passwordMessage.isEmpty());
        QVERIFY(!screen()->isLoading());
        QVERIFY(u.button->isEnabled());
        QVERIFY(!u.ring->isVisible());
        settle(*m_env);
        QCOMPARE(loginRows(*m_env), 0);
        QVERIFY(m_console.isEmpty());
    }

    void fieldMessagesLeaveWithTheNextAttempt()
    {
        Ui u = ui(screen());
        QTest::mouseClick(u.button, Qt::LeftButton);
        QVERIFY(u.usernameMessage->isVisible());
        // Typing alone changes nothing: fields are checked only when a sign-in is attempted.
        QTest::keyClicks(u.username, QStringLiteral("admin"));
        QVERIFY(u.usernameMessage->isVisible());
        QTest::keyClicks(u.password, QStringLiteral("wrong"));
        QTest::keyClick(u.password, Qt::Key_Return);
        QVERIFY(!u.usernameMessage->isVisible());
        QVERIFY(!u.passwordMessage->isVisible());
        QVERIFY(!u.username->property("error").toBool());
        QTRY_VERIFY(!screen()->isLoading());
    }

    void userNameIsTrimmedButPasswordIsNot_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("passwordSuffix");
        QTest::addColumn<bool>("signsIn");
        QTest::newRow("blanks around the user name") << QStringLiteral(" admin ") << QString() << true;
        QTest::newRow("trailing blank in the password")
            << QStringLiteral("admin") << QStringLiteral(" ") << false;
        QTest::newRow("user name of blanks passes the field check")
            << QStringLiteral("   ") << QString() << false;
    }

    void userNameIsTrimmedButPasswordIsNot()
    {
        QFETCH(QString, username);
        QFETCH(QString, passwordSuffix);
        QFETCH(bool, signsIn);
        type(username, TestEnvironment::initialPasswords().admin + passwordSuffix);
        QTest::mouseClick(ui(screen()).button, Qt::LeftButton);
        QTRY_VERIFY(m_app->navigator()->currentRoute() == Routes::dashboard ||
                    (screen() && screen()->errorMessage()));
        if (signsIn) {
            QCOMPARE(m_app->navigator()->currentRoute(), Routes::dashboard);
            QVERIFY(m_env->auth().isAuthenticated());
            QCOMPARE(m_env->auth().currentUser()->username, QStringLiteral("admin"));
        } else {
            QCOMPARE(m_app->navigator()->currentRoute(), Routes::login);
            QCOMPARE(screen()->errorMessage().value_or(QString()),
                     QStringLiteral("Invalid username or password"));
        }
    }

    void wrongPasswordKeepsTextsAndNextAttemptClearsTheMessage()
    {
        type(QStringLiteral("admin"), QStringLiteral("not-the-password"));
        Ui u = ui(screen());
        QTest::mouseClick(u.button, Qt::LeftButton);
        QTRY_VERIFY(screen()->errorMessage().has_value());
        QCOMPARE(u.errorText->text(), QStringLiteral("Invalid username or password"));
        QVERIFY(u.errorBox->isVisible());
        QCOMPARE(u.username->text(), QStringLiteral("admin"));
        QCOMPARE(u.password->text(), QStringLiteral("not-the-password"));
        QVERIFY(!screen()->isLoading());
        QVERIFY(u.button->isEnabled());

        // The next attempt removes the message while it runs; a failure brings it back.
        WorkerGate gate(m_env->db());
        QTest::keyClick(u.password, Qt::Key_Return);
        QVERIFY(screen()->isLoading());
        QVERIFY(!screen()->errorMessage());
        QVERIFY(!u.errorBox->isVisible());
        gate.release();
        QTRY_VERIFY(screen()->errorMessage().has_value());
        QVERIFY(u.errorBox->isVisible());
        QCOMPARE(loginRows(*m_env), 0);
    }

    // Guessing costs time: after a few failures the right password waits its turn, and the button
    // waits with it; ten failures lock the account.
    void failedSignInsBringAWaitAndThenALockout()
    {
        const QDateTime start(QDate::currentDate(), QTime(12, 0)); // whole seconds, as failures are kept
        Clock::setFixed(start);
        auto attempt = [&](const QString& password) {
            type(QStringLiteral("admin"), password);
            QTest::mouseClick(ui(screen()).button, Qt::LeftButton);
            QTRY_VERIFY(!screen()->isLoading());
        };
        for (const char* guess : {"guess-1", "guess-2", "guess-3"})
            attempt(QString::fromLatin1(guess));
        QCOMPARE(ui(screen()).errorText->text(), QStringLiteral("Invalid username or password"));
        attempt(TestEnvironment::initialPasswords().admin); // too soon: not checked
        QCOMPARE(ui(screen()).errorText->text(),
                 QStringLiteral("Too many failed attempts: try again in 1 second"));
        QVERIFY(!ui(screen()).button->isEnabled());
        QTRY_VERIFY(ui(screen()).button->isEnabled()); // the second passes
        QCOMPARE(m_app->navigator()->currentRoute(), Routes::login);

        for (int i = 4; i <= SignInGuard::failuresForLockout; ++i) {
            Clock::setFixed(start.addSecs(i * 120));
            TestEnvironment::wait(m_env->db().checkCredentials("admin", "guess", SignInGuard::Use::SignIn));
        }
        Clock::setFixed(start.addSecs(3600));
        attempt(TestEnvironment::initialPasswords().admin);
        QCOMPARE(ui(screen()).errorText->text(), SignInGuard::lockedOutText());
        QCOMPARE(m_app->navigator()->currentRoute(), Routes::login);
        QCOMPARE(loginRows(*m_env), 0);
        Clock::setFixed(std::nullopt);
    }

    void noSecondSignInWhileOneRuns()
    {
        type(QStringLiteral("admin"), TestEnvironment::initialPasswords().admin);
        Ui u = ui(screen());
        WorkerGate gate(m_env->db());
        QTest::keyClick(u.password, Qt::Key_Return);
        QVERIFY(screen()->isLoading());
        QVERIFY(!u.button->isEnabled());
        QVERIFY(u.ring->isVisible());
        QVERIFY(u.button->text().isEmpty());
        QCOMPARE(u.button->accessibleName(), QStringLiteral("Sign In"));
        QTest::keyClick(u.password, Qt::Key_Return);
        QTest::keyClick(u.password, Qt::Key_Enter);
        QTest::mouseClick(u.button, Qt::LeftButton);
        gate.release();
        QTRY_VERIFY(m_app->navigator()->currentRoute() == Routes::dashboard);
        settle(*m_env);
        QCOMPARE(loginRows(*m_env), 1);
    }

    void leavingTheScreenMidSignInStopsIt()
    {
        type(QStringLiteral("admin"), TestEnvironment::initialPasswords().admin);
        WorkerGate gate(m_env->db());
        QTest::keyClick(ui(screen()).password, Qt::Key_Return);
        QVERIFY(screen()->isLoading());
        QPointer<LoginScreen> left = screen();
        m_app->navigator()->replace(Routes::reports);
        gate.release();
        QTRY_VERIFY(m_env->auth().isAuthenticated());
        settle(*m_env);
        QTRY_VERIFY(!left); // deleted once control is back in the event loop
        QCOMPARE(m_app->navigator()->currentRoute(), Routes::reports);
        QCOMPARE(m_app->navigator()->routeStack(), QStringList{Routes::reports});
    }

    void showHideButtonFlipsOnlyTheEcho()
    {
        Ui u = ui(screen());
        u.password->setText(QStringLiteral("abc "));
        QCOMPARE(u.password->echoMode(), QLineEdit::Password);
        QVERIFY(screen()->isPasswordHidden());
        QToolButton* toggle = nullptr;
        for (QToolButton* b : u.password->findChildren<QToolButton*>()) {
            if (b->defaultAction() &&
                b->defaultAction()->objectName() == QLatin1String("passwordVisibilityAction"))
                toggle = b;
        }
        QVERIFY(toggle);
        QCOMPARE(toggle->defaultAction()->toolTip(), QStringLiteral("Show password"));
        toggle->click();
        QCOMPARE(u.password->echoMode(), QLineEdit::Normal);
        QCOMPARE(toggle->defaultAction()->toolTip(), QStringLiteral("Hide password"));
        toggle->click();
        QCOMPARE(u.password->echoMode(), QLineEdit::Password);
        QCOMPARE(u.password->text(), QStringLiteral("abc "));
        QVERIFY(!screen()->isLoading());
    }

    void noPasswordIsShownAndControlsAreNamed()
    {
        const InitialPasswords p = TestEnvironment::initialPasswords();
        for (const QLabel* label : screen()->findChildren<QLabel*>()) {
            for (const QString& secret : {p.admin, p.cashier, p.stockManager})
                QVERIFY2(!label->text().contains(secret), qPrintable(label->text()));
        }
        Ui u = ui(screen());
        QCOMPARE(u.username->accessibleName(), QStringLiteral("Username"));
        QCOMPARE(u.password->accessibleName(), QStringLiteral("Password"));
        QCOMPARE(u.button->accessibleName(), QStringLiteral("Sign In"));
        bool hint = false;
        for (const QLabel* label : screen()->findChildren<QLabel*>())
            hint = hint || label->text() == QLatin1String("Username: admin");
        QVERIFY(hint);
        QCOMPARE(u.button->height(), 48);
    }

    void cardWidthFollowsTheWindow_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("cardWidth");
        QTest::newRow("1000 wide") << 1000 << 450;
        QTest::newRow("769 wide") << 769 << 450;
        QTest::newRow("768 wide") << 768 << 768 - 48;
        QTest::newRow("700 wide") << 700 << 700 - 48;
    }

    void cardWidthFollowsTheWindow()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, cardWidth);
        m_app->resize(windowWidth, 800);
        QTRY_VERIFY_WITH_TIMEOUT(screen()->card()->width() == cardWidth, 2000);
        const QRect card = QRect(screen()->card()->mapTo(screen(), QPoint(0, 0)), screen()->card()->size());
        QVERIFY(qAbs(card.center().x() - screen()->rect().center().x()) <= 1);
    }
};

QTEST_MAIN(LoginScreenTest)
#include "login_screen_test.moc"
