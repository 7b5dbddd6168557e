// A prescription-only medicine sold at the till: the prescription dialog by keyboard, the
// pharmacist's approval, the warnings, and what the sale stores and prints.
#include "database/operations_dispensing.h"
#include "database/operations_stock.h"
#include "services/auth_service.h"
#include "support/document_readers.h"
#include "support/drug_fixtures.h"
#include "support/test_environment.h"
#include "views/navigator.h"
#include "views/registers/dispensing_lists_dialog.h"
#include "views/registers/registers_screen.h"
#include "views/routes.h"
#include "views/sales/checkout_panel.h"
#include "views/sales/dispensing_dialog.h"
#include "views/sales/drug_search_model.h"
#include "views/sales/patients_dialog.h"
#include "views/sales/sales_page.h"
#include "views/sales/sales_screen.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Kept in plain text because the tests type it into the approval field and pass it to login; the
// database gets only its hash.
const QString pharmacistPassword = QStringLiteral("Dispense-2027");

// Adds the pharmacist "grace" and waits until she is stored. She approves the cashier's sale in
// one test and signs in herself in the others.
void addPharmacist(TestEnvironment& env)
{
    TestEnvironment::wait(
        env.db().createUser(UsersCompanion{.username = QStringLiteral("grace"),
                                           .password = AppDatabase::hashPassword(pharmacistPassword),
                                           .fullName = QStringLiteral("Grace Achieng"),
                                           .email = QStringLiteral("grace@example.ug"),
                                           .phone = QStringLiteral("0772000111"),
                                           .role = QStringLiteral("Pharmacist")}));
}

// Adds a prescription-only capsule in two steps: the fixture creates the drug, then an UPDATE
// fills in the dispensing columns. The returned Drug was made before the UPDATE and does not show
// those columns, so callers use its id. The dose form matters to the tests, since it turns a typed
// "1" into "Take 1 capsule".
Drug addClassB(TestEnvironment& env, const QString& name, const QString& allergyClasses,
               const QString& interactionGroups, qint64 quantity = 50)
{
    const Drug drug = DrugFixtures::addDrug(
        env, {.name = name, .quantity = quantity, .genericName = name + QStringLiteral(" base")});
    env.exec(
        "UPDATE drugs SET legal_class = 'Class B (POM)', strength = '500 mg', dose_form = 'Capsule', "
        "allergy_classes = ?, interaction_groups = ?, label_warning = 'Complete the course' WHERE id = ?",
        {allergyClasses, interactionGroups, drug.id});
    return drug;
}

} // namespace

// Each test signs a user in, opens the till with open, fills the cart with add and brings up the
// prescription dialog with pressComplete. It then types into the dialog as a user would, and
// checks the outcome on screen, in the database and in the captured print jobs. The seeded
// environment is new for each test, so row counts and job numbers start afresh.
class PrescriptionAtTillTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The last message is kept outside any one window, so it is cleared here to stop a test
        // from reading one left by the test before.
        MessageBar::clearLast();
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        addPharmacist(*m_env);
    }
    void cleanup()
    {
        // The window is destroyed before the environment, because its screens use the database and
        // services that the environment owns.
        m_nav.reset();
        m_env.reset();
    }

    // The cashier cannot supply alone: the pharmacist at the counter approves with their password;
    // a new patient is added in the same step; the label reads the patient and the directions.
    void aCashiersSupplyIsApprovedByThePharmacist()
    {
        // The two drugs share an interaction group that is written with a different capital
        // letter, and the patient's allergy is typed in small letters below. The warnings expected
        // later therefore also show that case does not matter in the matching.
        addClassB(*m_env, "Amoxil 500", "Penicillins", "Anticoagulants");
        addClassB(*m_env, "Warfarin 5", "", "anticoagulants");
        m_env->signInAs("cashier");
        SalesScreen* screen = open();
        add(screen, "Amoxil");
        // Adding the drug is not refused; the till only announces that a prescription will be
        // asked for. This is checked before the second add, which could replace the message.
        QCOMPARE(MessageBar::lastText(),
                 QStringLiteral("Amoxil 500 is Class B (POM): Complete Sale asks for the prescription"));
        add(screen, "Warfarin");
        DispensingDialog* dialog = pressComplete(screen);
        // The approver's fields are there because a cashier is signed in. The next test checks
        // that a pharmacist does not get them.
        QVERIFY(dialog->approverPasswordField());
        QVERIFY(dialog->findChild<QLabel*>("approvalNote")->text().contains("pharmacist"));

        // Nothing typed: each missing entry says so and nothing is stored.
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // The sale has two lines, each with its own directions field; index 0 is the first drug
        // added.
        QCOMPARE(dialog->messageOf(dialog->patientSearchField()),
                 QStringLiteral("Choose the patient, or type a new patient's name"));
        QCOMPARE(dialog->messageOf(dialog->directionsField(0)), QStringLiteral("Enter the directions"));

        // No stored patient has this name, so the typed text becomes the new patient's name and
        // the phone and allergies below go with it.
        QTest::keyClicks(dialog->patientSearchField(), "Nakato Sarah");
        QTest::keyClicks(field(dialog, "newPatientPhoneField"), "0772 123456");
        QTest::keyClicks(field(dialog, "newPatientAllergiesField"), "penicillins");
        QTest::keyClicks(field(dialog, "prescriberField"), "Dr Okot Andrew");
        QTest::keyClicks(field(dialog, "prescriberRegistrationField"), "UMDPC 4471");
        QTest::keyClicks(field(dialog, "prescriptionNumberField"), "RX-0192");
        // The shorthand is expanded piece by piece: "1" gives "Take 1 capsule", "tds" gives "three
        // times a day" and "x5/7" gives "for 5 days".
        QTest::keyClicks(dialog->directionsField(0), "1 tds x5/7");
        QTest::keyClicks(dialog->directionsField(1), "1 od nocte");
        QCOMPARE(dialog->expansionLabel(0)->text(),
                 QStringLiteral("Take 1 capsule three times a day for 5 days"));
        // Both warnings show together, the allergy first, one to a line. They inform but do not
        // block: the same supply goes through below once it is approved.
        QCOMPARE(
            dialog->warningsLabel()->text(),
            QStringLiteral("Allergy: the patient is allergic to penicillins and Amoxil 500 matches it\n"
                           "Interaction: Amoxil 500 and Warfarin 5 are both in the group anticoagulants"));

        // A wrong password is refused under the field and stores nothing, the patient once added.
        QTest::keyClicks(dialog->approverNameField(), "grace");
        QTest::keyClicks(dialog->approverPasswordField(), "wrong");
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // The password is checked in the background, so the refusal is polled for. Once it shows,
        // the counts below can be trusted to describe the finished attempt.
        QTRY_VERIFY(!dialog->messageOf(dialog->approverPasswordField()).isEmpty());
        QCOMPARE(m_env->count("sales"), 0);
        // The new patient is stored before the approval is decided, so one row exists although
        // there is no sale.
        QCOMPARE(m_env->count("patients"), 1);

        // keyClicks types into whatever the field holds, so this works only because the refused
        // password no longer stands in front of the new one.
        QTest::keyClicks(dialog->approverPasswordField(), pharmacistPassword);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // The cart empties when the sale has gone through, so this is the signal that the database
        // can be read.
        QTRY_VERIFY(screen->cart().isEmpty());
        // Still one patient: the second press used the row stored by the first instead of adding
        // Nakato Sarah again.
        QCOMPARE(m_env->count("patients"), 1);
        // The approval is recorded under the pharmacist whose password was typed, not under the
        // cashier who is signed in.
        QCOMPARE(m_env->scalar("SELECT u.username FROM prescriptions p JOIN users u ON u.id = p.approved_by"),
                 QVariant("grace"));
        // The register keeps the expanded directions, not the shorthand that was typed.
        QCOMPARE(m_env->scalar("SELECT patient_name || ' ' || quantity || ' ' || directions FROM "
                               "prescription_register WHERE drug_name = 'Amoxil 500'"),
                 QVariant("Nakato Sarah 1 Take 1 capsule three times a day for 5 days"));
        // A sale with prescription medicines makes two print jobs, and the labels are the second.
        QTRY_COMPARE(m_env->printer().jobs.size(), 2);
        QCOMPARE(m_env->printer().jobs[1].name, QStringLiteral("Dispensing_Labels"));
        // Text on a small label wraps, so simplified() turns the line breaks into single spaces
        // before whole sentences are searched for.
        const QString label = Readers::pdfText(m_env->printer().jobs[1].pdf);
        QVERIFY2(
            Readers::inOrder(label.simplified(),
                             {"Nakato Sarah", "Amoxil 500", "Take 1 capsule three times a day for 5 days",
                              "Complete the course", "Keep out of reach of children"}),
            qPrintable(label));
    }

    // A pharmacist acts alone, finds the patient by phone with Down and Enter, and may supply
    // without a prescription for a reason, which is kept.
    void aPharmacistFindsThePatientAndOverrides()
    {
        addClassB(*m_env, "Amoxil 500", "", "");
        TestEnvironment::wait(
            addPatient(m_env->db(), PatientEntry{.fullName = "Opio James", .phone = "0701 555 444"}));
        TestEnvironment::wait(
            addPatient(m_env->db(), PatientEntry{.fullName = "Akello Ruth", .phone = "0772 999 888"}));
        // Signs in with the real password, so the stored hash is tested along with the role.
        QVERIFY(TestEnvironment::wait(m_env->auth().login("grace", pharmacistPassword)));
        SalesScreen* screen = open();
        add(screen, "Amoxil");
        DispensingDialog* dialog = pressComplete(screen);
        QVERIFY(!dialog->approverPasswordField());
        dialog->patientSearchField()->setFocus();
        // The digits are typed without spaces although the number is stored as "0701 555 444".
        // Only Opio James matches; the other patient's number begins 0772, which gives the single
        // result.
        QTest::keyClicks(dialog->patientSearchField(), "0701555");
        QTRY_COMPARE(dialog->patientResults()->count(), 1);
        // Down goes to the search field and Enter to the list, since the first key moves the user
        // from typing to choosing.
        QTest::keyClick(dialog->patientSearchField(), Qt::Key_Down);
        QTest::keyClick(dialog->patientResults(), Qt::Key_Return);
        QTRY_VERIFY(dialog->findChild<QLabel*>("chosenPatient")->text().startsWith("Patient: Opio James"));
        // The reason takes the place of the prescription: the prescriber and number fields stay
        // empty and the sale is still accepted.
        QTest::keyClicks(field(dialog, "overrideReasonField"), "Emergency supply, prescription to follow");
        QTest::keyClicks(dialog->directionsField(0), "2 bd pc");
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->cart().isEmpty());
        QCOMPARE(m_env->scalar("SELECT pt.full_name || ': ' || p.override_reason FROM prescriptions p "
                               "JOIN patients pt ON pt.id = p.patient_id"),
                 QVariant("Opio James: Emergency supply, prescription to follow"));
        // Both patients were stored beforehand, so a count of 2 shows that the search text was not
        // saved as a third.
        QCOMPARE(m_env->count("patients"), 2);

        // The patient's history shows the supply and its reason; its label prints again.
        const qsizetype printed = m_env->printer().jobs.size();
        auto* patients = screen->findChild<QPushButton*>("patientsButton");
        QVERIFY(patients->isVisible());
        QTest::mouseClick(patients, Qt::LeftButton);
        PatientsDialog* history = nullptr;
        // The lambda assigns the pointer and tests it in one expression, so the wait ends as soon
        // as the dialog exists and leaves it in "history".
        QVERIFY(QTest::qWaitFor([&] { return (history = m_nav->findChild<PatientsDialog*>()); }));
        QTest::keyClicks(history->searchField(), "opio");
        QTRY_COMPARE(history->results()->count(), 1);
        QTest::keyClick(history->searchField(), Qt::Key_Down);
        QTest::keyClick(history->results(), Qt::Key_Return);
        QTRY_COMPARE(history->history()->rowCount(), 1);
        QStringList row;
        // Reads the six cells from column 2 to column 7; the first two are left out of the
        // comparison.
        for (int column = 2; column < 8; ++column)
            row << history->history()->item(0, column)->text();
        // "2 bd pc" has become a full sentence, with "capsules" in the plural for a dose of 2. The
        // last two cells both name Grace Achieng because she acted without a second person.
        QCOMPARE(row, (QStringList{"Amoxil 500", "1", "Take 2 capsules twice a day after food",
                                   "No prescription: Emergency supply, prescription to follow",
                                   "Grace Achieng", "Grace Achieng"}));
        QVERIFY(history->reprintButton()->isEnabled());
        QTest::mouseClick(history->reprintButton(), Qt::LeftButton);
        // Counted from the jobs already printed, so the reprint must add exactly one: the label,
        // with no second receipt.
        QTRY_COMPARE(m_env->printer().jobs.size(), printed + 1);
        QVERIFY(Readers::pdfText(m_env->printer().jobs.last().pdf).simplified().contains("Opio James"));
    }

    // A register drug supplied at the till: the book shows the entry with its patient and the
    // balance, which agrees with the stock; it prints and exports laid out the same.
    void theRegistersShowTheSupply()
    {
        // On the register before its stock arrives, as the book sees it.
        const Drug drug = addClassB(*m_env, "Pethidine 50", "", "", 0);
        m_env->exec("UPDATE drugs SET register_drug = 1 WHERE id = ?", {drug.id});
        // With a starting stock of 0, this delivery of 50 is the first entry in the book, and
        // selling one later gives 0 + 50 - 1 = 49.
        TestEnvironment::wait(receiveDelivery(m_env->db(), {"INV-77", {{drug.id, 50}}}, 1));
        QVERIFY(TestEnvironment::wait(m_env->auth().login("grace", pharmacistPassword)));
        SalesScreen* screen = open();
        add(screen, "Pethidine");
        DispensingDialog* dialog = pressComplete(screen);
        QTest::keyClicks(dialog->patientSearchField(), "Nakato Sarah");
        QTest::keyClicks(field(dialog, "prescriberField"), "Dr Okot Andrew");
        QTest::keyClicks(field(dialog, "prescriberRegistrationField"), "UMDPC 4471");
        // The prescription number is not filled in. The supply is accepted without it, and the
        // number column in the book is expected to be blank.
        QTest::keyClicks(dialog->directionsField(0), "1 prn");
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->cart().isEmpty());
        // Waits for both jobs of the sale, so that the printed book is sure to be the third job,
        // at index 2.
        QTRY_COMPARE(m_env->printer().jobs.size(), 2);

        m_nav->replace(Routes::registers);
        auto* registers = qobject_cast<RegistersScreen*>(m_nav->currentScreen());
        // The pharmacist's role has to be let in; a denied screen would have no book to check.
        QVERIFY(registers && !registers->isAccessDenied());
        RegistersPage* page = registers->page();
        // The delivery, then the supply.
        QTRY_VERIFY(!page->isLoading() && page->table()->rowCount() == 2);
        QStringList row;
        // Row 1 is the supply, since the delivery came first and took row 0.
        for (int column = 0; column < page->table()->columnCount(); ++column)
            row << page->table()->item(1, column)->text();
        // Drug, date, particulars, batch, received, issued, balance, patient, prescriber, number, user
        QCOMPARE(row[0], QStringLiteral("Pethidine 50"));
        // mid(4) skips the drug, date, particulars and batch and starts at "received", which is
        // blank for a supply. Then come 1 issued and a balance of 49.
        QCOMPARE(row.mid(4), (QStringList{"", "1", "49", "Nakato Sarah", "Dr Okot Andrew (UMDPC 4471)", "",
                                          "Grace Achieng"}));
        QCOMPARE(page->balanceLine()->text(),
                 QStringLiteral("Every balance in the book equals its drug's stock."));

        QTest::mouseClick(page->printButton(), Qt::LeftButton);
        QTRY_COMPARE(m_env->printer().jobs.size(), 3);
        const QString printed = Readers::pdfText(m_env->printer().jobs[2].pdf).simplified();
        QVERIFY2(Readers::inOrder(printed, {"Classified Drugs Book", "Pethidine 50", "Opening balance: 0",
                                            "50", "Nakato Sarah", "Closing balance: 49"}),
                 qPrintable(printed));

        // Switches to the other register, which lists the supply but not the delivery. Waiting for
        // one row also makes sure that the two rows of the first register are gone.
        page->registerChoice()->setCurrentIndex(1);
        QTRY_VERIFY(!page->isLoading() && page->table()->rowCount() == 1);
        const QString path = QDir(m_env->root()).filePath("register.xlsx");
        // The file name is set before the click because the export asks for it as soon as the
        // button is pressed.
        m_env->dialogs().setNextFileName(path);
        QTest::mouseClick(page->exportButton(), Qt::LeftButton);
        QString error;
        // The file is read with no wait in between, so the export has to be finished by the time
        // the click returns.
        const QList<Readers::XlsxSheet> sheets = Readers::readXlsx(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // value() gives an empty default for a missing sheet, row or cell, so a short export fails
        // the comparison instead of crashing the test.
        QCOMPARE(sheets.value(0).rows.value(1).value(2).value, QVariant("Nakato Sarah"));
        QCOMPARE(sheets.value(0).rows.value(1).value(6).value, QVariant("Take 1 capsule when required"));
    }

    // The pharmacist's lists: a class renamed renames it on its drugs, a new shorthand expands at
    // the till, the label paper is kept; a class a drug has cannot be removed.
    void thePharmacistKeepsTheLists()
    {
        const Drug drug = addClassB(*m_env, "Amoxil 500", "", "");
        QVERIFY(TestEnvironment::wait(m_env->auth().login("grace", pharmacistPassword)));
        // Opens the window straight at the registers, without open(), because this test needs the
        // till only at the end.
        m_nav = std::make_unique<Navigator>(Routes::createScreen);
        m_nav->replace(Routes::registers);
        m_nav->show();
        auto* registers = qobject_cast<RegistersScreen*>(m_nav->currentScreen());
        QTest::mouseClick(registers->page()->listsButton(), Qt::LeftButton);
        DispensingListsDialog* lists = nullptr;
        // Finding the dialog is not enough: its tables are filled after it opens, so the wait also
        // asks for isLoaded.
        QVERIFY(QTest::qWaitFor(
            [&] { return (lists = m_nav->findChild<DispensingListsDialog*>()) && lists->isLoaded(); }));
        QCOMPARE(lists->classesTable()->item(1, 0)->text(), QStringLiteral("Class B (POM)"));
        QCOMPARE(lists->classesTable()->item(1, 1)->checkState(), Qt::Checked);

        lists->classesTable()->selectRow(1);
        // The delete button works on the selected row and changes only the table in the dialog.
        // The database is not touched until Save.
        QTest::mouseClick(lists->findChild<QPushButton*>("legalClassesTableDeleteButton"), Qt::LeftButton);
        QTest::mouseClick(lists->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(lists->errorLine()->isVisible());
        QCOMPARE(lists->errorLine()->text(),
                 QStringLiteral("1 drug is of the class Class B (POM): give it another class first"));
        // The refused save left all four classes in place, and closing the dialog afterwards drops
        // the removal.
        QCOMPARE(m_env->count("legal_classes"), 4);
        lists->close();

        QTest::mouseClick(registers->page()->listsButton(), Qt::LeftButton);
        // A closed dialog can remain a child of the window until Qt deletes it, so the search
        // passes over the old pointer. The assignment comes last in the condition and is reached
        // only when a different, loaded dialog is found.
        QVERIFY(QTest::qWaitFor([&] {
            auto* again = m_nav->findChild<DispensingListsDialog*>();
            return again && again != lists && again->isLoaded() && (lists = again);
        }));
        // The text is changed in the existing row, which makes this a rename rather than one class
        // removed and another added.
        lists->classesTable()->item(1, 0)->setText(QStringLiteral("Schedule B (POM)"));
        QTest::mouseClick(lists->findChild<QPushButton*>("shorthandTableAddButton"), Qt::LeftButton);
        // The Add button puts the new row at the end, so its index is the row count less one. The
        // table takes ownership of the items set in it.
        const int row = lists->shorthandTable()->rowCount() - 1;
        lists->shorthandTable()->setItem(row, 0, new QTableWidgetItem("tuc"));
        lists->shorthandTable()->setItem(row, 1, new QTableWidgetItem("until the cough stops"));
        // The paper is looked up by its stored key, not by the text shown, so rewording the choice
        // would not break this line.
        lists->paperChoice()->setCurrentIndex(lists->paperChoice()->findData("roll58"));
        QTest::mouseClick(lists->saveButton(), Qt::LeftButton);
        // The dialog goes away only after a successful save; the refused one earlier left it open
        // with an error. The database is therefore read after this wait.
        QTRY_VERIFY(!m_nav->findChild<DispensingListsDialog*>());
        QCOMPARE(m_env->scalar("SELECT legal_class FROM drugs WHERE id = ?", {drug.id}),
                 QVariant("Schedule B (POM)"));
        QCOMPARE(m_env->scalar("SELECT value FROM settings WHERE key = 'dispensingLabelPaper'"),
                 QVariant("roll58"));

        // The till knows the renamed class as prescription only, and the new shorthand.
        m_nav.reset();
        // A new window is opened after the save, so the till starts with the changed lists.
        SalesScreen* screen = open();
        add(screen, "Amoxil");
        DispensingDialog* dialog = pressComplete(screen);
        QVERIFY(dialog);
        // "1" gives "Take 1 capsule" and the entry just added turns "tuc" into "until the cough
        // stops".
        QTest::keyClicks(dialog->directionsField(0), "1 tuc");
        QCOMPARE(dialog->expansionLabel(0)->text(), QStringLiteral("Take 1 capsule until the cough stops"));
    }

private:
    // Opens the till in a new window and returns its screen once the drugs have loaded. A user has
    // to be signed in before this is called. The window belongs to m_nav, so the returned pointer
    // is good only while that window and screen last.
    SalesScreen* open()
    {
        m_nav = std::make_unique<Navigator>(Routes::createScreen);
        m_nav->resize(1280, 800);
        m_nav->replace(Routes::sales);
        m_nav->show();
        QApplication::setActiveWindow(m_nav.get());
        auto* screen = qobject_cast<SalesScreen*>(m_nav->currentScreen());
        // QVERIFY cannot be used here because it expands to a plain "return;", which a method that
        // returns a value does not allow. The result of the wait is therefore dropped, and a list
        // that never loads shows up in the steps that follow.
        static_cast<void>(QTest::qWaitFor([screen] { return screen->searchModel()->hasDrugs(); }));
        return screen;
    }
    // Searches for a drug and adds the first match with Enter. This method returns void, so
    // QVERIFY is allowed, but a failure leaves only this method and not the test.
    static void add(SalesScreen* screen, const QString& name)
    {
        screen->searchField()->setText(name);
        QVERIFY(QTest::qWaitFor([screen] { return screen->searchModel()->rowCount() > 0; }));
        // The first result is made current explicitly, so Enter does not depend on what the view
        // has selected by itself.
        screen->resultsView()->setCurrentIndex(screen->searchModel()->index(0));
        QTest::keyClick(screen->searchField(), Qt::Key_Return);
    }
    // Presses Complete Sale and returns the prescription dialog. The click returns while the
    // dialog is open, which lets the test go on to type into it. If none appears before the wait
    // runs out, the result is null.
    DispensingDialog* pressComplete(SalesScreen* screen)
    {
        QTest::mouseClick(screen->checkoutPanel()->completeButton(), Qt::LeftButton);
        DispensingDialog* dialog = nullptr;
        static_cast<void>(QTest::qWaitFor([&] { return (dialog = m_nav->findChild<DispensingDialog*>()); }));
        return dialog;
    }
    // Finds a field that has no accessor of its own by its object name. The name must match the
    // one set in the dialog exactly, or the result is null.
    static QLineEdit* field(DispensingDialog* dialog, const char* name)
    {
        return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
    }

    // Declared before the window, so it is destroyed after it: members are destroyed in reverse
    // order, the same order that cleanup follows.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Navigator> m_nav;
};

// Creates the QApplication and runs the private slots as tests, with init and cleanup around each
// one.
QTEST_MAIN(PrescriptionAtTillTest)
#include "prescription_at_till_test.moc"
