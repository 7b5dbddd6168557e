// The drug editor's rules without a window: the field checks and their order, the companion built
// from the entries, and the numbers that stop a save.
#include "services/drug_form.h"
#include "util/formatting.h"

#include <QTest>

namespace {

DrugForm complete()
{
    DrugForm form;
    form.name = QStringLiteral("Amoxicillin");
    form.batchNumber = QStringLiteral("AMX-1");
    form.quantity = QStringLiteral("40");
    form.buyingPrice = QStringLiteral("1500");
    form.sellingPrice = QStringLiteral("2000.5");
    form.supplier = QStringLiteral("Acme");
    form.categoryId = 3;
    form.expiryDate = QDateTime(QDate(2027, 5, 1), QTime(0, 0));
    return form;
}

} // namespace

class DrugFormTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void allEmptyGivesEveryFieldMessageBeforeTheExpiryCheck()
    {
        DrugForm form = DrugForm::forAdd();
        QCOMPARE(form.unit, QStringLiteral("piece"));
        QCOMPARE(form.reorderLevel, QStringLiteral("10"));
        form.reorderLevel.clear();
        const auto outcome = form.check();
        const auto* errors = std::get_if<DrugForm::FieldErrors>(&outcome);
        QVERIFY(errors);
        using F = DrugForm::Field;
        const QList<DrugForm::FieldMessage> expected{
            {F::Name, "Please enter drug name"},           {F::Category, "Please select a category"},
            {F::BatchNumber, "Please enter batch number"}, {F::Quantity, "Please enter quantity"},
            {F::BuyingPrice, "Please enter buying price"}, {F::SellingPrice, "Please enter selling price"},
            {F::Supplier, "Please enter supplier name"}};
        QCOMPARE(errors->messages, expected);
    }

    void blanksPassTheEmptinessCheck()
    {
        DrugForm form = complete();
        form.name = QStringLiteral(" ");
        form.supplier = QStringLiteral("  ");
        QVERIFY(form.fieldMessages().isEmpty());
        const auto companion = std::get<DrugsCompanion>(form.check());
        QCOMPARE(*companion.name, QStringLiteral(" ")); // stored as typed, never trimmed
    }

    void noExpiryDateComesAfterTheFieldChecks()
    {
        DrugForm form = complete();
        form.expiryDate.reset();
        QVERIFY(std::holds_alternative<DrugForm::MissingExpiry>(form.check()));
        form.name.clear();
        QVERIFY(std::holds_alternative<DrugForm::FieldErrors>(form.check()));
    }

    void companionHoldsEveryFieldButTheStamps()
    {
        DrugForm form = complete();
        form.unit = QStringLiteral("vial"); // a stored unit outside the choices is kept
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
        QVERIFY(c.supplierContact.has_value() && !c.supplierContact->has_value());
        QVERIFY(c.barcode.has_value() && !c.barcode->has_value());
    }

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
        QFETCH(QString, entry);
        QFETCH(qint64, stored);
        DrugForm form = complete();
        form.reorderLevel = entry;
        QCOMPARE(*std::get<DrugsCompanion>(form.check()).reorderLevel, stored);
    }

    // Numbers as people type them are read; what cannot be read, or a negative price, is named
    // at its field and nothing is saved.
    void numbersAreReadOrNamedAtTheirField_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("reorderLevel");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QList<DrugForm::FieldMessage>>("messages");
        using F = DrugForm::Field;
        using M = QList<DrugForm::FieldMessage>;
        const QString unreadable = QStringLiteral("Enter a number, e.g. 12500");
        QTest::newRow("grouped figures") << "1,200"
                                         << "1,000"
                                         << "12,500" << M{};
        QTest::newRow("grouped price with decimals") << "40"
                                                     << "10"
                                                     << "12,500.5" << M{};
        QTest::newRow("free price") << "40"
                                    << "10"
                                    << "0" << M{};
        QTest::newRow("misplaced comma") << "40"
                                         << "10"
                                         << "12,50" << M{{F::BuyingPrice, unreadable}};
        QTest::newRow("two points") << "40"
                                    << "10"
                                    << "1.2.3" << M{{F::BuyingPrice, unreadable}};
        QTest::newRow("words") << "40"
                               << "10"
                               << "abc" << M{{F::BuyingPrice, unreadable}};
        QTest::newRow("infinite price") << "40"
                                        << "10"
                                        << "inf" << M{{F::BuyingPrice, unreadable}};
        QTest::newRow("negative price")
            << "40"
            << "10"
            << "-500" << M{{F::BuyingPrice, QStringLiteral("The price cannot be negative")}};
        QTest::newRow("quantity beyond 64 bits") << "99999999999999999999"
                                                 << "10"
                                                 << "1500" << M{{F::Quantity, unreadable}};
        QTest::newRow("reorder level beyond 64 bits") << "40"
                                                      << "99999999999999999999"
                                                      << "1500" << M{{F::ReorderLevel, unreadable}};
        QTest::newRow("grouped in ones") << "1,2,3"
                                         << "10"
                                         << "1500" << M{{F::Quantity, unreadable}};
    }
    void numbersAreReadOrNamedAtTheirField()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, reorderLevel);
        QFETCH(QString, price);
        QFETCH(QList<DrugForm::FieldMessage>, messages);
        DrugForm form = complete();
        form.quantity = quantity;
        form.reorderLevel = reorderLevel;
        form.buyingPrice = price;
        const DrugForm::Outcome outcome = form.check();
        if (messages.isEmpty()) {
            const auto* companion = std::get_if<DrugsCompanion>(&outcome);
            QVERIFY(companion);
            QCOMPARE(*companion->quantity, *Fmt::readWhole(quantity));
            QCOMPARE(*companion->reorderLevel, *Fmt::readWhole(reorderLevel));
            QCOMPARE(*companion->buyingPrice, *Fmt::readDecimal(price));
        } else {
            const auto* errors = std::get_if<DrugForm::FieldErrors>(&outcome);
            QVERIFY(errors);
            QCOMPARE(errors->messages, messages);
        }
    }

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
        drug.reorderLevel = 0;
        drug.expiryDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        drug.supplier = QStringLiteral("Acme");
        drug.unit = QStringLiteral("box");
        drug.barcode = QStringLiteral("600123");
        const DrugForm form = DrugForm::fromDrug(drug);
        QCOMPARE(form.buyingPrice, QStringLiteral("1500.0"));
        QCOMPARE(form.sellingPrice, QStringLiteral("12.5"));
        QCOMPARE(form.quantity, QStringLiteral("40"));
        QCOMPARE(form.reorderLevel, QStringLiteral("0"));
        QCOMPARE(form.genericName, QString());
        QCOMPARE(form.barcode, QStringLiteral("600123"));
        QCOMPARE(form.categoryId, std::optional<qint64>(2));
        // Saving untouched writes the same values back: 1500.0 is read as 1500.
        const auto c = std::get<DrugsCompanion>(form.check());
        QCOMPARE(*c.buyingPrice, 1500.0);
        QCOMPARE(*c.sellingPrice, 12.5);
        QCOMPARE(*c.reorderLevel, 0);
        QCOMPARE(*c.barcode, std::optional<QString>(QStringLiteral("600123")));
    }
};

QTEST_GUILESS_MAIN(DrugFormTest)
#include "drug_form_test.moc"
