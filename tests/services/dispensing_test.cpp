// The sale of prescription-only medicines: refused without what the law asks for, stored with its
// prescription, directions and register entries, the pharmacist's override, the approval, and the
// reversals of a void and a return.
#include "database/operations_dispensing.h"
#include "database/operations_registers.h"
#include "database/operations_stock.h"
#include "database/operations_suppliers.h"
#include "services/dispensing.h"
#include "services/startup.h"
#include "support/drug_fixtures.h"
#include "support/sale_fixtures.h"
#include "support/test_environment.h"
#include "util/clock.h"

#include <QRandomGenerator>
#include <QTest>

using SaleFixtures::userId;

namespace {

// Stored as the drug's legal class and quoted back in the refusal "Amoxicillin is Class B (POM):
// ...", which is compared word for word, so a change of spelling here has to be made in that
// expected text too.
const QString classB = QStringLiteral("Class B (POM)");
// addPharmacist stores this hashed; the approval test passes it in plain, as typed at the till.
const QString pharmacistPassword = QStringLiteral("Dispense-2027");

// Returns the new account's id, which the tests give as approver. The username is what the
// credential approvals look up, and the full name is what the label and both registers are
// expected to show.
qint64 addPharmacist(TestEnvironment& env)
{
    return TestEnvironment::wait(
               env.db().createUser(UsersCompanion{.username = QStringLiteral("grace"),
                                                  .password = AppDatabase::hashPassword(pharmacistPassword),
                                                  .fullName = QStringLiteral("Grace Achieng"),
                                                  .email = QStringLiteral("grace@example.ug"),
                                                  .phone = QStringLiteral("0772000111"),
                                                  .role = QStringLiteral("Pharmacist")}))
        .id;
}

// A drug of the class (a register drug when asked) whose stock arrives by a delivery, as the
// book sees it.
Drug addClassified(TestEnvironment& env, const QString& name, const QString& legalClass,
                   bool registerDrug = false, qint64 quantity = 50)
{
    // Starts at zero so that the delivery below brings in the whole stock. The book then opens
    // with that delivery and its balance equals the stock from the first entry.
    const Drug drug = DrugFixtures::addDrug(env, {.name = name, .quantity = 0});
    // The register flag has to be set before the delivery, because the tests expect the delivery
    // itself as the book's first entry. Strength is set here for the label test, which reads it
    // back.
    env.exec(
        "UPDATE drugs SET legal_class = ?, register_drug = ?, strength = '500 mg', dose_form = 'Capsule' "
        "WHERE id = ?",
        {legalClass, registerDrug ? 1 : 0, drug.id});
    // The invoice number comes back in the book as "Delivery INV-77".
    TestEnvironment::wait(receiveDelivery(env.db(), {"INV-77", {{drug.id, quantity}}}, userId(env, "admin")));
    // This copy was made before the update and the delivery, so it still has the old class and a
    // quantity of 0. Callers rely on its id and read current stock from the database.
    return drug;
}

// The inner call passes a database and a PatientEntry, so it resolves to the program's own
// function of the same name and doesn't recurse. The default name is the one the label and
// register checks expect.
Patient addPatient(TestEnvironment& env, const QString& name = QStringLiteral("Nakato Sarah"))
{
    return TestEnvironment::wait(
        addPatient(env.db(), PatientEntry{.fullName = name, .phone = "0772 123456"}));
}

// A prescription that passes each check. It is dated today, the latest date accepted, and its
// texts are compared literally in aPrescribedSupplyStoresItsRecords.
PrescriptionDraft prescription()
{
    return PrescriptionDraft{.prescriberName = QStringLiteral("Dr Okot Andrew"),
                             .prescriberRegistration = QStringLiteral("UMDPC 4471"),
                             .facility = QStringLiteral("Mulago National Referral Hospital"),
                             .dateWritten = QDate::currentDate(),
                             .prescriptionNumber = QStringLiteral("RX-0192")};
}

// Everything a sale of the drug needs, then the test takes parts away.
SaleFixtures::SaleToRecord fullSale(qint64 drugId, qint64 patientId)
{
    // 21 units match the directions below: 3 capsules a day for 7 days. The register tests build
    // their figures on this number, for example 50 - 21 = 29.
    SaleFixtures::SaleToRecord sale{.lines = {{drugId, 21, 500}}};
    sale.dispensing.patientId = patientId;
    sale.dispensing.prescription = prescription();
    // Both forms are stored: the typed shorthand returns as directionsTyped and the full sentence
    // as directions, which is the text for the label.
    sale.dispensing.directions = {{0, "1 tds x7/7", "Take 1 capsule three times a day for 7 days"}};
    return sale;
}

// Gives the message of the error the future ends with, or an empty string when it succeeds. A sale
// that should have been refused but went through therefore fails the comparison with its expected
// reason.
template <class T> QString failureOf(QFuture<T> future)
{
    try {
        TestEnvironment::wait(std::move(future));
    } catch (const std::exception& e) {
        return errorText(e);
    }
    return {};
}

// Counts of every table a sale writes to, to show that a refused one wrote nothing.
QList<qint64> footprint(TestEnvironment& env)
{
    // The order of the figures doesn't matter as long as two calls are compared with each other.
    // The last one, the total stock, would show units leaving a drug even if no movement had been
    // written.
    return {env.count("sales"),           env.count("sale_items"),
            env.count("stock_movements"), env.count("prescriptions"),
            env.count("dispensings"),     env.count("prescription_register"),
            env.count("drug_register"),   env.scalar("SELECT SUM(quantity) FROM drugs").toLongLong()};
}

// The first column of every row, joined by commas (as group_concat would, on both engines).
QString joined(TestEnvironment& env, const QString& sql, const QVariantList& args = {})
{
    // The rows are joined in the order the query returns them, so callers whose expected text
    // depends on order give an ORDER BY. No rows gives an empty string.
    return TestEnvironment::wait(env.db().run([sql, args](Connection& c) {
        QStringList out;
        c.forEachRow(sql, args, nullptr, [&](const Row& row) { out << row.value(0).toString(); });
        return out.join(QLatin1Char(','));
    }));
}

using Part = std::function<void(SaleFixtures::SaleToRecord&)>;

} // namespace

// Lets addColumn and QFETCH carry a std::function. The macro specialises a template of Qt's global
// namespace, so it has to stand outside the anonymous namespace above.
Q_DECLARE_METATYPE(Part)

class DispensingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so every case
    // starts with a freshly seeded database and its own pharmacist.
    void init()
    {
        // The tests take their dates from QDate::currentDate(), so the program's clock must follow
        // real time too. If it were still pinned to an earlier day, a prescription written today
        // would count as written after today.
        Clock::setFixed(std::nullopt);
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        m_pharmacist = addPharmacist(*m_env);
    }
    // Destroys the environment before the next init() builds one. Without this, make_unique would
    // create the new environment while the old one was still alive.
    void cleanup() { m_env.reset(); }

    // Each thing the law asks of a Class B supply, taken away in turn, refuses the sale with its
    // own reason and stores nothing.
    void aSupplyWithoutWhatItNeedsIsRefused_data()
    {
        // Each row holds a function that spoils one part of an otherwise complete sale, so the
        // message shows which check refused it.
        QTest::addColumn<Part>("takeAway");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no prescription")
            << Part([](auto& s) { s.dispensing.prescription.reset(); })
            << "Amoxicillin is Class B (POM): it is supplied only against a prescription";
        // A single space rather than an empty text: blanks alone must not pass for a name.
        QTest::newRow("no prescriber")
            << Part([](auto& s) { s.dispensing.prescription->prescriberName = " "; })
            << "Enter the prescriber's name";
        QTest::newRow("no registration number")
            << Part([](auto& s) { s.dispensing.prescription->prescriberRegistration.clear(); })
            << "Enter the prescriber's registration number";
        QTest::newRow("no date written")
            << Part([](auto& s) { s.dispensing.prescription->dateWritten.reset(); })
            << "Enter the date the prescription was written";
        // Tomorrow is the first date refused; the complete sale, dated today, is accepted in the
        // other tests.
        QTest::newRow("written tomorrow")
            << Part([](auto& s) { s.dispensing.prescription->dateWritten = QDate::currentDate().addDays(1); })
            << "The prescription's date is after today";
        QTest::newRow("no patient") << Part([](auto& s) {
            s.dispensing.patientId.reset();
        }) << "Amoxicillin is supplied to a named patient: choose or add the patient";
        // The typed shorthand stays in place and just the full sentence is blanked, so shorthand
        // alone doesn't count as directions.
        QTest::newRow("no directions") << Part([](auto& s) { s.dispensing.directions[0].expanded = " "; })
                                       << "Enter the directions for Amoxicillin";
        // The draft has no prescriber either, yet the expected message is about the reason: once
        // an override text is given, that is what gets judged, and a bare "no" isn't enough.
        QTest::newRow("override without a reason")
            << Part([](auto& s) { s.dispensing.prescription = PrescriptionDraft{.overrideReason = "no"}; })
            << "Give the reason for supplying without a prescription";
    }
    void aSupplyWithoutWhatItNeedsIsRefused()
    {
        QFETCH(Part, takeAway);
        QFETCH(QString, reason);
        // A register drug, so that a refused sale which still wrote to the book would show in the
        // footprint.
        const Drug drug = addClassified(*m_env, "Amoxicillin", classB, true);
        SaleFixtures::SaleToRecord sale = fullSale(drug.id, addPatient(*m_env).id);
        takeAway(sale);
        // Taken after the drug, its delivery and the patient are stored, because the delivery
        // writes a stock movement and a book entry of its own.
        const QList<qint64> before = footprint(*m_env);
        // The approval is a valid one, which leaves the part taken away as the sole ground for
        // refusal.
        QCOMPARE(failureOf(Dispensing::recordSale(m_env->db(), SaleFixtures::draftOf(*m_env, sale),
                                                  Approval::bySignedInUser(m_pharmacist))),
                 reason);
        QCOMPARE(footprint(*m_env), before);
    }

    // A cashier cannot approve alone; a pharmacist's typed password can; no approval at all, or an
    // approver taken on trust, refuses.
    void aPharmacistApprovesTheSupply()
    {
        const Drug drug = addClassified(*m_env, "Amoxicillin", classB);
        // One draft serves all the attempts below. The refused ones store nothing, so the same
        // draft can still be recorded at the end.
        const SaleDraft draft = SaleFixtures::draftOf(*m_env, fullSale(drug.id, addPatient(*m_env).id));
        const QList<qint64> before = footprint(*m_env);
        const qint64 cashier = userId(*m_env, "cashier");
        // A cashier's approval and a wrong password for the pharmacist give the same general
        // message, while a missing approval names the drug.
        QCOMPARE(failureOf(Dispensing::recordSale(m_env->db(), draft, Approval::bySignedInUser(cashier))),
                 SaleCorrections::supplyNotApproved);
        QCOMPARE(failureOf(Dispensing::recordSale(m_env->db(), draft,
                                                  Approval::byCredentials("grace", "guess", cashier))),
                 SaleCorrections::supplyNotApproved);
        QCOMPARE(failureOf(Dispensing::recordSale(m_env->db(), draft, std::nullopt)),
                 "A pharmacist approves the supply of Amoxicillin");
        // Puts a real pharmacist's id straight into the draft and calls the plain recordSale,
        // going round the approval step of Dispensing::recordSale. An id in the draft is no proof
        // that its owner approved, so this must be refused as well.
        SaleDraft trusted = draft;
        trusted.dispensing.approverId = m_pharmacist;
        QCOMPARE(failureOf(recordSale(m_env->db(), trusted)),
                 "A pharmacist approves the supply of Amoxicillin");
        // One comparison covers the four refusals above: had any of them written a row or moved
        // stock, the figures would differ.
        QCOMPARE(footprint(*m_env), before);

        // Differs from the refused credentials above in the password alone.
        const Sale sale = TestEnvironment::wait(Dispensing::recordSale(
            m_env->db(), draft, Approval::byCredentials("grace", pharmacistPassword, cashier)));
        // The approver is the account whose password was typed, and the recorder is the sale's
        // cashier; the two are stored separately.
        QCOMPARE(
            m_env->scalar("SELECT approved_by FROM prescriptions WHERE sale_id = ?", {sale.id}).toLongLong(),
            m_pharmacist);
        QCOMPARE(
            m_env->scalar("SELECT recorded_by FROM prescriptions WHERE sale_id = ?", {sale.id}).toLongLong(),
            cashier == sale.cashierId ? cashier : sale.cashierId);
        // An administrator holds the right too.
        TestEnvironment::wait(Dispensing::recordSale(
            m_env->db(), SaleFixtures::draftOf(*m_env, fullSale(drug.id, addPatient(*m_env).id)),
            Approval::bySignedInUser(userId(*m_env, "admin"))));
    }

    // With everything given, the sale stores its prescription, the line's directions (what the
    // label prints), the prescription register's supply and, for a register drug, the book's issue
    // with its balance.
    void aPrescribedSupplyStoresItsRecords()
    {
        const Drug drug = addClassified(*m_env, "Amoxicillin", classB, true, 50);
        const Patient patient = addPatient(*m_env);
        const Sale sale = TestEnvironment::wait(
            Dispensing::recordSale(m_env->db(), SaleFixtures::draftOf(*m_env, fullSale(drug.id, patient.id)),
                                   Approval::bySignedInUser(m_pharmacist)));
        QCOMPARE(m_env->scalar("SELECT patient_id FROM sales WHERE id = ?", {sale.id}).toLongLong(),
                 patient.id);
        // Joined in SQL so that one comparison covers four columns. A NULL in any of them makes
        // the whole expression NULL, which reads as an empty string and fails.
        QCOMPARE(
            m_env
                ->scalar(
                    "SELECT prescriber_name || '|' || prescriber_registration || '|' || facility || '|' || "
                    "prescription_number FROM prescriptions WHERE sale_id = ?",
                    {sale.id})
                .toString(),
            "Dr Okot Andrew|UMDPC 4471|Mulago National Referral Hospital|RX-0192");

        // Read back from the database by the sale's id, so this checks what was stored and not the
        // draft.
        const QList<DispensedLine> labels = TestEnvironment::wait(labelLinesOfSale(m_env->db(), sale.id));
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels[0].patientName, "Nakato Sarah");
        QCOMPARE(labels[0].directions, "Take 1 capsule three times a day for 7 days");
        QCOMPARE(labels[0].directionsTyped, "1 tds x7/7");
        QCOMPARE(labels[0].strength, "500 mg");
        QCOMPARE(labels[0].quantity, 21);
        // The label adds the facility after the name and registration number; the book's entry
        // further down has the name and number without it.
        QCOMPARE(labels[0].prescriber, "Dr Okot Andrew (UMDPC 4471), Mulago National Referral Hospital");
        QCOMPARE(labels[0].approverName, "Grace Achieng");

        // A day either side of now, so the sale just recorded falls inside the period even if the
        // test runs across midnight.
        const auto prescribed = TestEnvironment::wait(m_env->db().run([](Connection& c) {
            return Ops::prescriptionRegister(c, QDateTime::currentDateTime().addDays(-1),
                                             QDateTime::currentDateTime().addDays(1));
        }));
        QCOMPARE(prescribed.size(), 1);
        QCOMPARE(prescribed[0].quantity, 21);
        QCOMPARE(prescribed[0].patientName, "Nakato Sarah");
        QCOMPARE(prescribed[0].legalClass, classB);
        // The register names the pharmacist who approved the supply.
        QCOMPARE(prescribed[0].userName, "Grace Achieng");

        // The page is asked for by drug name and not by batch id. Batches of the same name
        // therefore share one running balance, which theBookKeepsTheBalanceOfTheStock depends on.
        const DrugRegisterPage page = TestEnvironment::wait(m_env->db().run([](Connection& c) {
            return Ops::drugRegisterPage(c, "Amoxicillin", QDateTime::currentDateTime().addDays(-1),
                                         QDateTime::currentDateTime().addDays(1));
        }));
        // The delivery, then the supply with its patient and prescriber.
        QCOMPARE(page.entries.size(), 2);
        QCOMPARE(page.entries[0].particulars, "Delivery INV-77");
        QCOMPARE(page.entries[0].balance, 50);
        const DrugRegisterEntry& issue = page.entries[1];
        // Issues are negative in this book: 50 received, 21 supplied, 29 left. The prescription
        // register above has the same supply as a positive 21.
        QCOMPARE(issue.quantity, -21);
        QCOMPARE(issue.balance, 29);
        QCOMPARE(issue.particulars, QStringLiteral("Sale #%1").arg(sale.id));
        QCOMPARE(issue.patientName, std::optional<QString>("Nakato Sarah"));
        QCOMPARE(issue.prescriber, "Dr Okot Andrew (UMDPC 4471)");
        QCOMPARE(issue.prescriptionNumber, "RX-0192");
        QCOMPARE(issue.userName, "Grace Achieng");
    }

    // The pharmacist may supply without a prescription, for a reason that is recorded with them.
    void thePharmacistsOverrideIsRecorded()
    {
        const Drug drug = addClassified(*m_env, "Amoxicillin", classB);
        SaleFixtures::SaleToRecord wanted = fullSale(drug.id, addPatient(*m_env).id);
        // Replaces the complete prescription, so no prescriber detail is left beside the reason.
        wanted.dispensing.prescription = PrescriptionDraft{
            .overrideReason = "Emergency supply: patient's usual course, doctor unreachable"};
        const Sale sale = TestEnvironment::wait(Dispensing::recordSale(
            m_env->db(), SaleFixtures::draftOf(*m_env, wanted), Approval::bySignedInUser(m_pharmacist)));
        QCOMPARE(m_env->scalar("SELECT override_reason FROM prescriptions WHERE sale_id = ?", {sale.id})
                     .toString(),
                 "Emergency supply: patient's usual course, doctor unreachable");
        // An override still gets a row in prescriptions, with the prescriber left NULL, so queries
        // on that table must allow for it.
        QVERIFY(
            m_env->scalar("SELECT prescriber_name FROM prescriptions WHERE sale_id = ?", {sale.id}).isNull());
        QCOMPARE(
            m_env->scalar("SELECT approved_by FROM prescriptions WHERE sale_id = ?", {sale.id}).toLongLong(),
            m_pharmacist);
        // The supply is entered in the prescription register even though no prescription was
        // shown.
        QCOMPARE(m_env->count("prescription_register"), 1);
    }

    // Drugs of the other classes sell as before: no prescription, patient or approval.
    void otherClassesNeedNone()
    {
        // One drug with a class that needs no prescription and one that the test gives no class at
        // all; both must sell freely.
        const Drug otc = addClassified(*m_env, "Paracetamol", "Class C (pharmacy/OTC)");
        const Drug unclassed = DrugFixtures::addDrug(*m_env, {.name = "Plasters"});
        // The plain recordSale, with no approval passed: the same function that refuses the
        // unapproved Class B draft in aPharmacistApprovesTheSupply.
        TestEnvironment::wait(
            recordSale(m_env->db(),
                       SaleFixtures::draftOf(*m_env, {.lines = {{otc.id, 2, 100}, {unclassed.id, 1, 300}}})));
        QCOMPARE(m_env->count("prescriptions"), 0);
    }

    // A void adds reversing entries to both registers; a return reverses the whole sale and
    // supplies the kept units again against the same prescription.
    void voidsAndReturnsReverseTheSupply()
    {
        const Drug drug = addClassified(*m_env, "Morphine", "Class A (POM, narcotic/psychotropic)", true, 40);
        const qint64 patient = addPatient(*m_env).id;
        const Approval approval = Approval::bySignedInUser(m_pharmacist);
        const Sale voided = TestEnvironment::wait(Dispensing::recordSale(
            m_env->db(), SaleFixtures::draftOf(*m_env, fullSale(drug.id, patient)), approval));
        TestEnvironment::wait(SaleCorrections::voidSale(m_env->db(), voided.id, "Wrong patient",
                                                        Approval::bySignedInUser(userId(*m_env, "admin"))));
        // The original row stays and a second one cancels it, so the register's sum for a voided
        // sale is zero.
        QCOMPARE(joined(*m_env, "SELECT quantity FROM prescription_register ORDER BY id"), "21,-21");
        QCOMPARE(
            m_env->scalar("SELECT COUNT(*) FROM prescription_register WHERE reverses_id IS NOT NULL").toInt(),
            1);
        // Each pair is quantity:balance. The delivery gives 40, the supply takes 21 and leaves 19,
        // and the void puts 21 back to reach 40 again.
        QCOMPARE(joined(*m_env, "SELECT quantity || ':' || balance FROM drug_register ORDER BY id"),
                 "40:40,-21:19,21:40");
        // The reversing entry repeats the patient's name, so it can be read without looking up the
        // entry it reverses.
        QCOMPARE(
            m_env->scalar("SELECT patient_name FROM drug_register WHERE reverses_id IS NOT NULL").toString(),
            "Nakato Sarah");

        // Starts again from a stock of 40, since the void restored it; after this sale 19 are
        // left.
        const Sale sold = TestEnvironment::wait(Dispensing::recordSale(
            m_env->db(), SaleFixtures::draftOf(*m_env, fullSale(drug.id, patient)), approval));
        const qint64 item =
            m_env->scalar("SELECT id FROM sale_items WHERE sale_id = ?", {sold.id}).toLongLong();
        // 6 of the 21 units come back, which leaves 15 on a new sale, the kept one.
        const ReturnOutcome outcome = TestEnvironment::wait(
            SaleCorrections::returnItems(m_env->db(), sold.id, {{item, 6}}, "Changed dose",
                                         Approval::bySignedInUser(userId(*m_env, "admin"))));
        // The kept sale is optional, and a failed QVERIFY leaves the test here, before it is
        // dereferenced below.
        QVERIFY(outcome.kept);
        const qint64 prescriptionOfSale =
            m_env->scalar("SELECT id FROM prescriptions WHERE sale_id = ?", {sold.id}).toLongLong();
        // Three entries on one prescription: 21 supplied, 21 reversed, 15 supplied again. The net
        // is the 15 units the patient still has. Each %1 in the expected text is filled by the
        // single arg().
        QCOMPARE(joined(*m_env,
                        "SELECT quantity || '@' || prescription_id FROM prescription_register WHERE sale_id "
                        "IN (?, ?) "
                        "ORDER BY id",
                        {sold.id, outcome.kept->id}),
                 QStringLiteral("21@%1,-21@%1,15@%1").arg(prescriptionOfSale));
        QCOMPARE(m_env->count("prescriptions"), 2); // the kept sale has no prescription of its own
        // The kept line keeps its directions, so its label reprints.
        QCOMPARE(TestEnvironment::wait(labelLinesOfSale(m_env->db(), outcome.kept->id)).value(0).directions,
                 "Take 1 capsule three times a day for 7 days");
        // The last balance after the return: 19 + 21 - 15 = 25, the same as 19 plus the 6 units
        // returned. The drug's own stock below must agree.
        QCOMPARE(m_env->scalar("SELECT balance FROM drug_register ORDER BY id DESC LIMIT 1").toLongLong(),
                 25);
        QCOMPARE(m_env->scalar("SELECT quantity FROM drugs WHERE id = ?", {drug.id}).toLongLong(), 25);
    }

    // The book's balance follows the stock through a long random day of a register drug's two
    // batches: supplies, deliveries, voids, returns, adjustments, stock takes, returns to the
    // supplier and the write-off of the expired batch, checked after every step against a model of
    // the stock.
    void theBookKeepsTheBalanceOfTheStock()
    {
        const qint64 admin = userId(*m_env, "admin");
        // Both batches have the same name, so the book treats them as one drug and opens at 60 +
        // 15 = 75.
        const Drug shelf =
            addClassified(*m_env, "Pethidine 50mg", "Class A (POM, narcotic/psychotropic)", true, 60);
        const Drug old =
            addClassified(*m_env, "Pethidine 50mg", "Class A (POM, narcotic/psychotropic)", true, 15);
        // Expired three days ago, so that writeOffExpired has something to act on. The batch
        // number is changed to tell it from the other batch made by the same helper.
        m_env->exec("UPDATE drugs SET batch_number = 'OLD-1', expiry_date = ? WHERE id = ?",
                    {QDateTime::currentDateTime().addDays(-3).toSecsSinceEpoch(), old.id});
        const qint64 patient = addPatient(*m_env).id;
        const qint64 supplier = TestEnvironment::wait(
            saveSupplier(m_env->db(), Supplier{.name = QStringLiteral("Abacus Pharma")}));
        // The expected units per batch, changed by each step below independently of the database.
        QHash<qint64, qint64> model{{shelf.id, 60}, {old.id, 15}};
        // A sale that can still be voided or returned, with its single line and the batch its
        // units came from.
        struct Open {
            qint64 saleId;
            qint64 itemId;
            qint64 quantity;
            qint64 drugId;
        };
        QList<Open> open;
        QRandomGenerator random(20270104); // the same day on every machine
        // The history shown when a check fails. Steps skipped for lack of stock or sales add
        // nothing to it.
        QStringList steps;
        for (int step = 0; step < 60; ++step) {
            // The old batch is picked about one time in three. Each draw moves the generator on,
            // so adding or reordering a draw changes the rest of the day.
            const qint64 batch = random.bounded(3) == 0 ? old.id : shelf.id;
            switch (random.bounded(8)) {
            case 0:
            case 1: { // a supply
                // Leaves the switch but not the loop, so the checks at the end of the step still
                // run. It also keeps the range below from being empty.
                if (model[batch] == 0)
                    break;
                // bounded(n) gives 0 to n - 1, hence the 1 added: with 5 units in stock this sells
                // 1 to 5, and with 30 it sells 1 to 12.
                const qint64 quantity = 1 + random.bounded(int(std::min<qint64>(model[batch], 12)));
                SaleFixtures::SaleToRecord sale = fullSale(batch, patient);
                // Replaces the 21 units of fullSale, which could be more than the batch holds.
                sale.lines[0].quantity = quantity;
                const Sale stored = TestEnvironment::wait(
                    Dispensing::recordSale(m_env->db(), SaleFixtures::draftOf(*m_env, sale),
                                           Approval::bySignedInUser(m_pharmacist)));
                open << Open{
                    stored.id,
                    m_env->scalar("SELECT id FROM sale_items WHERE sale_id = ?", {stored.id}).toLongLong(),
                    quantity, batch};
                model[batch] -= quantity;
                steps << QStringLiteral("sold %1").arg(quantity);
                break;
            }
            case 2: { // a delivery
                // 1 to 20 units, with no check of the stock first: a batch that has run out or
                // been written off can be filled again.
                const qint64 quantity = 1 + random.bounded(20);
                TestEnvironment::wait(receiveDelivery(m_env->db(), {"INV-R", {{batch, quantity}}}, admin));
                model[batch] += quantity;
                steps << QStringLiteral("received %1").arg(quantity);
                break;
            }
            case 3: { // a void
                if (open.isEmpty())
                    break;
                // Taken out of the list, because a voided sale can't be voided or returned again.
                const Open sale = open.takeAt(random.bounded(int(open.size())));
                TestEnvironment::wait(SaleCorrections::voidSale(m_env->db(), sale.saleId, "Wrong drug",
                                                                Approval::bySignedInUser(admin)));
                // The units go back to the batch they were sold from, which need not be the batch
                // drawn for this step.
                model[sale.drugId] += sale.quantity;
                steps << QStringLiteral("voided %1").arg(sale.quantity);
                break;
            }
            case 4: { // a return of part of a sale
                if (open.isEmpty())
                    break;
                const Open sale = open.takeAt(random.bounded(int(open.size())));
                // From one unit up to the whole line. When everything comes back there is no kept
                // sale.
                const qint64 back = 1 + random.bounded(int(sale.quantity));
                const ReturnOutcome outcome = TestEnvironment::wait(
                    SaleCorrections::returnItems(m_env->db(), sale.saleId, {{sale.itemId, back}}, "Too many",
                                                 Approval::bySignedInUser(admin)));
                // The kept sale takes the place of the original and may itself be voided or
                // returned later. With 8 sold and 3 back, it is listed with 5 units and the model
                // gains 3.
                if (outcome.kept)
                    open << Open{
                        outcome.kept->id,
                        m_env->scalar("SELECT id FROM sale_items WHERE sale_id = ?", {outcome.kept->id})
                            .toLongLong(),
                        sale.quantity - back, sale.drugId};
                model[sale.drugId] += back;
                steps << QStringLiteral("returned %1").arg(back);
                break;
            }
            case 5: { // an adjustment: damaged units taken away, or the stock set after a count
                if (model[batch] == 0)
                    break;
                if (random.bounded(2) == 0) {
                    const qint64 quantity = 1 + random.bounded(int(model[batch]));
                    TestEnvironment::wait(adjustStock(
                        m_env->db(), {batch, StockAdjustment::Mode::Subtract, quantity, "Damaged"}, admin));
                    model[batch] -= quantity;
                    steps << QStringLiteral("damaged %1").arg(quantity);
                } else {
                    // From nothing up to four more than the stock, so with 10 units the count is 0
                    // to 14: short, exact or over.
                    const qint64 counted = random.bounded(int(model[batch] + 5));
                    // The count is saved first together with the stock it is compared with, and
                    // posting then applies it, so the model is set to the count and not adjusted
                    // by a difference.
                    TestEnvironment::wait(saveStockTakeCount(m_env->db(), {batch, counted, model[batch]}));
                    TestEnvironment::wait(postStockTake(m_env->db(), admin));
                    model[batch] = counted;
                    steps << QStringLiteral("counted %1").arg(counted);
                }
                break;
            }
            case 6: // the expired batch written off
                // Acts on the expired batch whichever one was drawn, and also when it is already
                // empty, in which case the balance must stay as it was.
                TestEnvironment::wait(writeOffExpired(m_env->db(), {old.id}, admin));
                model[old.id] = 0;
                steps << QStringLiteral("written off");
                break;
            case 7: { // units sent back to the supplier
                if (model[batch] == 0)
                    break;
                // May be the whole batch, so later steps can find it empty.
                const qint64 quantity = 1 + random.bounded(int(model[batch]));
                TestEnvironment::wait(
                    createSupplierReturn(m_env->db(), {supplier, "Damaged", {{batch, quantity}}}, admin));
                model[batch] -= quantity;
                steps << QStringLiteral("sent back %1").arg(quantity);
                break;
            }
            }
            const QList<RegisterBalance> balances = TestEnvironment::wait(
                m_env->db().run([](Connection& c) { return Ops::registerBalances(c); }));
            // One balance for the two batches, as they share a name. This has to pass before the
            // entry is read below.
            QVERIFY2(balances.size() == 1, qPrintable(steps.join(", ")));
            QVERIFY2(balances[0].agrees(), qPrintable(steps.join(", ")));
            // agrees() compares the book with the stored stock, which would also hold if both were
            // wrong by the same amount; the model catches that.
            QVERIFY2(balances[0].stock == model[shelf.id] + model[old.id], qPrintable(steps.join(", ")));
        }
        // Nothing was ever changed in the book: every balance is the one before it plus its quantity.
        QCOMPARE(
            m_env
                ->scalar("SELECT COUNT(*) FROM drug_register r JOIN drug_register p ON p.id = ("
                         "SELECT MAX(id) FROM drug_register WHERE id < r.id AND drug_name = r.drug_name) "
                         "WHERE r.balance <> p.balance + r.quantity")
                .toLongLong(),
            0);
    }

private:
    // Belongs to one test case: made by init() and destroyed by cleanup().
    std::unique_ptr<TestEnvironment> m_env;
    // The pharmacist's id in the current database, set anew by init() along with the environment.
    qint64 m_pharmacist = 0;
};

// Runs the tests without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(DispensingTest)
#include "dispensing_test.moc"
