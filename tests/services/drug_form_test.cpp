// The drug editor's rules without a window: the field checks and their order, the companion built
// from the entries, and the numbers that stop a save.
#include "services/record_form.h"
#include "util/formatting.h"

#include <QTest>

namespace {

using F = Drug::Column;
using Message = FormEntries::Message;

// Gives a form that passes every check, so each test alters just the entry it is about and no
// other message gets in the way. Generic name, supplier contact, barcode, unit and reorder level
// are not set here; the tests on present nulls and on the fallback level of 10 rely on that.
DrugForm complete()
{
    DrugForm form;
    form.setEntry(F::name, QStringLiteral("Amoxicillin"));
    form.setEntry(F::batchNumber, QStringLiteral("AMX-1"));
    form.setEntry(F::quantity, QStringLiteral("40"));
    form.setEntry(F::buyingPrice, QStringLiteral("1500"));
    form.setEntry(F::sellingPrice, QStringLiteral("2000.5"));
    form.setEntry(F::supplier, QStringLiteral("Acme"));
    // The category is entered as a 64-bit id and the expiry date as a QDateTime, not as typed
    // text, so neither goes through the number reading that the prices and the quantity need.
    form.setEntry(F::categoryId, qint64(3));
    form.setEntry(F::expiryDate, QDateTime(QDate(2027, 5, 1), QTime(0, 0)));
    return form;
}

} // namespace

// check() returns a variant with one of three outcomes: the messages at the fields, the message
// for a date not picked, or the companion to save. Tests that expect one of them take it with
// std::get, which throws when another is held, or with std::get_if and a check of the pointer.
class DrugFormTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expiry date is missing here too, yet its message is not in the expected list: as long as
    // a field has a message, check() stops there and does not go on to the date.
    void allEmptyGivesEveryFieldMessageBeforeTheExpiryCheck()
    {
        DrugForm form = DrugForm::forAdd();
        QCOMPARE(form.text(F::unit), QStringLiteral("piece"));
        QCOMPARE(form.text(F::reorderLevel), QStringLiteral("10"));
        // forAdd() fills in 10, so the level is cleared to show that an empty one is not an error:
        // no message for it is expected below.
        form.setEntry(F::reorderLevel, QString());
        const auto outcome = form.check();
        // std::get_if points into outcome, so outcome has to be a named variable that lives as
        // long as errors is used.
        const auto* errors = std::get_if<DrugForm::FieldErrors>(&outcome);
        QVERIFY(errors);
        // Lists are compared element by element, so the order counts as well as the texts: the
        // category comes second, between the name and the batch number.
        const QList<Message> expected{
            {F::name, "Please enter drug name"},           {F::categoryId, "Please select a category"},
            {F::batchNumber, "Please enter batch number"}, {F::quantity, "Please enter quantity"},
            {F::buyingPrice, "Please enter buying price"}, {F::sellingPrice, "Please enter selling price"},
            {F::supplier, "Please enter supplier name"}};
        QCOMPARE(errors->messages, expected);
    }

    // Emptiness is judged on the text as typed. One space counts as an entry, so a form with a
    // blank name and supplier still gives a companion.
    void blanksPassTheEmptinessCheck()
    {
        DrugForm form = complete();
        form.setEntry(F::name, QStringLiteral(" "));
        form.setEntry(F::supplier, QStringLiteral("  "));
        QVERIFY(form.fieldMessages().isEmpty());
        const auto companion = std::get<DrugsCompanion>(form.check());
        QCOMPARE(*companion.name, QStringLiteral(" ")); // stored as typed, never trimmed
    }

    void noExpiryDateComesAfterTheFieldChecks()
    {
        DrugForm form = complete();
        // A null QVariant is how the form holds a date that was not picked.
        form.setEntry(F::expiryDate, QVariant());
        const auto outcome = form.check();
        QCOMPARE(std::get<DrugForm::Unpicked>(outcome).message,
                 Message(F::expiryDate, QStringLiteral("Please select expiry date")));
        // Now the name and the date are both missing, and the outcome has to change from Unpicked
        // to FieldErrors: the fields win.
        form.setEntry(F::name, QString());
        QVERIFY(std::holds_alternative<DrugForm::FieldErrors>(form.check()));
    }

    // Each member of the companion is an optional, and an unset one carries no value at all. The
    // id and the two time stamps have to stay unset, while the other columns have to be present
    // even when their entry was left empty.
    void companionHoldsEveryFieldButTheStamps()
    {
        DrugForm form = complete();
        form.setEntry(F::unit, QStringLiteral("vial")); // a stored unit outside the choices is kept
        const auto c = std::get<DrugsCompanion>(form.check());
        QVERIFY(!c.id && !c.createdAt && !c.updatedAt);
        QCOMPARE(*c.name, QStringLiteral("Amoxicillin"));
        QCOMPARE(*c.categoryId, 3);
        QCOMPARE(*c.batchNumber, QStringLiteral("AMX-1"));
        QCOMPARE(*c.quantity, 40);
        QCOMPARE(*c.buyingPrice, 1500.0);
        QCOMPARE(*c.sellingPrice, 2000.5);
        QCOMPARE(*c.expiryDate, QDateTime(QDate(2027, 5, 1), QTime(0, 0)));
        QCOMPARE(*c.supplier, QStringLiteral("Acme"));
        QCOMPARE(*c.unit, QStringLiteral("vial"));
        // Empty optional texts are present nulls, not empty texts.
        QVERIFY(c.genericName.has_value() && !c.genericName->has_value());
        // Two optionals are nested here: the outer one says that the column is part of the save,
        // the inner one that its value is null. Testing the outer alone would not tell a null from
        // an empty text.
        QVERIFY(c.supplierContact.has_value() && !c.supplierContact->has_value());
        QVERIFY(c.barcode.has_value() && !c.barcode->has_value());
    }

    // An empty level falls back to 10, but a typed 0 is a real choice and has to stay 0, so the
    // fallback may not treat zero as missing.
    void reorderLevel_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("empty") << "" << qint64(10);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("25") << "25" << qint64(25);
    }
    void reorderLevel()
    {
        // QFETCH finds a column by the variable's name and type, so both must match what the _data
        // function of the same name declared.
        QFETCH(QString, entry);
        QFETCH(qint64, stored);
        DrugForm form = complete();
        form.setEntry(F::reorderLevel, entry);
        QCOMPARE(*std::get<DrugsCompanion>(form.check()).reorderLevel, stored);
    }

    // Numbers as people type them are read; what cannot be read, or a negative price, is named
    // at its field and nothing is saved.
    void numbersAreReadOrNamedAtTheirField_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("reorderLevel");
        // This column goes to the buying price; the selling price keeps the 2000.5 from
        // complete(), so a price message in these rows can come from one field alone.
        QTest::addColumn<QString>("price");
        // An empty list stands for a save that goes through; otherwise it holds the exact messages
        // expected.
        QTest::addColumn<QList<Message>>("messages");
        using M = QList<Message>;
        const QString unreadable = QStringLiteral("Enter a number, e.g. 12500");
        QTest::newRow("grouped figures") << "1,200"
                                         << "1,000"
                                         << "12,500" << M{};
        QTest::newRow("grouped price with decimals") << "40"
                                                     << "10"
                                                     << "12,500.5" << M{};
        // Zero is an allowed price, so the test for negative prices has to begin below it.
        QTest::newRow("free price") << "40"
                                    << "10"
                                    << "0" << M{};
        // A comma is taken as a thousands separator and needs three digits after it. In 12,50
        // there are two, and the entry is refused rather than guessed to be 1250 or 12.5.
        QTest::newRow("misplaced comma") << "40"
                                         << "10"
                                         << "12,50" << M{{F::buyingPrice, unreadable}};
        QTest::newRow("two points") << "40"
                                    << "10"
                                    << "1.2.3" << M{{F::buyingPrice, unreadable}};
        QTest::newRow("words") << "40"
                               << "10"
                               << "abc" << M{{F::buyingPrice, unreadable}};
        QTest::newRow("infinite price") << "40"
                                        << "10"
                                        << "inf" << M{{F::buyingPrice, unreadable}};
        // This entry can be read but lies below zero, so it gets a message of its own instead of
        // the one for unreadable numbers.
        QTest::newRow("negative price")
            << "40"
            << "10"
            << "-500" << M{{F::buyingPrice, QStringLiteral("The price cannot be negative")}};
        // The entry has 20 digits, while the largest signed 64-bit number, 9223372036854775807,
        // has 19. It has to be refused, not wrapped round or cut to the limit.
        QTest::newRow("quantity beyond 64 bits") << "99999999999999999999"
                                                 << "10"
                                                 << "1500" << M{{F::quantity, unreadable}};
        // The fallback to 10 is for an empty level; one that was typed but cannot be read is named
        // at its field instead.
        QTest::newRow("reorder level beyond 64 bits") << "40"
                                                      << "99999999999999999999"
                                                      << "1500" << M{{F::reorderLevel, unreadable}};
        QTest::newRow("grouped in ones") << "1,2,3"
                                         << "10"
                                         << "1500" << M{{F::quantity, unreadable}};
    }
    void numbersAreReadOrNamedAtTheirField()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, reorderLevel);
        QFETCH(QString, price);
        QFETCH(QList<Message>, messages);
        DrugForm form = complete();
        form.setEntry(F::quantity, quantity);
        form.setEntry(F::reorderLevel, reorderLevel);
        form.setEntry(F::buyingPrice, price);
        const DrugForm::Outcome outcome = form.check();
        if (messages.isEmpty()) {
            const auto* companion = std::get_if<DrugsCompanion>(&outcome);
            QVERIFY(companion);
            // The expected values come from Fmt's readers, so this holds the form to reading an
            // entry just as they do, grouping commas included.
            QCOMPARE(*companion->quantity, *Fmt::readWhole(quantity));
            QCOMPARE(*companion->reorderLevel, *Fmt::readWhole(reorderLevel));
            QCOMPARE(*companion->buyingPrice, *Fmt::readDecimal(price));
        } else {
            const auto* errors = std::get_if<DrugForm::FieldErrors>(&outcome);
            QVERIFY(errors);
            // Comparing whole lists also proves that the fields which were fine got no message.
            QCOMPARE(errors->messages, messages);
        }
    }

    // Goes the whole way round: a stored drug becomes entries, and the untouched entries become a
    // companion with the same values.
    void storedDrugFillsTheEntries()
    {
        Drug drug;
        drug.id = 7;
        drug.name = QStringLiteral("Panadol");
        drug.categoryId = 2;
        drug.batchNumber = QStringLiteral("P-9");
        drug.buyingPrice = 1500;
        drug.sellingPrice = 12.5;
        drug.quantity = 40;
        // Zero is chosen because it differs from the fallback of 10; it has to show as "0" and
        // come back as 0.
        drug.reorderLevel = 0;
        drug.expiryDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        drug.supplier = QStringLiteral("Acme");
        drug.unit = QStringLiteral("box");
        drug.barcode = QStringLiteral("600123");
        const DrugForm form = DrugForm::of(drug);
        // A whole price is shown with one decimal, 1500 as "1500.0", while the quantity, an
        // integer, is shown as plain "40".
        QCOMPARE(form.text(F::buyingPrice), QStringLiteral("1500.0"));
        QCOMPARE(form.text(F::sellingPrice), QStringLiteral("12.5"));
        QCOMPARE(form.text(F::quantity), QStringLiteral("40"));
        QCOMPARE(form.text(F::reorderLevel), QStringLiteral("0"));
        QCOMPARE(form.text(F::genericName), QString());
        QCOMPARE(form.text(F::barcode), QStringLiteral("600123"));
        QCOMPARE(form.entry(F::categoryId), QVariant(qint64(2)));
        // Saving untouched writes the same values back: 1500.0 is read as 1500.
        const auto c = std::get<DrugsCompanion>(form.check());
        QCOMPARE(*c.buyingPrice, 1500.0);
        QCOMPARE(*c.sellingPrice, 12.5);
        QCOMPARE(*c.reorderLevel, 0);
        // Dereferencing once leaves the inner optional, hence the comparison with an optional text
        // and not with a bare one.
        QCOMPARE(*c.barcode, std::optional<QString>(QStringLiteral("600123")));
    }
};

// The tests need no widgets or display, so a QCoreApplication is enough. The moc file is included
// below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(DrugFormTest)
#include "drug_form_test.moc"
