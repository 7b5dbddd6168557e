// The guard against guessing: failures logged, a growing wait, a lockout an administrator lifts.
#include "database/sign_in_guard.h"
#include "services/startup.h"
#include "support/test_environment.h"
#include "util/clock.h"

#include <QTest>

using Outcome = SignInGuard::Check::Outcome;

class SignInGuardTest : public QObject {
    Q_OBJECT

    const QDateTime m_start{QDate(2025, 3, 1), QTime(9, 0)};
    std::unique_ptr<TestEnvironment> m_env;

    SignInGuard::Check attempt(const QString& password, int secondsAfterStart,
                               SignInGuard::Use use = SignInGuard::Use::SignIn)
    {
        Clock::setFixed(m_start.addSecs(secondsAfterStart));
        return TestEnvironment::wait(m_env->db().checkCredentials("cashier", password, use));
    }
    QString right() const { return TestEnvironment::initialPasswords().cashier; }
    QStringList column(const QString& sql, const QVariantList& args)
    {
        return TestEnvironment::wait(m_env->db().run([=](Connection& c) {
            QStringList out;
            c.forEachRow(sql, args, nullptr, [&](const Row& row) { out << row.value(0).toString(); });
            return out;
        }));
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
    }
    void cleanup()
    {
        m_env.reset();
        Clock::setFixed(std::nullopt);
    }

    void theWaitGrowsAfterTwoFailures_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("wait");
        for (const auto& [failures, wait] : QList<QPair<int, int>>{
                 {0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 4}, {8, 32}, {9, 60}, {40, 60}})
            QTest::addRow("%d failures", failures) << failures << wait;
    }
    void theWaitGrowsAfterTwoFailures()
    {
        QFETCH(int, failures);
        QFETCH(int, wait);
        const SignInGuard::State state{failures, m_start};
        QCOMPARE(state.wait().count(), wait);
    }

    void tooSoonIsNotCheckedAndEveryFailureIsLogged()
    {
        QCOMPARE(attempt("guess1", 0).outcome, Outcome::Refused);
        QCOMPARE(attempt("guess2", 0).outcome, Outcome::Refused);
        QCOMPARE(attempt("guess3", 0).outcome, Outcome::Refused); // the next check waits a second
        const SignInGuard::Check early = attempt(right(), 0);
        QCOMPARE(early.outcome, Outcome::Waiting); // even the right password, unchecked
        QCOMPARE(early.retryAt, m_start.addSecs(1));
        QVERIFY(!early.user);
        QCOMPARE(attempt("guess4", 1).outcome, Outcome::Refused); // checked again: now 2 s
        QCOMPARE(attempt(right(), 2).outcome, Outcome::Waiting);
        const SignInGuard::Check later = attempt(right(), 3);
        QCOMPARE(later.outcome, Outcome::Accepted);
        QCOMPARE(later.user->username, QStringLiteral("cashier"));
        QCOMPARE(TestEnvironment::wait(
                     m_env->db().run([](Connection& c) { return Ops::signInState(c, 2).failures; })),
                 0); // a success clears the count
        QCOMPARE(
            column("SELECT details FROM activity_logs WHERE action = ? ORDER BY id",
                   {SignInGuard::failedSignIn}),
            (QStringList{"Failed sign-in for user cashier (1 in a row)",
                         "Failed sign-in for user cashier (2 in a row)",
                         "Failed sign-in for user cashier (3 in a row)",
                         "Failed sign-in for user cashier (not checked: 3 failures in a row, too soon after "
                         "the last)",
                         "Failed sign-in for user cashier (4 in a row)",
                         "Failed sign-in for user cashier (not checked: 4 failures in a row, too soon after "
                         "the last)"}));
    }

    void tenFailuresLockTheAccountUntilAnAdministratorLiftsIt()
    {
        int at = 0;
        for (int i = 1; i < SignInGuard::failuresForLockout; ++i) {
            QCOMPARE(attempt(QStringLiteral("guess%1").arg(i), at).outcome, Outcome::Refused);
            at += 60; // past every wait
        }
        // Unlock and approval attempts count with the sign-ins: one account, one count.
        QCOMPARE(attempt("guess10", at, SignInGuard::Use::Approval).outcome, Outcome::LockedOut);
        QCOMPARE(attempt(right(), at + 3600).outcome, Outcome::LockedOut);
        QCOMPARE(attempt(right(), at + 3600, SignInGuard::Use::Unlock).outcome, Outcome::LockedOut);
        QCOMPARE(m_env
                     ->scalar("SELECT details FROM activity_logs WHERE action = ?",
                              {SignInGuard::accountLockedOut})
                     .toString(),
                 QStringLiteral("User cashier locked out after 10 failed attempts"));

        const User cashier = *TestEnvironment::wait(m_env->db().getUserByUsername("cashier"));
        TestEnvironment::wait(m_env->db().run([cashier](Connection& c) { Ops::liftLockout(c, 1, cashier); }));
        QCOMPARE(m_env
                     ->scalar("SELECT user_id || ' ' || module || ': ' || details FROM activity_logs "
                              "WHERE action = 'Unlock Account'")
                     .toString(),
                 QStringLiteral("1 Users: Unlocked account: cashier"));
        QCOMPARE(attempt(right(), at + 3600).outcome, Outcome::Accepted);
    }
};

QTEST_GUILESS_MAIN(SignInGuardTest)
#include "sign_in_guard_test.moc"
