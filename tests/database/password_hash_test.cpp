// Stored passwords: salted Argon2id texts, first-version SHA-256 texts still accepted and replaced
// at the next sign-in.
#include "database/password_hash.h"
#include "services/startup.h"
#include "support/test_environment.h"

#include <QTest>

// The first slots call PasswordHash directly; the later ones go through a seeded database and its
// sign-in. The hashing cost is a setting that outlives a slot, so a slot that changes it has to
// put it back.
class PasswordHashTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aHashIsSaltedSlowAndSelfDescribing()
    {
        PasswordHash::setCost({}); // the application's own cost
        const QString first = PasswordHash::make(QStringLiteral("tulip704"));
        const QString second = PasswordHash::make(QStringLiteral("tulip704"));
        // Both answers are taken while the application's cost is in force, since a text is judged
        // outdated against the current cost.
        const bool ownIsOutdated = PasswordHash::isOutdated(first);
        const bool cheaperIsOutdated =
            PasswordHash::isOutdated(QStringLiteral("$argon2id$v=19$m=1024,t=1,p=1$c2FsdHNhbHQ$aGFzaA"));
        // Restored before the first check, because a failed QVERIFY returns from the slot at once
        // and would leave the slower cost to the tests that follow.
        PasswordHash::setCost(TestEnvironment::lightHashCost);
        // The text carries its own settings: 65536 KiB of memory, 2 passes and 1 lane.
        QVERIFY2(first.startsWith(QLatin1String("$argon2id$v=19$m=65536,t=2,p=1$")), qPrintable(first));
        QVERIFY(first.size() < 100);
        QVERIFY(first != second); // each its own salt
        QVERIFY(PasswordHash::matches(first, QStringLiteral("tulip704")));
        QVERIFY(PasswordHash::matches(second, QStringLiteral("tulip704")));
        // A trailing space makes a different password; nothing is trimmed.
        QVERIFY(!PasswordHash::matches(first, QStringLiteral("tulip704 ")));
        QVERIFY(!PasswordHash::matches(first, QString()));
        QVERIFY(!ownIsOutdated);
        QVERIFY(cheaperIsOutdated);
    }

    // The first version's texts: SHA-256 of the UTF-8 bytes, 64 lower-case hexadecimal digits.
    void firstVersionHashesStillMatch_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("stored");
        QTest::newRow("abc") << "abc"
                             << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
        QTest::newRow("empty") << ""
                               << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        // A letter outside ASCII takes more than one byte in UTF-8, so hashing its Latin-1 form
        // would give another digest.
        QTest::newRow("utf-8") << "é"
                               << "4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c";
    }
    void firstVersionHashesStillMatch()
    {
        QFETCH(QString, password);
        QFETCH(QString, stored);
        QCOMPARE(PasswordHash::legacySha256(password), stored);
        QVERIFY(PasswordHash::matches(stored, password));
        QVERIFY(!PasswordHash::matches(stored, password + ' '));
        QVERIFY(!PasswordHash::matches(stored.toUpper(), password)); // not a text this system wrote
        // Matching and being outdated are separate answers: the old text still lets the user in,
        // and is then due for replacement.
        QVERIFY(PasswordHash::isOutdated(stored));
    }

    // An old file signs in with its old hash, which the sign-in replaces; a wrong password leaves it.
    void signInReplacesAFirstVersionHash()
    {
        TestEnvironment env;
        env.seed();
        const QString password = TestEnvironment::initialPasswords().cashier;
        const QString old = PasswordHash::legacySha256(password);
        // Puts an old text in place of the seeded hash, as a database from the first version would
        // hold it.
        env.exec("UPDATE users SET password = ? WHERE username = 'cashier'", {old});

        // The wrong password has to come first: a successful sign-in replaces the old text, and
        // there would be nothing left to compare.
        QVERIFY(!TestEnvironment::wait(env.db().authenticateUser("cashier", password + "x")));
        QCOMPARE(env.scalar("SELECT password FROM users WHERE username = 'cashier'").toString(), old);

        const auto user = TestEnvironment::wait(env.db().authenticateUser("cashier", password));
        QVERIFY(user.has_value());
        const QString renewed =
            env.scalar("SELECT password FROM users WHERE username = 'cashier'").toString();
        QVERIFY2(renewed.startsWith(QLatin1String("$argon2id$")), qPrintable(renewed));
        QCOMPARE(user->password, renewed); // the session is sealed with what is stored now
        QVERIFY(TestEnvironment::wait(env.db().authenticateUser("cashier", password)).has_value());
        // The second sign-in must not hash again. A fresh hash would have a new salt, so an
        // unchanged text proves that nothing was rewritten.
        QCOMPARE(env.scalar("SELECT password FROM users WHERE username = 'cashier'").toString(), renewed);
    }

    void seededAccountsHoldSaltedHashes()
    {
        TestEnvironment env;
        env.seed();
        // Read straight from the table, since the prefix shows the form in which the passwords
        // were stored.
        const QStringList stored = {
            env.scalar("SELECT password FROM users WHERE username = 'admin'").toString(),
            env.scalar("SELECT password FROM users WHERE username = 'cashier'").toString()};
        for (const QString& hash : stored)
            QVERIFY2(hash.startsWith(QLatin1String("$argon2id$")), qPrintable(hash));
        QVERIFY(PasswordHash::matches(stored[0], TestEnvironment::initialPasswords().admin));
    }
};

QTEST_GUILESS_MAIN(PasswordHashTest)
#include "password_hash_test.moc"
