// The access gate: the real page only while the session holds the permission, the denied page
// otherwise, and a new page when the session changes as the gate's renewal asks.
#include "services/auth_service.h"
#include "support/test_environment.h"
#include "widgets/access_gate.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

class AccessGateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
    }
    void cleanup() { m_env.reset(); }

    void followsTheSession_data()
    {
        QTest::addColumn<AccessGate::Renewal>("renewal");
        QTest::addColumn<int>(
            "pagesAfterSecondUser"); // pages built once a second user with the right signs in
        QTest::newRow("on access change") << AccessGate::Renewal::OnAccessChange << 1;
        QTest::newRow("on every session change") << AccessGate::Renewal::OnEverySessionChange << 2;
    }
    void followsTheSession()
    {
        QFETCH(AccessGate::Renewal, renewal);
        QFETCH(int, pagesAfterSecondUser);
        int built = 0;
        AccessGate gate(
            m_env->auth(), Routes::reports,
            [&built] {
                ++built;
                return new QLabel(QStringLiteral("the page"));
            },
            renewal);
        QSignalSpy changed(&gate, &AccessGate::pageChanged);
        QSignalSpy leaving(&gate, &AccessGate::pageLeaving);

        // Nobody signed in: the denied page, and the real one was never built.
        QVERIFY(gate.isDenied());
        QCOMPARE(built, 0);
        QVERIFY(gate.deniedPage());
        QCOMPARE(gate.deniedPage()->heading(), QStringLiteral("Access Denied"));
        QCOMPARE(gate.findChild<QLabel*>(QStringLiteral("accessDeniedLine"))->text(),
                 QStringLiteral("You do not have permission to view reports"));

        m_env->signInAs(QStringLiteral("cashier"));
        QVERIFY(!gate.isDenied());
        QCOMPARE(built, 1);
        QVERIFY(!gate.deniedPage());
        QPointer<QWidget> first = gate.page();
        QCOMPARE(qobject_cast<QLabel*>(first.data())->text(), QStringLiteral("the page"));
        QCOMPARE(changed.size(), 1);

        m_env->signInAs(QStringLiteral("stockmanager")); // holds the permission too
        QCOMPARE(built, pagesAfterSecondUser);
        QCOMPARE(first.isNull(), pagesAfterSecondUser == 2);
        QCOMPARE(leaving.size(), pagesAfterSecondUser - 1);

        // Signed out: the page and everything on it go at once.
        QPointer<QWidget> last = gate.page();
        TestEnvironment::wait(m_env->auth().logout());
        QVERIFY(gate.isDenied());
        QVERIFY(last.isNull());
        QVERIFY(!gate.page());
        QCOMPARE(changed.last().at(0).value<QWidget*>(), nullptr);
    }

    // A denied page stays as it is while the session keeps being refused.
    void refusedSessionsKeepTheDeniedPage()
    {
        AccessGate gate(
            m_env->auth(), Routes::settings, [] { return new QWidget; },
            AccessGate::Renewal::OnEverySessionChange);
        QCOMPARE(gate.deniedPage()->heading(), QStringLiteral("Admin Access Only"));
        QPointer<AccessDeniedPage> denied = gate.deniedPage();
        m_env->signInAs(QStringLiteral("cashier"));
        m_env->signInAs(QStringLiteral("stockmanager"));
        QCOMPARE(gate.deniedPage(), denied.data());
        m_env->signInAs(QStringLiteral("admin"));
        QVERIFY(!gate.isDenied());
        QVERIFY(denied.isNull());
    }
};

QTEST_MAIN(AccessGateTest)
#include "access_gate_test.moc"
