// The settings screen driven as an administrator would: loading, saving, the receipt preview,
// the logo, and the backup and restore of the database from its third tab.
#include "config/app_theme.h"
#include "documents/receipt_paper.h"
#include "platform/preference_store.h"
#include "services/auth_service.h"
#include "services/auto_backup.h"
#include "services/backup_actions.h"
#include "services/backup_service.h"
#include "services/company_logo.h"
#include "services/settings_service.h"
#include "support/test_environment.h"
#include "support/worker_gate.h"
#include "util/clock.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "views/settings/backup_restore_tab.h"
#include "views/settings/receipt_preview.h"
#include "views/settings/settings_screen.h"
#include "widgets/message_bar.h"
#include "widgets/toggle_switch.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <sqlite3.h>

namespace {

// Opening with WriteOnly replaces what the file held, and the bytes reach the disk when the QFile
// goes out of scope. A failed QVERIFY leaves just this helper, not the calling test: the failure
// is recorded, but the test runs on without its file.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

// Each test runs against a fresh environment built by init() and torn down by cleanup(). A typical
// test signs in, calls open() to get a loaded screen, drives its widgets by object name through
// child(), and then compares three places: the message bar, the preferences file read by pref(),
// and the database read through env(). Answers for the file dialogs are queued before the click
// that needs them. Message text and the fixed clock are static and outlive an environment, so they
// are reset around each test.
class SettingsScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Declared after m_env so that it is also destroyed before it: the screens it holds work on
    // the environment's services.
    std::unique_ptr<Navigator> m_nav;

    // Valid only between init() and cleanup(); outside them m_env is null.
    TestEnvironment& env() { return *m_env; }

    // Opens "/settings" in a navigator, as the sidebar does, and waits for the saved groups.
    SettingsScreen* open()
    {
        // The navigator is made once per test. A second open() goes through the same one, so it
        // tests leaving the screen and coming back rather than a restart.
        if (!m_nav) {
            m_nav = std::make_unique<Navigator>(Routes::createScreen);
            m_nav->resize(1280, 800);
            m_nav->show();
        }
        m_nav->replace(Routes::settings);
        // The cast gives null if the navigator shows another kind of screen; the tests use the
        // result unchecked, so such a failure ends in a crash rather than a message.
        auto* screen = qobject_cast<SettingsScreen*>(m_nav->currentScreen());
        // A denied screen is returned at once, without waiting for it to load. For the others the
        // result of the wait is dropped: after the default five seconds the screen is returned
        // even if it has not loaded, and the test's own checks then fail.
        if (screen && !screen->isAccessDenied())
            static_cast<void>(QTest::qWaitFor([screen] { return screen->isLoaded(); }));
        return screen;
    }

    // Searches the whole tree below the widget, so it serves dialogs as well as screens. Both the
    // name and the type must match: a widget of the right name but another class also gives null.
    // The warning names the culprit before the caller dereferences that null.
    template <class T> static T* child(QWidget* screen, const char* name)
    {
        T* found = screen->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qWarning("no %s", name);
        return found;
    }

    // Reads the preferences file through a QSettings of its own, not through the application's
    // store. A key that was not written gives an invalid QVariant, which is how the tests tell
    // "not saved" from "saved as empty".
    QVariant pref(const QString& key)
    {
        return QSettings(env().preferencesFile(), QSettings::IniFormat).value(key);
    }

    // Returns at once if any text is still there from an earlier action. A test that waits a
    // second time must call MessageBar::clearLast() before the second action, or it reads the old
    // message. With nothing to read it gives up after five seconds and returns false.
    bool waitForMessage()
    {
        return QTest::qWaitFor([] { return !MessageBar::lastText().isEmpty(); });
    }

    // "Restore from Backup": the file first, chosen in the backup folder; then the question,
    // which names that file.
    void restoreFrom(SettingsScreen* screen, const QString& file, bool yes)
    {
        // The restore button is on the third tab, and the dialog is checked for visibility below.
        screen->tabs()->setCurrentIndex(2);
        // The answer is queued before the click, because the button asks for the file as soon as
        // it is pressed.
        env().dialogs().setNextFileName(file);
        // Counted relative to the calls so far, since a test may already have opened a file
        // dialog: after one cancelled pick this is 1, and the new call makes it 2.
        const qsizetype before = env().dialogs().calls.size();
        child<QPushButton>(screen, "restoreBackupButton")->click();
        QTRY_COMPARE(env().dialogs().calls.size(), before + 1);
        const FakeFileDialogs::Call& call = env().dialogs().calls.last();
        QCOMPARE(call.kind, QStringLiteral("open"));
        QCOMPARE(call.title, QStringLiteral("Select Backup File"));
        QCOMPARE(call.folder, BackupService::standardBackupFolder(env().context().folders()));
        // The dialog is owned by the tab, so it is not deleted here. The checks in this helper
        // return from the helper alone; if one fails, the calling test continues and will usually
        // fail again at its own wait.
        QDialog* dialog = screen->backupTab()->confirmationDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Restore Database"));
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("restoreConfirmWarning")));
        auto* question = dialog->findChild<QLabel*>(QStringLiteral("restoreConfirmQuestion"));
        QVERIFY2(question && question->text().contains(QFileInfo(file).fileName()),
                 qPrintable(question->text()));
        // The button's object name depends on the answer, so one helper covers both the confirmed
        // and the cancelled restore.
        QTest::mouseClick(child<QPushButton>(dialog, yes ? "restoreConfirmButton" : "restoreCancelButton"),
                          Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::lightTheme(); } // the style sheet as in the application

    // Runs before every test, and before every row of a data-driven one, so no test sees the
    // accounts, files or settings of another. The message bar keeps its last text in static state,
    // which a new environment does not reset.
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        MessageBar::clearLast();
    }

    void cleanup()
    {
        // The order matters. The navigator goes first, while the services its screens use still
        // exist.
        m_nav.reset();
        // Objects released with deleteLater() wait for an event loop, and none runs here. Sending
        // their delete events now destroys them before the environment goes; left pending, their
        // destructors would run in a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_env.reset();
        // createBackup() fixes the time. The clock is static, so without this the next tests would
        // run at that moment too.
        Clock::setFixed(std::nullopt);
    }

    // One row for each seeded role that is not an administrator; Qt runs the test below once per
    // row.
    void onlyAdministratorsGetTheSettings_data()
    {
        QTest::addColumn<QString>("username");
        QTest::newRow("cashier") << "cashier";
        QTest::newRow("stock manager") << "stockmanager";
    }
    void onlyAdministratorsGetTheSettings()
    {
        QFETCH(QString, username);
        env().signInAs(username);
        SettingsScreen* screen = open();
        QVERIFY(screen->isAccessDenied());
        QVERIFY(!screen->tabs()); // nothing of the settings was even built
        // Collects the texts a user can really see, skipping hidden and empty labels, so the
        // comparison also fails if some further label shows up on the denied page. isVisible()
        // holds only because open() has shown the navigator's window.
        const QStringList texts = [screen] {
            QStringList out;
            for (QLabel* label : screen->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty())
                    out << label->text();
            return out;
        }();
        QCOMPARE(texts,
                 (QStringList{"Admin Access Only", "Settings management is restricted to administrators"}));
    }

    // The values expected here come from the defaults, not from stored preferences: the save test
    // shows that after seeding the store has no company name and no automatic backup setting.
    void freshInstallationShowsTheDefaults()
    {
        env().signInAs("admin");
        SettingsScreen* screen = open();
        QVERIFY(screen->isLoaded());
        QVERIFY(child<QPushButton>(screen, "saveSettingsButton")->isEnabled());

        // The order of the tabs is a contract for this class: the other tests select the backup
        // tab by index 2 and the receipt tab by index 3.
        QCOMPARE(screen->tabs()->count(), 5);
        QCOMPARE(screen->tabs()->tabText(0), QStringLiteral("Company"));
        QCOMPARE(screen->tabs()->tabText(1), QStringLiteral("System"));
        QCOMPARE(screen->tabs()->tabText(2), QStringLiteral("Backup && Restore")); // shown "Backup & Restore"
        QCOMPARE(screen->tabs()->tabText(3), QStringLiteral("Receipt"));
        QCOMPARE(screen->tabs()->tabText(4), QStringLiteral("Tax"));
        QCOMPARE(screen->tabs()->currentIndex(), 0);
        QVERIFY(!child<ToggleSwitch>(screen, "vatRegisteredSwitch")->isChecked());

        QCOMPARE(child<QLineEdit>(screen, "companyNameField")->text(), QStringLiteral("Quorvel Pharmacy"));
        QCOMPARE(child<QLineEdit>(screen, "registrationField")->text(), QStringLiteral("BN123456789"));
        QCOMPARE(child<QPlainTextEdit>(screen, "addressField")->toPlainText(),
                 QStringLiteral("P.O. Box 123, Kampala, Uganda"));
        QCOMPARE(child<QLineEdit>(screen, "phoneField")->text(), QStringLiteral("+256 700 123 456"));
        QCOMPARE(child<QLineEdit>(screen, "emailField")->text(),
                 QStringLiteral("info@quorvelpharmacy.co.ug"));
        QCOMPARE(child<QLineEdit>(screen, "tinField")->text(), QStringLiteral("UG1234567890"));
        QCOMPARE(child<QLineEdit>(screen, "sloganField")->text(),
                 QStringLiteral("Your Health, Our Priority"));
        QCOMPARE(child<QLineEdit>(screen, "companyNameField")->accessibleName(),
                 QStringLiteral("Company Name"));

        QCOMPARE(child<QComboBox>(screen, "currencyChoice")->currentText(),
                 QStringLiteral("UGX - Uganda Shilling"));
        QCOMPARE(child<QComboBox>(screen, "dateFormatChoice")->currentText(), QStringLiteral("DD/MM/YYYY"));
        QCOMPARE(child<QComboBox>(screen, "themeChoice")->currentText(), QStringLiteral("Light"));
        QVERIFY(child<ToggleSwitch>(screen, "notificationsSwitch")->isChecked());
        QCOMPARE(child<QComboBox>(screen, "idleLockChoice")->currentText(), QStringLiteral("15 minutes"));
        QCOMPARE(child<QComboBox>(screen, "idleLockChoice")->accessibleName(),
                 QStringLiteral("Lock Screen After Inactivity"));

        // A tab widget hides the pages that are not current, so isVisible() on the backup controls
        // needs this tab in front. Checks of text and isChecked() work on any tab, which is why
        // the receipt switches below are read without changing it.
        screen->tabs()->setCurrentIndex(2);
        // Backups are made unless someone turns them off.
        QVERIFY(child<ToggleSwitch>(screen, "autoBackupSwitch")->isChecked());
        QVERIFY(child<QWidget>(screen, "autoBackupControls")->isVisible());
        QCOMPARE(child<QComboBox>(screen, "backupFrequencyChoice")->currentText(), QStringLiteral("Weekly"));
        QCOMPARE(child<QLineEdit>(screen, "backupLocationField")->text(), QString());
        QCOMPARE(child<QLabel>(screen, "lastBackupLabel")->text(), QStringLiteral("Last backup: never"));

        QVERIFY(child<ToggleSwitch>(screen, "printLogoSwitch")->isChecked());
        QVERIFY(child<ToggleSwitch>(screen, "printSloganSwitch")->isChecked());
        QVERIFY(!child<ToggleSwitch>(screen, "printTinSwitch")->isChecked());
        QCOMPARE(child<ToggleSwitch>(screen, "printTinSwitch")->accessibleName(),
                 QStringLiteral("Print TIN Number"));
        QCOMPARE(child<QPlainTextEdit>(screen, "receiptFooterField")->toPlainText(),
                 QStringLiteral("Thank you for your purchase!"));
        // Just the first five lines of the preview are compared. The phone is the last of them, so
        // this check says nothing about the TIN line that would follow it.
        QCOMPARE(screen->receiptPreview()->shownTexts().mid(0, 5),
                 (QStringList{"[logo]", "Quorvel Pharmacy", "Your Health, Our Priority",
                              "P.O. Box 123, Kampala, Uganda", "Tel: +256 700 123 456"}));
        QCOMPARE(env().count("activity_logs"), 1); // the sign-in; loading writes nothing
    }

    // Every change stays on the screen until "Save All Settings", which writes all groups and one
    // activity row; opening the screen again shows what was saved.
    void saveWritesEveryGroupAndOneActivityRow()
    {
        env().signInAs("admin");
        // Counted after the sign-in, which writes a row of its own: the count here is 1, and the
        // save must make it 2.
        const qint64 rowsBefore = env().count("activity_logs");
        SettingsScreen* screen = open();

        child<QLineEdit>(screen, "companyNameField")->setText(QStringLiteral("Kampala Road Pharmacy"));
        // An emptied field is a value to be saved, not a request for the default; the checks of
        // company_slogan below depend on this.
        child<QLineEdit>(screen, "sloganField")->clear();
        // The currency is shown as fixed, with its reason.
        auto* currency = child<QComboBox>(screen, "currencyChoice");
        QVERIFY(!currency->isEnabled());
        QCOMPARE(currency->currentText(), QStringLiteral("UGX - Uganda Shilling"));
        QVERIFY(child<QLabel>(screen, "currencyChoiceNote")->text().contains("not converted"));
        auto* theme = child<QComboBox>(screen, "themeChoice");
        // findText() gives -1 for a missing entry, which would deselect the box; the comparison
        // with the stored theme below would then fail.
        theme->setCurrentIndex(theme->findText(QStringLiteral("Dark")));
        child<ToggleSwitch>(screen, "notificationsSwitch")->click();
        auto* idleLock = child<QComboBox>(screen, "idleLockChoice");
        // "Never" has no length of time, so it is stored as 0 minutes.
        idleLock->setCurrentIndex(idleLock->findText(QStringLiteral("Never")));
        child<ToggleSwitch>(screen, "printTinSwitch")->click();
        // Print TIN with a TIN: its line follows the phone.
        const QStringList withTin = screen->receiptPreview()->shownTexts();
        // If the phone line were missing, indexOf() would give -1 and the index would become 0, so
        // the comparison would hit the first line of the preview and fail instead of reading out
        // of range.
        QCOMPARE(withTin.at(withTin.indexOf("Tel: +256 700 123 456") + 1),
                 QStringLiteral("TIN: UG1234567890"));
        // The preview follows the fields at once, before any save. Without a footer, the
        // separating rule is left as its last line.
        child<QPlainTextEdit>(screen, "receiptFooterField")->clear();
        QCOMPARE(screen->receiptPreview()->shownTexts().last(), QStringLiteral("---")); // ends with the rule

        screen->tabs()->setCurrentIndex(2);
        QVERIFY(child<QWidget>(screen, "autoBackupControls")->isVisible());
        auto* frequency = child<QComboBox>(screen, "backupFrequencyChoice");
        // Changed to another value and back, so that the box has been used but ends at "Weekly";
        // the stored 7 checked below stands for that choice.
        frequency->setCurrentIndex(frequency->findText(QStringLiteral("Daily")));
        frequency->setCurrentIndex(frequency->findText(QStringLiteral("Weekly")));
        // The test does not create this folder itself; the automatic backup after the save has to
        // bring it into being.
        const QString folder = env().root() + "/Pharmacy backups";
        env().dialogs().setNextFileName(folder);
        child<QToolButton>(screen, "backupLocationButton")->click();
        // The field shows the path with the platform's separators, while the preference keeps the
        // form with forward slashes. On Windows the two strings differ, so they are compared
        // separately.
        QCOMPARE(child<QLineEdit>(screen, "backupLocationField")->text(), QDir::toNativeSeparators(folder));

        QVERIFY(!pref("company_name").isValid()); // nothing reaches the store before the save
        QVERIFY(!pref("auto_backup").isValid());

        QTest::mouseClick(child<QPushButton>(screen, "saveSettingsButton"), Qt::LeftButton);
        QVERIFY(waitForMessage());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Settings saved successfully"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Success);

        QCOMPARE(pref("company_name").toString(), QStringLiteral("Kampala Road Pharmacy"));
        QCOMPARE(pref("company_slogan").toString(), QString());
        // The comparison above would pass for a missing key as well, since an invalid value also
        // converts to an empty string. This check proves that the empty slogan was written; with
        // the key missing, the default slogan would return at the next opening.
        QVERIFY(pref("company_slogan").isValid());
        QCOMPARE(pref("currency").toString(), QStringLiteral("UGX"));
        QCOMPARE(pref("theme").toString(), QStringLiteral("Dark"));
        QCOMPARE(pref("notifications").toBool(), false);
        // A missing key would also read as 0. The value held by the settings service, and "Never"
        // on the reopened screen, rule that out.
        QCOMPARE(pref("idle_lock_minutes").toLongLong(), 0);
        QCOMPARE(env().context().settings().system().idleLockMinutes, 0); // the idle lock follows
        QCOMPARE(pref("auto_backup").toBool(), true);
        QCOMPARE(pref("backup_frequency").toLongLong(), 7);
        QCOMPARE(pref("backup_location").toString(), folder);
        QCOMPARE(pref("print_tin").toBool(), true);
        QCOMPARE(pref("receipt_footer").toString(), QString());
        // As with the slogan, an emptied footer must be stored as empty rather than left out.
        QVERIFY(pref("receipt_footer").isValid());

        // One row for the save (the automatic backup the save starts writes its own, below).
        QCOMPARE(env()
                     .scalar("SELECT COUNT(*) FROM activity_logs WHERE action <> 'Automatic Backup'")
                     .toLongLong(),
                 rowsBefore + 1);
        // Joins the columns into one string to compare the row in one go. In SQL a null in any
        // part makes the whole string null, so a row without a user fails too.
        QCOMPARE(
            env()
                .scalar(
                    "SELECT action || '|' || module || '|' || details || '|' || user_id FROM activity_logs "
                    "WHERE action <> 'Automatic Backup' ORDER BY id DESC LIMIT 1")
                .toString(),
            QStringLiteral("Update Settings|Settings|Updated system settings|%1")
                .arg(env().auth().currentUser()->id));

        // Turned on and never backed up: the first automatic backup follows the save, into the folder.
        QTRY_VERIFY(!QDir(folder).entryList({"pharmacy_autobackup_*.db"}).isEmpty());
        // The automatic backup runs on after the success message has appeared. The file, this
        // label and the log row may arrive at different moments, so each is polled on its own.
        QTRY_VERIFY(child<QLabel>(screen, "lastBackupLabel")->text().startsWith("Last backup: today"));
        QTRY_VERIFY(env()
                        .scalar("SELECT user_id FROM activity_logs WHERE action = 'Automatic Backup'")
                        .toLongLong() == env().auth().currentUser()->id);

        // Pointers taken earlier, such as theme and frequency, belong to the screen being replaced
        // and must not be used from here on; each widget is looked up again.
        screen = open(); // a new screen, as after leaving and coming back
        QCOMPARE(child<QLineEdit>(screen, "companyNameField")->text(),
                 QStringLiteral("Kampala Road Pharmacy"));
        QCOMPARE(child<QComboBox>(screen, "currencyChoice")->currentText(),
                 QStringLiteral("UGX - Uganda Shilling"));
        QCOMPARE(child<QComboBox>(screen, "themeChoice")->currentText(), QStringLiteral("Dark"));
        QCOMPARE(child<QComboBox>(screen, "idleLockChoice")->currentText(), QStringLiteral("Never"));
        QVERIFY(child<ToggleSwitch>(screen, "autoBackupSwitch")->isChecked());
        QCOMPARE(child<QLineEdit>(screen, "backupLocationField")->text(), QDir::toNativeSeparators(folder));
        QCOMPARE(child<QPlainTextEdit>(screen, "receiptFooterField")->toPlainText(), QString());
        QVERIFY(
            !screen->receiptPreview()->shownTexts().contains(QStringLiteral("Your Health, Our Priority")));
    }

    // The counter's paper and printer are chosen once; a printer that has since gone stays named.
    void receiptPrintingIsSavedAndShownAgain()
    {
        env().signInAs("admin");
        SettingsScreen* screen = open();
        screen->tabs()->setCurrentIndex(3);
        auto* paper = child<QComboBox>(screen, "receiptPaperBox");
        QCOMPARE(paper->currentText(), QStringLiteral("A4"));
        QVERIFY(!child<ToggleSwitch>(screen, "printWithoutPreviewSwitch")->isChecked());
        auto* printer = child<QComboBox>(screen, "receiptPrinterBox");
        // The first entry stands for whatever the system's default is and names it; "Office A4" is
        // that printer in the test environment.
        QCOMPARE(printer->itemText(0), QStringLiteral("System default printer (Office A4)"));
        paper->setCurrentIndex(paper->findText(QStringLiteral("58 mm roll")));
        printer->setCurrentIndex(printer->findText(QStringLiteral("Counter Receipts")));
        child<ToggleSwitch>(screen, "printWithoutPreviewSwitch")->click();
        QTest::mouseClick(child<QPushButton>(screen, "saveSettingsButton"), Qt::LeftButton);
        QVERIFY(waitForMessage());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Settings saved successfully"));
        // The store holds the paper's key, not the text shown in the box, so the expected value is
        // taken from ReceiptPapers.
        QCOMPARE(pref("receipt_paper").toString(), ReceiptPapers::key(ReceiptPaper::Roll58));
        QCOMPARE(pref("receipt_printer").toString(), QStringLiteral("Counter Receipts"));
        QCOMPARE(pref("print_without_preview").toBool(), true);

        // Takes "Counter Receipts" off the list of printers before the screen is opened again. The
        // saved name must stay selected with its note, not fall back silently to the default
        // printer.
        env().printer().printers = {QStringLiteral("Office A4")};
        screen = open();
        QCOMPARE(child<QComboBox>(screen, "receiptPaperBox")->currentText(), QStringLiteral("58 mm roll"));
        QCOMPARE(child<QComboBox>(screen, "receiptPrinterBox")->currentText(),
                 QStringLiteral("Counter Receipts (not found)"));
        QVERIFY(child<ToggleSwitch>(screen, "printWithoutPreviewSwitch")->isChecked());
    }

    // A printer that has neither custom sizes nor a roll of the paper's width is said to lack it
    // as soon as it (or the paper) is chosen.
    void aPrinterWithoutThePaperIsToldWhenChosen()
    {
        PrinterPapers rolls80;
        // ExactMatch keeps the size at 80 by 297 mm unless it is precisely a standard one; the
        // default policy would also accept a standard size that is merely close.
        rolls80.listed = {
            QPageSize(QSizeF(80, 297), QPageSize::Millimeter, QString(), QPageSize::ExactMatch)};
        // Registered before the screen is opened, so the printer has its papers from the start.
        env().printer().papers.insert(QStringLiteral("Counter Receipts"), rolls80);
        env().signInAs("admin");
        SettingsScreen* screen = open();
        screen->tabs()->setCurrentIndex(3);
        auto* paper = child<QComboBox>(screen, "receiptPaperBox");
        auto* printer = child<QComboBox>(screen, "receiptPrinterBox");
        // The label is checked with isHidden(), which asks about the label's own state and does
        // not depend on its parents being shown.
        auto* warning = child<QLabel>(screen, "receiptPaperWarning");
        paper->setCurrentIndex(paper->findText(QStringLiteral("58 mm roll")));
        QVERIFY(warning->isHidden()); // the default printer takes any size
        // The paper was chosen first and the printer second; the two changes further down alter
        // the paper with the printer fixed. Both orders must update the warning.
        printer->setCurrentIndex(printer->findText(QStringLiteral("Counter Receipts")));
        QVERIFY(!warning->isHidden());
        QCOMPARE(warning->text(), QStringLiteral("This printer has no 58 mm paper"));
        // The printer lists a width of 80 mm: the 80 mm roll fits and clears the warning, while
        // the 58 mm roll before it and A4 (210 mm) after it do not.
        paper->setCurrentIndex(paper->findText(QStringLiteral("80 mm roll")));
        QVERIFY(warning->isHidden());
        paper->setCurrentIndex(paper->findText(QStringLiteral("A4")));
        QCOMPARE(warning->text(), QStringLiteral("This printer has no A4 paper"));
    }

    void leavingWithoutSavingDropsTheChanges()
    {
        env().signInAs("admin");
        SettingsScreen* screen = open();
        child<QLineEdit>(screen, "companyNameField")->setText(QStringLiteral("Not saved"));
        // The TIN is emptied before its switch is turned on, so the preview is checked with the
        // switch on and nothing to print.
        child<QLineEdit>(screen, "tinField")->clear();
        child<ToggleSwitch>(screen, "printTinSwitch")->click();
        QVERIFY(!screen->receiptPreview()->shownTexts().join('\n').contains("TIN: ")); // empty TIN: no line
        // Goes to another screen first, so that open() has to build the settings screen anew from
        // the store instead of finding the edited one.
        m_nav->replace(Routes::users);
        screen = open();
        QCOMPARE(child<QLineEdit>(screen, "companyNameField")->text(), QStringLiteral("Quorvel Pharmacy"));
        QVERIFY(!child<ToggleSwitch>(screen, "printTinSwitch")->isChecked());
        QCOMPARE(env().count("activity_logs"), 1); // the sign-in only
    }

    // A store that cannot be written: the message names the failure, no activity row is written,
    // and the screen keeps its values so that the button can be pressed again.
    void failedSaveKeepsTheScreen()
    {
        env().signInAs("admin");
        SettingsScreen* screen = open();
        child<QLineEdit>(screen, "companyNameField")->setText(QStringLiteral("Kept on screen"));
        // QFile::remove() fails on a missing file, so this also checks that the preferences file
        // exists by now. It has to go first: mkpath() cannot make a folder where a file has that
        // name.
        QVERIFY(QFile::remove(env().preferencesFile()));
        QVERIFY(QDir().mkpath(env().preferencesFile())); // a folder where the file should be
        // Counted directly before the click, so that any difference can only come from the failed
        // save.
        const qint64 rows = env().count("activity_logs");
        QTest::mouseClick(child<QPushButton>(screen, "saveSettingsButton"), Qt::LeftButton);
        QVERIFY(waitForMessage());
        QVERIFY2(MessageBar::lastText().startsWith("Error saving settings: "),
                 qPrintable(MessageBar::lastText()));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        QCOMPARE(env().count("activity_logs"), rows);
        // Read from the screen's own state, since the store has nothing to compare with.
        QCOMPARE(screen->state().company.companyName, QStringLiteral("Kept on screen"));
        QVERIFY(child<QPushButton>(screen, "saveSettingsButton")->isEnabled());
    }

    // Four picks in a row: a cancelled one, a file that is no image, a real image, and the bad
    // file again. The order matters, because the first two show that nothing is stored while there
    // is no logo, and the last that a failure does not remove an existing one.
    void uploadLogo()
    {
        env().signInAs("admin");
        SettingsScreen* screen = open();
        auto* upload = child<QPushButton>(screen, "uploadLogoButton");

        env().dialogs().setNextCancel();
        upload->click();
        // A cancelled pick gives no message, so waitForMessage() would just run into its timeout.
        // Pending work is allowed to finish before the test claims that nothing happened.
        settle(env());
        QCOMPARE(MessageBar::lastText(), QString());
        QVERIFY(!QFile::exists(CompanyLogo::path(env().context().folders())));
        QCOMPARE(env().dialogs().calls.last().kind, QStringLiteral("open"));

        // The name ends in .png but the content is plain text, so the refusal has to come from
        // reading the file, not from its extension.
        const QString notAnImage = env().root() + "/logo.png";
        writeFile(notAnImage, "not a picture");
        env().dialogs().setNextFileName(notAnImage);
        upload->click();
        QVERIFY(waitForMessage());
        QCOMPARE(MessageBar::lastText(),
                 QStringLiteral("Error uploading logo: The file is not an image that can be read"));
        QVERIFY(!screen->receiptPreview()->showsLogoPicture());

        // Twice as wide as high and larger than the kept size, so that both the scaling and the
        // proportions can be checked.
        QImage picture(1200, 600, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QString chosen = env().root() + "/big logo.jpg";
        QVERIFY(picture.save(chosen));
        env().dialogs().setNextFileName(chosen);
        // The error from the previous pick is still the last text; without this the wait below
        // would return at once with it.
        MessageBar::clearLast();
        upload->click();
        QVERIFY(waitForMessage());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Logo uploaded successfully"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Success);
        QVERIFY(QFile::remove(chosen)); // the kept copy does not need the chosen file
        const QImage kept = CompanyLogo::load(env().context().folders());
        // The longer side is reduced to maxSide and the other follows in proportion: 1200 by 600
        // is 2 to 1, so the height is half of maxSide.
        QCOMPARE(kept.size(), QSize(CompanyLogo::maxSide, CompanyLogo::maxSide / 2));
        QVERIFY(screen->receiptPreview()->showsLogoPicture());

        // A later pick that is no picture keeps the logo there is.
        env().dialogs().setNextFileName(notAnImage);
        MessageBar::clearLast();
        upload->click();
        QVERIFY(waitForMessage());
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        QCOMPARE(CompanyLogo::load(env().context().folders()).size(), kept.size());

        // The save button is not pressed in this test: the upload itself stores the logo, so a new
        // screen already shows it.
        screen = open();
        QVERIFY(screen->receiptPreview()->showsLogoPicture());
        child<ToggleSwitch>(screen, "printLogoSwitch")->click();
        QVERIFY(!screen->receiptPreview()->shownTexts().contains(QStringLiteral("[logo]")));
    }

    void createBackup()
    {
        env().signInAs("admin");
        // Makes the file name and the label predictable: 2 September 2025, 14:30:00 gives the
        // suffix 20250902_143000 and the text 02/09/2025 14:30. It is set before the screen opens,
        // so loading and backup use the same time.
        Clock::setFixed(QDateTime(QDate(2025, 9, 2), QTime(14, 30, 0)));
        SettingsScreen* screen = open();
        screen->tabs()->setCurrentIndex(2);
        // The number of rows before the backup; the copy must hold exactly this many, without the
        // row about the backup itself.
        const qint64 logRows = env().count("activity_logs");
        QTest::mouseClick(child<QPushButton>(screen, "createBackupButton"), Qt::LeftButton);
        QVERIFY(waitForMessage());
        const QString expected =
            QDir(env().downloadsDir()).filePath("QuorvelPharmacyBackups/pharmacy_backup_20250902_143000.db");
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Backup created successfully at: ") + expected);
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Success);
        // The activity row came after the copy.
        sqlite3* backup = nullptr;
        // Opened read-only so that the check cannot alter the copy, and so that a missing file is
        // an error; plain sqlite3_open() would create an empty database there instead.
        QCOMPARE(sqlite3_open_v2(expected.toUtf8().constData(), &backup, SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        QCOMPARE(sqlite3_prepare_v2(backup, "SELECT COUNT(*) FROM activity_logs", -1, &statement, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(statement), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int64(statement, 0), logRows);
        // The statement must be finalized before the connection is closed; with one still open,
        // sqlite3_close() refuses and the file stays open.
        sqlite3_finalize(statement);
        sqlite3_close(backup);
        QCOMPARE(env()
                     .scalar("SELECT action || '|' || module || '|' || details FROM activity_logs ORDER BY "
                             "id DESC LIMIT 1")
                     .toString(),
                 QStringLiteral("Create Backup|Settings|Created database backup at: ") + expected);
        // "today" is judged by the fixed clock, so this holds on whatever day the test runs.
        QCOMPARE(child<QLabel>(screen, "lastBackupLabel")->text(),
                 QStringLiteral("Last backup: today (02/09/2025 14:30)"));
        QVERIFY(!child<QWidget>(screen, "backupProgress")->isVisible());
    }

    // While the worker copies, the window keeps running: the tab shows its progress and holds the
    // buttons until the copy is done.
    void backupShowsProgressWhileRunning()
    {
        env().signInAs("admin");
        SettingsScreen* screen = open();
        screen->tabs()->setCurrentIndex(2);
        auto* create = child<QPushButton>(screen, "createBackupButton");
        auto* restore = child<QPushButton>(screen, "restoreBackupButton");
        auto* save = child<QPushButton>(screen, "saveSettingsButton");
        {
            // Holds the database worker from before the click until the end of this block, so the
            // busy state lasts long enough to be checked. The wait for the message has to come
            // after the block: inside it the copy could not finish.
            WorkerGate gate(env().db());
            create->click();
            // the window keeps running its events while the worker is held
            QTRY_VERIFY(child<QProgressBar>(screen, "backupProgress")->isVisible());
            QCOMPARE(child<QLabel>(screen, "backupProgressStatus")->text(),
                     QStringLiteral("Creating backup…"));
            QVERIFY(!create->isEnabled());
            QVERIFY(!restore->isEnabled());
            QVERIFY(!save->isEnabled());
            // click() on a disabled button does nothing. The count of one "Create Backup" row at
            // the end proves that no second backup was queued.
            create->click(); // a second press while busy starts nothing
        }
        QVERIFY(waitForMessage());
        QVERIFY(MessageBar::lastText().startsWith("Backup created successfully at: "));
        QVERIFY(create->isEnabled() && restore->isEnabled() && save->isEnabled());
        QVERIFY(!child<QProgressBar>(screen, "backupProgress")->isVisible());
        QCOMPARE(env().scalar("SELECT COUNT(*) FROM activity_logs WHERE action = 'Create Backup'").toInt(),
                 1);
    }

    void failedBackupShowsTheError()
    {
        env().signInAs("admin");
        SettingsScreen* screen = open();
        // With a plain file in place of the downloads folder, the backup folder below it cannot be
        // created. This is done after the screen has loaded, so it is the backup that fails and
        // not the opening.
        QVERIFY(QDir(env().downloadsDir()).removeRecursively());
        writeFile(env().downloadsDir(), "a file where the folder should be");
        screen->tabs()->setCurrentIndex(2);
        child<QPushButton>(screen, "createBackupButton")->click();
        QVERIFY(waitForMessage());
        // The message has two layers: the screen puts "Error creating backup: " before the error's
        // own text, which begins with "Failed to create backup: ". The automatic backup's failure
        // line in the next test carries the same inner text.
        QVERIFY2(MessageBar::lastText().startsWith("Error creating backup: Failed to create backup: "),
                 qPrintable(MessageBar::lastText()));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        QCOMPARE(env().scalar("SELECT COUNT(*) FROM activity_logs WHERE action = 'Create Backup'").toInt(),
                 0);
        QCOMPARE(child<QLabel>(screen, "lastBackupLabel")->text(), QStringLiteral("Last backup: never"));
    }

    // A failed automatic backup stays in sight on this tab from the moment it fails until a backup
    // succeeds.
    void failedAutomaticBackupStaysInSight()
    {
        env().signInAs("admin");
        PreferenceStore& preferences = env().context().preferences();
        // Written straight through the service, so that the settings are in the store before the
        // screen opens and no save button starts an automatic backup of its own.
        TestEnvironment::wait(SettingsService::saveSystemSettings(preferences, QStringLiteral("UGX"),
                                                                  QStringLiteral("DD/MM/YYYY"),
                                                                  QStringLiteral("Light"), true, true, 1));
        const QString blocked = env().root() + "/blocked";
        writeFile(blocked, "a file where the folder should be");
        // The location lies below a plain file, so its folder can neither exist nor be made, and
        // the automatic backup must fail.
        TestEnvironment::wait(SettingsService::saveBackupLocation(preferences, blocked + "/backups"));
        SettingsScreen* screen = open();
        screen->tabs()->setCurrentIndex(2);
        QCOMPARE(screen->backupTab()->backupFailureLine(), QString());

        // The wait passes the error on to the caller, so the test must expect it. The screen is
        // already open at this point: its tab has to show the failure without being reopened.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 TestEnvironment::wait(env().context().autoBackup().runIfDue()));
        QVERIFY2(screen->backupTab()->backupFailureLine().startsWith(
                     "The last automatic backup failed: Failed to create backup: "),
                 qPrintable(screen->backupTab()->backupFailureLine()));
        QVERIFY(child<QLabel>(screen, "backupFailureLabel")->isVisible());

        // Works although the saved location is blocked, because a backup made by hand does not use
        // that location.
        child<QPushButton>(screen, "createBackupButton")->click(); // to the standard folder
        QVERIFY(waitForMessage());
        QVERIFY2(MessageBar::lastText().startsWith("Backup created successfully at: "),
                 qPrintable(MessageBar::lastText()));
        QCOMPARE(screen->backupTab()->backupFailureLine(), QString());
    }

    void cancellingTheRestoreTouchesNothing()
    {
        env().signInAs("admin");
        SettingsScreen* screen = open();
        // The whole file is compared, so even a single log row written to it would show. It is
        // read after the sign-in, whose own row is therefore part of it.
        const QByteArray before = bytesOf(env().databaseFile());
        // No file chosen: nothing is asked.
        screen->tabs()->setCurrentIndex(2);
        env().dialogs().setNextCancel();
        child<QPushButton>(screen, "restoreBackupButton")->click();
        // The first dialog of this test, so the count goes from 0 to 1.
        QTRY_COMPARE(env().dialogs().calls.size(), 1);
        QVERIFY(!screen->backupTab()->confirmationDialog());
        // A file chosen, then "Cancel": nothing is restored.
        BackupService service(env().db(), env().context().folders());
        // Made through the service and not with the button, which would write an activity row and
        // change the database that is compared at the end.
        const QString backup = TestEnvironment::wait(service.createBackup());
        restoreFrom(screen, backup, false);
        // After "Cancel" there is no message to wait for, so the remaining work is allowed to
        // finish before the checks.
        settle(env());
        QCOMPARE(MessageBar::lastText(), QString());
        QCOMPARE(bytesOf(env().databaseFile()), before);
    }

    // Restoring an earlier backup brings back its users, drugs and sales; the open live queries
    // deliver the restored rows and the log's newest row is the restore.
    void restoreBringsBackTheEarlierState()
    {
        env().signInAs("admin");
        env().exec(
            "INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
            "expiry_date, supplier) VALUES ('Paracetamol 500mg', 1, 'B-1', 100, 150, 40, 1900000000, "
            "'Medipharm')");
        env().exec(
            "INSERT INTO sales (receipt_number, total_amount, final_amount, payment_method, cashier_id) "
            "VALUES ('RCP1', 300, 300, 'Cash', 1)");
        BackupService service(env().db(), env().context().folders());
        const QString backup = TestEnvironment::wait(service.createBackup());

        // From here the live database moves away from the backup in three ways: no sale, no drug
        // and one more user. Each of the counts checked after the restore therefore has to change
        // back.
        env().exec("DELETE FROM sales WHERE id > 0");
        env().exec("DELETE FROM drugs WHERE id > 0");
        env().exec("INSERT INTO users (username, password, full_name, email, phone, role) VALUES "
                   "('later', 'x', 'Later User', 'later@example.com', '0700000000', 'Cashier')");
        // The listener is tied to this object and writes to a local variable by reference; as both
        // are local to the test, the listening ends with it.
        QObject owner;
        // Starts at -1 so that "nothing delivered yet" differs from an empty list. Waiting for 0
        // first proves that the query is live; the later 1 can then come only from the restored
        // rows.
        qsizetype drugsSeen = -1;
        env().db().watchAllDrugs().listen(&owner, [&](const QList<Drug>& rows) { drugsSeen = rows.size(); });
        QTRY_VERIFY(drugsSeen == 0);

        SettingsScreen* screen = open();
        restoreFrom(screen, backup, true);
        QVERIFY(waitForMessage());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Database restored successfully"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Success);
        // The three seeded accounts. Before the restore there were four, counting "later".
        QCOMPARE(env().count("users"), 3);
        QCOMPARE(env().count("drugs"), 1);
        QCOMPARE(env().count("sales"), 1);
        QTRY_VERIFY(drugsSeen == 1);
        // The newest row must be the restore itself, so it was written into the restored database
        // after the exchange; a row written earlier would have been replaced along with the old
        // data.
        QCOMPARE(
            env()
                .scalar(
                    "SELECT action || '|' || module || '|' || details || '|' || user_id FROM activity_logs "
                    "ORDER BY id DESC LIMIT 1")
                .toString(),
            QStringLiteral("Restore Backup|Settings|Restored database from backup|%1")
                .arg(env().auth().currentUser()->id));
        // The temporary copy beside the database must not be left behind after a successful
        // restore.
        QVERIFY(!QFile::exists(env().databaseFile() + ".temp_backup"));
    }

    // A restore checks the session against the restored accounts: an account the file holds active
    // stays signed in (with its record as stored there) and the log row names it; one the file lacks
    // or holds inactive is signed out with a notice, and no row names an account the file lacks.
    void restoreChecksTheSessionAgainstTheRestoredAccounts_data()
    {
        QTest::addColumn<QString>("change"); // run on the backup before it is restored
        // An empty notice means that the session is expected to survive; the test chooses its
        // checks by this.
        QTest::addColumn<QString>("notice");
        const QString missing =
            QStringLiteral("You have been signed out: your account is not in the restored database.");
        // The name is changed in the file, so the test can tell a record read again after the
        // restore from the one loaded at sign-in.
        QTest::newRow("account kept")
            << "UPDATE users SET full_name = 'Restored Admin' WHERE username = 'admin'" << QString();
        // The log rows go first, because they refer to the user by id and would otherwise point at
        // an account that is gone. sqlite3_exec() runs both statements in one call.
        QTest::newRow("account missing")
            << "DELETE FROM activity_logs; DELETE FROM users WHERE username = 'admin'" << missing;
        // The id still exists but now belongs to another user name. A matching id alone must not
        // keep the session, or the administrator would go on as "former".
        QTest::newRow("another account under its id")
            << "UPDATE users SET username = 'former' WHERE username = 'admin'" << missing;
        QTest::newRow("account inactive")
            << "UPDATE users SET is_active = 0 WHERE username = 'admin'"
            << "You have been signed out: your account is inactive in the restored database.";
    }
    void restoreChecksTheSessionAgainstTheRestoredAccounts()
    {
        QFETCH(QString, change);
        QFETCH(QString, notice);
        env().signInAs("admin");
        // Taken before the restore, since there may be no current user afterwards.
        const qint64 admin = env().auth().currentUser()->id;
        // Thanks to this account the backup still holds an active administrator in the rows where
        // "admin" is deleted or made inactive.
        env().exec("INSERT INTO users (username, password, full_name, email, phone, role) VALUES "
                   "('boss', 'x', 'Second Admin', 'boss@example.com', '0700000001', 'Admin')");
        BackupService service(env().db(), env().context().folders());
        const QString backup = TestEnvironment::wait(service.createBackup());
        sqlite3* file = nullptr;
        // The backup is edited directly with SQLite, which leaves the live database as it was. The
        // connection is closed before the restore reads the file.
        QCOMPARE(sqlite3_open(backup.toUtf8().constData(), &file), SQLITE_OK);
        QCOMPARE(sqlite3_exec(file, change.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(file);

        // Calls the action without a screen, as the outcome is read from the session and the log
        // alone. The id passed is that of the user who asked for the restore.
        TestEnvironment::wait(BackupActions::restoreBackup(env().context(), backup, admin));
        QCOMPARE(env().auth().isAuthenticated(), notice.isEmpty());
        QCOMPARE(env().auth().takeSignOutNotice(), notice.isEmpty() ? std::nullopt : std::optional(notice));
        // Lists the user names on the restore rows. No row gives an empty string through COALESCE,
        // and so does a row without a known user, because GROUP_CONCAT skips nulls. A row wrongly
        // written under the renamed account would give "former" and fail the comparison.
        const QString restoreRows = QStringLiteral(
            "SELECT COALESCE(GROUP_CONCAT(u.username), '') FROM activity_logs AS a LEFT JOIN users AS u "
            "ON u.id = a.user_id WHERE a.action = 'Restore Backup'");
        if (notice.isEmpty()) {
            QCOMPARE(env().auth().currentUser()->fullName, QStringLiteral("Restored Admin"));
            QCOMPARE(env().scalar(restoreRows).toString(), QStringLiteral("admin"));
        } else {
            QVERIFY(!env().auth().currentUser());
            QCOMPARE(env().scalar(restoreRows).toString(), QString());
        }
    }

    void refusedRestoreKeepsTheCurrentData()
    {
        env().signInAs("admin");
        const QString chosen = env().root() + "/notes.db";
        writeFile(chosen, "shopping list: gloves, syringes");
        // Taken after the sign-in and before the restore, so the comparison below covers the whole
        // attempt.
        const QByteArray before = bytesOf(env().databaseFile());
        SettingsScreen* screen = open();
        restoreFrom(screen, chosen, true);
        QVERIFY(waitForMessage());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("This file is not a backup of Quorvel Pharmacy."));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        QCOMPARE(bytesOf(env().databaseFile()), before);
        QCOMPARE(env().scalar("SELECT COUNT(*) FROM activity_logs WHERE action = 'Restore Backup'").toInt(),
                 0);
        // The buttons are held during the work; after a refusal they must be free again so that
        // another file can be chosen.
        QVERIFY(child<QPushButton>(screen, "restoreBackupButton")->isEnabled());
    }
};

// Provides main() with a QApplication, which the widgets need. The .moc include has to follow the
// class, because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SettingsScreenTest)
#include "settings_screen_test.moc"
