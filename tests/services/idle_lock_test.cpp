// The idle lock: the signed-in session locks once the idle time passes without input.
#include "services/auth_service.h"
#include "services/idle_lock.h"
#include "services/settings_service.h"
#include "services/startup.h"
#include "support/test_environment.h"

#include <QTest>
#include <QWidget>

using namespace std::chrono_literals;

class IdleLockTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The time is the test's own: each step is exact, whatever the machine's load.
    void locksAfterTheIdleTimeWithoutInput()
    {
        TestEnvironment env;
        env.seed();
        AuthService& auth = env.auth();
        IdleLock& idle = env.context().idleLock();
        std::chrono::milliseconds now{0};
        idle.setClock([&now] { return now; });
        idle.start();
        idle.setIdleTime(300ms);
        QWidget counter;
        counter.show();
        now += 500ms;
        idle.check();
        QVERIFY(!auth.isLocked()); // nobody signed in: nothing to lock

        env.signInAs("cashier");
        for (int i = 0; i < 8; ++i) { // typing keeps it open
            now += 100ms;
            QTest::keyClick(&counter, Qt::Key_A);
            idle.check();
        }
        QVERIFY(!auth.isLocked());
        QVERIFY(idle.isCountingDown());
        now += 299ms;
        idle.check();
        QVERIFY(!auth.isLocked());
        now += 1ms;
        idle.check();
        QVERIFY(auth.isLocked());

        // Unlocked, the whole idle time runs again.
        QVERIFY(TestEnvironment::wait(auth.unlock(TestEnvironment::initialPasswords().cashier)));
        now += 299ms;
        idle.check();
        QVERIFY(!auth.isLocked());
        now += 1ms;
        idle.check();
        QVERIFY(auth.isLocked());
    }

    // On the real clock the timer itself locks the session.
    void theTimerLocksWithoutHelp()
    {
        TestEnvironment env;
        env.seed();
        IdleLock& idle = env.context().idleLock();
        idle.start();
        idle.setIdleTime(50ms);
        env.signInAs("cashier");
        QTRY_VERIFY(env.auth().isLocked());
    }

    void followsTheSystemSettings()
    {
        TestEnvironment env;
        env.seed();
        SettingsService& settings = env.context().settings();
        IdleLock& idle = env.context().idleLock();
        QCOMPARE(settings.system().idleLockMinutes, 15);
        QCOMPARE(idle.idleTime(), std::chrono::milliseconds(15min));

        SystemSettings system = settings.system();
        system.idleLockMinutes = 5;
        settings.save(settings.company(), system, settings.receipt());
        QCOMPARE(idle.idleTime(), std::chrono::milliseconds(5min));

        // "Never": the session stays open however long nobody touches anything.
        system.idleLockMinutes = 0;
        settings.save(settings.company(), system, settings.receipt());
        QCOMPARE(idle.idleTime(), std::chrono::milliseconds(0));
        idle.start();
        env.signInAs("admin");
        QVERIFY(!idle.isCountingDown());
        idle.check();
        QVERIFY(!env.auth().isLocked());

        // Saving the backup location alone leaves the idle time as it is.
        TestEnvironment::wait(SettingsService::saveBackupLocation(env.preferences(), env.root()));
        QCOMPARE(settings.system().idleLockMinutes, 0);
    }
};

QTEST_MAIN(IdleLockTest)
#include "idle_lock_test.moc"
