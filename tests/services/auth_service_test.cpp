// The session: sign-in, sign-out, restore across restarts, and the permission table.
#include "platform/preference_store.h"
#include "services/auth_service.h"
#include "services/settings_service.h"
#include "services/startup.h"
#include "support/test_environment.h"
#include "util/console.h"

#include <QTest>

namespace {
// Taken from the environment that creates the accounts, so the tests follow if the seeded password
// changes.
const QString adminPassword = TestEnvironment::initialPasswords().admin;
}

// Each test seeds a TestEnvironment of its own and so starts signed out, with a fresh database and
// preference store. A sign-in leaves traces in four places, and the tests compare them: the
// service's state, its signals, the session keys in the preferences and the rows of activity_logs.
// A restart is played by a second AuthService over the same database and preferences.
class AuthServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusedSignInChangesNothing_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("deactivate");
        QTest::addColumn<QString>("logged"); // the failure's row: user id | details
        QTest::newRow("wrong password") << "admin"
                                        << "nope" << false << "1|Failed sign-in for user admin (1 in a row)";
        // The password is right for another account, so the refusal can come from the name alone.
        // No account matches, which is why the row carries user id 0.
        QTest::newRow("unknown user")
            << "ghost" << adminPassword << false << "0|Failed sign-in with an unknown user name";
        // Name and password are both right here, so the account's state is the one reason to
        // refuse.
        QTest::newRow("inactive account")
            << "admin" << adminPassword << true << "1|Failed sign-in for user admin (inactive account)";
        // Names are compared as typed: neither case nor, in the next row, a leading space is
        // evened out.
        QTest::newRow("case differs")
            << "ADMIN" << adminPassword << false << "0|Failed sign-in with an unknown user name";
        QTest::newRow("untrimmed name")
            << " admin" << adminPassword << false << "0|Failed sign-in with an unknown user name";
    }
    void refusedSignInChangesNothing()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, deactivate);
        // Taken apart again at the first bar to build the whole expected row: 1 and the details
        // become "1|Failed Sign-In|Authentication|Failed sign-in for user admin (1 in a row)". The
        // query joins all rows of the table, so a second row would fail the comparison too.
        QFETCH(QString, logged);
        TestEnvironment env;
        env.seed();
        if (deactivate)
            env.exec("UPDATE users SET is_active = 0 WHERE username = 'admin'");
        int announcements = 0;
        connect(&env.auth(), &AuthService::changed, this, [&] { ++announcements; });
        QVERIFY(!TestEnvironment::wait(env.auth().login(username, password)));
        QVERIFY(!env.auth().isAuthenticated());
        QCOMPARE(announcements, 0);
        // Every failure is logged; the typed name only when it is an account's.
        QCOMPARE(
            env.scalar("SELECT group_concat(user_id || '|' || action || '|' || module || '|' || details) "
                       "FROM activity_logs")
                .toString(),
            logged.section('|', 0, 0) + "|Failed Sign-In|Authentication|" + logged.section('|', 1));
        // The preference store holds no user id, so a restart would find no session to restore.
        QVERIFY(!env.preferences().contains("userId"));
    }

    // A sign-in that fails for a technical reason says so, instead of "wrong password": a file whose
    // activity log can take no row shuts nobody out without telling why.
    void aTechnicalFailureIsNotAWrongPassword()
    {
        TestEnvironment env;
        env.seed();
        // Sets the table's id counter to the largest 64-bit integer. SQLite then has no next id to
        // give, and an insert into activity_logs fails while the rest of the database works.
        env.exec("INSERT INTO sqlite_sequence (name, seq) VALUES ('activity_logs', 9223372036854775807)");
        // The password is right, so the full log is what makes the sign-in fail.
        QVERIFY(!TestEnvironment::wait(env.auth().login("admin", adminPassword)));
        QVERIFY(!env.auth().isAuthenticated());
        QVERIFY(env.auth().refusal());
        QVERIFY2(env.auth().refusal()->text.startsWith("Sign-in failed: "),
                 qPrintable(env.auth().refusal()->text));
    }

    void signInWritesSessionAndActivityAndAnnouncesInOrder()
    {
        TestEnvironment env;
        env.seed();
        // Both listeners write into one list, which shows that each is called once and in the
        // order of connection.
        QStringList calls;
        connect(&env.auth(), &AuthService::changed, this, [&] { calls << "first"; });
        connect(&env.auth(), &AuthService::changed, this, [&] { calls << "second"; });
        QVERIFY(TestEnvironment::wait(env.auth().login("admin", adminPassword)));
        QCOMPARE(calls, (QStringList{"first", "second"}));
        QVERIFY(env.auth().isAuthenticated());
        QVERIFY(env.auth().isAdmin());
        QCOMPARE(env.auth().currentUser()->username, QStringLiteral("admin"));
        // These keys are the session as it is stored; restoreAfterRestart shows what a new service
        // makes of them.
        QCOMPARE(env.preferences().readInt("userId"), std::optional<qint64>(1));
        QCOMPARE(env.preferences().readString("username"), std::optional<QString>("admin"));
        QCOMPARE(env.preferences().readString("role"), std::optional<QString>("Admin"));
        QCOMPARE(
            env.scalar(
                   "SELECT user_id || '|' || action || '|' || module || '|' || details FROM activity_logs")
                .toString(),
            QStringLiteral("1|Login|Authentication|User admin logged in"));
    }

    void signOutClearsOnlyTheSession()
    {
        TestEnvironment env;
        env.seed();
        // The company's settings lie in the same preference store as the session. They are saved
        // first so that the test can see them survive the sign-out.
        TestEnvironment::wait(SettingsService::saveCompanySettings(env.preferences(), "Shop", "Addr", "Phone",
                                                                   "e@x.ug", "TIN", "REG", ""));
        env.signInAs("cashier");
        // Connected after the sign-in, so that just the sign-outs are counted.
        int announcements = 0;
        connect(&env.auth(), &AuthService::changed, this, [&] { ++announcements; });
        TestEnvironment::wait(env.auth().logout());
        QCOMPARE(announcements, 1);
        QVERIFY(!env.auth().isAuthenticated());
        QVERIFY(!env.auth().currentUser());
        for (const char* key : {"userId", "username", "role"})
            QVERIFY(!env.preferences().contains(key));
        QCOMPARE(env.preferences().readString("company_name"), std::optional<QString>("Shop"));
        QCOMPARE(env.scalar("SELECT details FROM activity_logs ORDER BY id DESC LIMIT 1").toString(),
                 QStringLiteral("User cashier logged out"));

        // Nobody signed in: no row, but still an announcement.
        TestEnvironment::wait(env.auth().logout());
        QCOMPARE(announcements, 2);
        // Two rows in all, the cashier's sign-in and first sign-out; the second sign-out added
        // none.
        QCOMPARE(env.count("activity_logs"), 2);
    }

    // A restart is a new service over the same preference store and file. The stored session signs
    // nobody in: a sealed session of an active account is found locked, and its password opens it.
    void restoreAfterRestart_data()
    {
        // What happens between sign-out of the program and its restart: an SQL statement,
        // "prefs:key=value" for an edit of the preference store, or nothing when empty.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("error");
        QTest::newRow("active user") << "" << true << "";
        QTest::newRow("deactivated since") << "UPDATE users SET is_active = 0 WHERE id = 3" << false << "";
        // The one row in which checkAuthState throws; in the others a session that is no longer
        // good is passed over without an error.
        QTest::newRow("deleted from the file")
            << "DELETE FROM users WHERE id = 3" << false << "User not found";
        // The account is still active, but its stored password has changed since the sign-in, and
        // that is enough to drop the session.
        QTest::newRow("password reset since")
            << "UPDATE users SET password = 'x' WHERE id = 3" << false << "";
        // The session was made for user 3. Changing the id to 1 does not turn it into the
        // administrator's, because the rest of the stored session no longer fits.
        QTest::newRow("forged user id") << "prefs:userId=1" << false << "";
        QTest::newRow("forged seal") << "prefs:sessionSeal=00" << false << "";
        QTest::newRow("no seal") << "prefs:sessionSeal=" << false << "";
    }
    void restoreAfterRestart()
    {
        QFETCH(QString, change);
        QFETCH(bool, locked);
        QFETCH(QString, error);
        TestEnvironment env;
        env.seed();
        env.signInAs("stockmanager");
        if (change.startsWith("prefs:")) {
            // Dropping the six characters of "prefs:" and splitting at the equals sign turns
            // "sessionSeal=00" into a key and a value. "sessionSeal=" has an empty value and
            // removes the key, and the user id is written as a number because it is read back as
            // one.
            const QStringList edit = change.mid(6).split('=');
            if (edit[0] == "userId")
                env.preferences().writeInt(edit[0], edit[1].toLongLong());
            else if (edit[1].isEmpty())
                env.preferences().remove(edit[0]);
            else
                env.preferences().writeString(edit[0], edit[1]);
        } else if (!change.isEmpty()) {
            env.exec(change);
        }
        // Used twice: as the row count that the restart must not change, and further down as the
        // highest id before the unlock attempts. The second use relies on ids that run from 1
        // without gaps.
        const qint64 logins = env.count("activity_logs");
        AuthService restarted(env.db(), env.preferences());
        int announcements = 0;
        int locks = 0;
        // Connected before checkAuthState, so that a signal sent during the restore is counted.
        connect(&restarted, &AuthService::changed, this, [&] { ++announcements; });
        connect(&restarted, &AuthService::lockChanged, this, [&] { ++locks; });
        QString failure;
        try {
            TestEnvironment::wait(restarted.checkAuthState());
        } catch (const DatabaseError& e) {
            failure = e.text();
        }
        QCOMPARE(failure, error);
        QVERIFY(!restarted.isAuthenticated());
        // A locked session found after a restart grants nothing until its password is given,
        // although view_reports belongs to this user's role.
        QVERIFY(!restarted.hasPermission(QStringLiteral("view_reports")));
        QCOMPARE(restarted.isLocked(), locked);
        QCOMPARE(announcements, 0);
        // The lock has its own signal. Finding a locked session sends it once, while changed stays
        // silent because nobody is signed in yet.
        QCOMPARE(locks, locked ? 1 : 0);
        QCOMPARE(env.count("activity_logs"), logins);
        QVERIFY(env.preferences().contains("userId")); // only logout removes the keys
        // The steps below open the lock, which exists in the active user's row alone.
        if (!locked)
            return;
        QCOMPARE(restarted.lockedUser()->username, QStringLiteral("stockmanager"));
        // This password is valid, but for another account: just the locked user's own opens the
        // lock.
        QVERIFY(!TestEnvironment::wait(restarted.unlock(TestEnvironment::initialPasswords().cashier)));
        QVERIFY(restarted.isLocked());
        QVERIFY(TestEnvironment::wait(restarted.unlock(TestEnvironment::initialPasswords().stockManager)));
        QVERIFY(!restarted.isLocked());
        QVERIFY(restarted.isAuthenticated());
        QCOMPARE(restarted.currentUser()->username, QStringLiteral("stockmanager"));
        // A sign-in like any other: the failure and the "Login".
        QCOMPARE(
            env.scalar("SELECT group_concat(action) FROM activity_logs WHERE id > ?", {logins}).toString(),
            QStringLiteral("Failed Sign-In,Login"));
    }

    // The idle lock keeps the session: the password opens it again without a new sign-in, and
    // someone else may sign in instead.
    void lockWhileSignedIn()
    {
        TestEnvironment env;
        env.seed();
        AuthService& auth = env.auth();
        auth.lock();
        QVERIFY(!auth.isLocked()); // nobody to lock
        env.signInAs("cashier");
        // Also the highest id so far, as ids run from 1 without gaps; the query below picks the
        // later rows by it.
        const qint64 rows = env.count("activity_logs");
        QList<bool> changes;
        connect(&auth, &AuthService::lockChanged, this, [&](bool locked) { changes << locked; });
        auth.lock();
        QVERIFY(auth.isLocked());
        // Unlike a session found after a restart, an idle lock leaves the user authenticated, so
        // code that must respect the lock has to ask isLocked as well.
        QVERIFY(auth.isAuthenticated());
        QCOMPARE(auth.lockedUser()->username, QStringLiteral("cashier"));
        // Even the administrator's password does not open the cashier's lock.
        QVERIFY(!TestEnvironment::wait(auth.unlock(adminPassword)));
        QVERIFY(auth.isLocked());
        QVERIFY(TestEnvironment::wait(auth.unlock(TestEnvironment::initialPasswords().cashier)));
        QVERIFY(!auth.isLocked());
        // The wrong password is logged; the unlock itself is no sign-in.
        QCOMPARE(env.scalar("SELECT group_concat(action || ': ' || details) FROM activity_logs WHERE id > ?",
                            {rows})
                     .toString(),
                 QStringLiteral("Failed Unlock: Failed unlock for user cashier (1 in a row)"));
        // The failed unlock sent no signal: one true for the lock and one false for the unlock are
        // all there is.
        QCOMPARE(changes, (QList<bool>{true, false}));

        auth.lock();
        // Signing out works from the locked state and lifts the lock with it, so that someone else
        // can sign in.
        TestEnvironment::wait(auth.logout());
        QVERIFY(!auth.isLocked());
        QVERIFY(!auth.isAuthenticated());
        // Without the seal a restart finds nothing to lock, as the "no seal" row above shows.
        QVERIFY(!env.preferences().contains("sessionSeal"));
    }

    void restartAfterSignOutStartsSignedOut()
    {
        TestEnvironment env;
        env.seed();
        env.signInAs("admin");
        TestEnvironment::wait(env.auth().logout());
        // The sign-out has emptied the stored session, so the new service has nothing to restore
        // and must not fail over it.
        AuthService restarted(env.db(), env.preferences());
        TestEnvironment::wait(restarted.checkAuthState());
        QVERIFY(!restarted.isAuthenticated());
    }

    // A sign-in that fails after the account was accepted leaves no half-signed-in session.
    void failureAfterAcceptanceSignsOut()
    {
        TestEnvironment env;
        env.seed();
        QStringList lines;
        // The sink writes to a local variable, so it must be taken out before the function ends.
        // That is done right after the login and before the checks, since a failed check returns
        // at once.
        Console::setSink([&](const QString& line) { lines << line; });
        // The account can still be read and its password accepted; the sign-in breaks when its
        // activity row is written.
        env.exec("DROP TABLE activity_logs");
        const bool ok = TestEnvironment::wait(env.auth().login("admin", adminPassword));
        Console::setSink({});
        QVERIFY(!ok);
        QVERIFY(!env.auth().isAuthenticated());
        QVERIFY(!env.auth().currentUser());
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].startsWith("Login error: "));
        // The error text goes to the console, so it must not carry the password that was typed.
        QVERIFY(!lines[0].contains(adminPassword));
    }

    void permissions_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("granted");
        // The keys that permissions asks about. "anything" is no real permission and shows that an
        // administrator is granted even an unknown key, while the other roles are not.
        const QStringList all{"sales",        "view_sales", "inventory", "view_inventory",
                              "view_reports", "buying",     "dispense",  "anything"};
        QTest::newRow("Admin") << "Admin" << all;
        QTest::newRow("Cashier") << "Cashier" << QStringList{"sales", "view_inventory", "view_reports"};
        QTest::newRow("Stock Manager")
            << "Stock Manager" << QStringList{"inventory", "view_sales", "view_reports", "buying"};
        QTest::newRow("Pharmacist") << "Pharmacist"
                                    << QStringList{"sales", "view_sales", "view_inventory", "view_reports",
                                                   "dispense"};
        // Role names are case-sensitive: this account signs in but is granted nothing.
        QTest::newRow("lower-case admin") << "admin" << QStringList{};
        QTest::newRow("signed out") << "" << QStringList{};
    }
    void permissions()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, granted);
        TestEnvironment env;
        env.seed();
        if (!role.isEmpty()) {
            // Done before the sign-in, so that the session starts with this role. The same seeded
            // account serves each role, which keeps its password the same.
            env.exec("UPDATE users SET role = ? WHERE username = 'admin'", {role});
            env.signInAs("admin");
        }
        for (const QString key : {"sales", "view_sales", "inventory", "view_inventory", "view_reports",
                                  "buying", "dispense", "anything"}) {
            // Compares in both directions: a key that is not in the row's list must be refused, so
            // an extra right fails the test just as a missing one does.
            QCOMPARE(env.auth().hasPermission(key), granted.contains(key));
            // The typed question gives the same answer as the keyed one.
            if (const std::optional<Permission> permission = AccessRights::permissionWithKey(key))
                QCOMPARE(env.auth().hasPermission(*permission), granted.contains(key));
        }
        QCOMPARE(env.auth().isAdmin(), role == QLatin1String("Admin"));
        // The screens only administrators may open, and the approval of voids and returns.
        for (const Permission adminOnly :
             {Permission::ManageUsers, Permission::ManageSettings, Permission::ApproveVoids})
            QCOMPARE(env.auth().hasPermission(adminOnly), role == QLatin1String("Admin"));
        // An empty role stands for nobody signed in, and the service must then report the same
        // role that roleNamed gives for the empty name.
        QCOMPARE(env.auth().role(), AccessRights::roleNamed(role));
    }
};

// No widget is used here, so a core application without a display is enough.
QTEST_GUILESS_MAIN(AuthServiceTest)
#include "auth_service_test.moc"
