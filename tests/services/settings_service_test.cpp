// The settings groups: defaults, stored types and round trips.
#include "platform/preference_store.h"
#include "services/auth_service.h"
#include "services/settings_service.h"
#include "support/test_environment.h"
#include "util/formatting.h"

#include <QSignalSpy>
#include <QTest>

// Exercises the settings service in its two forms: static operations that load or save one group
// through a given PreferenceStore, and an instance that keeps the three groups in memory and
// announces changes. The static calls give results that TestEnvironment::wait turns into plain
// values, so a test reads back only after its save has finished. Saves go through a store, and the
// checks then look at the same store, a second one over the same file, or the instance. Failure is
// covered with a store whose path cannot be written.
class SettingsServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultsOnAFreshInstallation()
    {
        TestEnvironment env;
        const QVariantMap system =
            TestEnvironment::wait(SettingsService::getSystemSettings(env.preferences()));
        // The whole map is compared, so a key added to or dropped from the group fails here, not
        // only a changed default.
        QCOMPARE(system, (QVariantMap{{"currency", "UGX"},
                                      {"dateFormat", "DD/MM/YYYY"},
                                      {"theme", "Light"},
                                      {"notifications", true},
                                      // A pharmacy's data is backed up unless someone turns it off.
                                      {"autoBackup", true},
                                      {"backupFrequency", qint64(7)}}));
        const QVariantMap company =
            TestEnvironment::wait(SettingsService::getCompanySettings(env.preferences()));
        // The seven entries match the seven texts that saveCompanySettings takes; only two of
        // their values are checked below.
        QCOMPARE(company.size(), 7);
        QCOMPARE(company["companyName"], QVariant("Quorvel Pharmacy"));
        QCOMPARE(company["slogan"], QVariant("Your Health, Our Priority"));
        const QVariantMap receipt =
            TestEnvironment::wait(SettingsService::getReceiptSettings(env.preferences()));
        QCOMPARE(receipt, (QVariantMap{{"printLogo", true},
                                       {"printSlogan", true},
                                       {"printTin", false},
                                       {"receiptFooter", "Thank you for your purchase!"}}));
    }

    void savedValuesRoundTripWithTheirTypes()
    {
        TestEnvironment env;
        auto& store = env.preferences();
        // Arguments go by position: the fifth, "T", is read back below as tin, and the empty last
        // one as slogan.
        TestEnvironment::wait(
            SettingsService::saveCompanySettings(store, "Shop", "Addr", "+256", "a@b.ug", "T", "R", ""));
        // The two flags are notifications, then auto backup. Both are false here, the opposite of
        // the defaults, so a value that was not stored would come back as true.
        TestEnvironment::wait(
            SettingsService::saveSystemSettings(store, "KES", "MM/DD/YYYY", "Light", false, false, 30));
        TestEnvironment::wait(SettingsService::saveReceiptSettings(store, false, true, true, ""));

        // A new store over the same file: what a restart reads.
        PreferenceStore reopened(env.preferencesFile());
        const QVariantMap company = TestEnvironment::wait(SettingsService::getCompanySettings(reopened));
        QCOMPARE(company["slogan"], QVariant(QString())); // empty stays empty, not the default
        QCOMPARE(company["tin"], QVariant("T"));
        const QVariantMap system = TestEnvironment::wait(SettingsService::getSystemSettings(reopened));
        QCOMPARE(system["currency"], QVariant("KES"));
        QCOMPARE(system["notifications"].toBool(), false);
        QCOMPARE(system["backupFrequency"].toLongLong(), 30); // written even with auto backup off
        const QVariantMap receipt = TestEnvironment::wait(SettingsService::getReceiptSettings(reopened));
        QCOMPARE(receipt["printTin"].toBool(), true);
        QCOMPARE(receipt["receiptFooter"], QVariant(QString()));
    }

    void signingOutKeepsTheSettings()
    {
        TestEnvironment env;
        env.seed();
        // USD is saved before anyone signs in: the operation needs only the store, not a session.
        TestEnvironment::wait(SettingsService::saveSystemSettings(env.preferences(), "USD", "YYYY-MM-DD",
                                                                  "Light", true, true, 1));
        env.signInAs("admin");
        TestEnvironment::wait(env.auth().logout());
        env.signInAs("admin");
        const QVariantMap system =
            TestEnvironment::wait(SettingsService::getSystemSettings(env.preferences()));
        // USD differs from the default UGX, so a sign-out that cleared the store would show up
        // here.
        QCOMPARE(system["currency"], QVariant("USD"));
        QCOMPARE(system["autoBackup"].toBool(), true);
    }

    // The application's instance reads the groups once and follows every save through the service:
    // its own and those of the group operations, each announced once.
    void instanceKeepsTheGroupsCurrent()
    {
        TestEnvironment env;
        SettingsService& settings = env.context().settings();
        QCOMPARE(settings.company(), SettingsService::defaultCompany());
        QCOMPARE(settings.system().backupFrequency, 7);
        QCOMPARE(settings.system().backupLocation, QString());
        QVERIFY(settings.receipt().printLogo);
        // The spy is attached after the first reads, so it counts only the announcements of the
        // saves that follow.
        QSignalSpy changed(&settings, &SettingsService::changed);

        // Only the store is passed, not the instance, yet the instance must have the new values
        // and have sent its signal by the time the wait returns.
        TestEnvironment::wait(SettingsService::saveSystemSettings(env.preferences(), "KES", "YYYY-MM-DD",
                                                                  "Dark", false, true, 3));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(settings.system().currency, QStringLiteral("KES"));
        QVERIFY(settings.system().autoBackup);
        // shownDate is given no settings, so the saved format has to reach it through shared
        // state. With the default DD/MM/YYYY the same day would read 10/06/2024.
        QCOMPARE(Fmt::shownDate(QDate(2024, 6, 10)), QStringLiteral("2024-06-10")); // the screens follow

        // save takes all three groups at once, so each is copied from the current values and one
        // field is edited. Fields left alone, such as the currency KES, are written back
        // unchanged.
        CompanySettings company = settings.company();
        company.slogan.clear();
        SystemSettings system = settings.system();
        system.backupLocation = QStringLiteral("/media/usb/backups");
        ReceiptSettings receipt = settings.receipt();
        receipt.receiptFooter = QStringLiteral("Get well soon");
        settings.save(company, system, receipt);
        // One signal from the group operation and one from this save make 2: saving three groups
        // together is announced once, not three times.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(settings.company().slogan, QString());
        // Comparing the whole struct shows that the earlier KES, Dark and 3 survived along with
        // the new backup location.
        QCOMPARE(settings.system(), system);
        QCOMPARE(settings.receipt().receiptFooter, QStringLiteral("Get well soon"));
        QCOMPARE(TestEnvironment::wait(SettingsService::getBackupLocation(env.preferences())),
                 QStringLiteral("/media/usb/backups"));
        // The group maps keep their keys: the location is kept beside the system group.
        QCOMPARE(TestEnvironment::wait(SettingsService::getSystemSettings(env.preferences())).size(), 6);
    }

    void unwritableStoreFailsTheSave()
    {
        TestEnvironment env;
        // Linux lets nobody create files directly under /proc, not even root, so the write fails
        // whichever user runs the test.
        PreferenceStore readOnly("/proc/quorvel-cannot-write.ini");
        // The same unwritable store surfaces as a DatabaseError from the static operation, but as
        // a PreferenceError from the instance's save further down. Callers have to catch the type
        // that belongs to the form they use.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, TestEnvironment::wait(SettingsService::saveCompanySettings(
                                                    readOnly, "a", "b", "c", "d", "e", "f", "g")));
        // This instance is built straight on the unwritable store instead of coming from the
        // environment's context. Construction must succeed, since only writing is expected to
        // fail.
        SettingsService settings(readOnly);
        QSignalSpy changed(&settings, &SettingsService::changed);
        QVERIFY_THROWS_EXCEPTION(PreferenceError, settings.save(SettingsService::defaultCompany(),
                                                                SettingsService::defaultSystem(),
                                                                SettingsService::defaultReceipt()));
        QCOMPARE(changed.size(), 1); // what was written before the failure is announced all the same
    }
};

QTEST_GUILESS_MAIN(SettingsServiceTest)
#include "settings_service_test.moc"
