// The sales screen's search over the live catalogue.
#include "util/clock.h"
#include "views/sales/drug_search_model.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QTest>

namespace {

// Builds one batch with a fixed price of 2500 and an expiry of midnight on 1 January 2030. Tests
// that depend on price, expiry or packs overwrite those fields on the returned copy, so changing a
// default here shifts the expectations of the tests that don't.
Drug drug(qint64 id, const QString& name, const QString& batch, qint64 stock,
          std::optional<QString> barcode = std::nullopt, std::optional<QString> generic = std::nullopt)
{
    Drug d;
    d.id = id;
    d.name = name;
    d.batchNumber = batch;
    d.quantity = stock;
    d.sellingPrice = 2500;
    d.barcode = std::move(barcode);
    d.genericName = std::move(generic);
    d.expiryDate = QDateTime(QDate(2030, 1, 1), QTime(0, 0));
    return d;
}

// The positions and odd values matter. The letters "para" sit in the name of the first drug, the
// batch number of the second and the barcode of the third, and the stocks cover positive, zero and
// negative. Tests also reach Panadol Extra by index 4, so append new entries rather than insert
// them.
QList<Drug> catalogue()
{
    return {drug(1, "Paracetamol 500mg", "PCM-01", 40, "6001234500011", "Acetaminophen"),
            drug(2, "Amoxicillin", "AMX-PARA", 0), drug(3, "Ibuprofen", "IBU-01", 5, "PARA-CODE"),
            drug(4, "Cetirizine", "CET-01", -2), drug(5, "Panadol Extra", "PAN-01", 7)};
}

QStringList names(const DrugSearchModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.drugAt(row).name;
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, except that matches_data only supplies the rows for
// matches. Q_OBJECT in a .cpp file is why the generated .moc is included at the bottom.
class DrugSearchModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Name, batch and barcode in any letter case, in catalogue order.
        QTest::newRow("para") << "para" << QStringList{"Paracetamol 500mg", "Amoxicillin", "Ibuprofen"};
        QTest::newRow("PARA") << "PARA" << QStringList{"Paracetamol 500mg", "Amoxicillin", "Ibuprofen"};
        // Part of a barcode is enough here, whereas batchesWithBarcode in batchLookups needs the
        // whole code.
        QTest::newRow("barcode digits") << "600123" << QStringList{"Paracetamol 500mg"};
        // The generic name is not searched.
        QTest::newRow("generic name") << "acetaminophen" << QStringList{};
        // No trimming: a leading space is part of the text.
        QTest::newRow("space") << " extra" << QStringList{"Panadol Extra"};
        // The name has one space after "Panadol" and the text has two, so it is not a substring.
        QTest::newRow("untrimmed miss") << "panadol  " << QStringList{};
        // An empty string is contained in every string, so this row pins a special case: no text
        // means no rows, not the whole catalogue.
        QTest::newRow("empty text lists nothing") << "" << QStringList{};
    }
    void matches()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        DrugSearchModel model;
        // Attached before the first change, so that it checks the model's signals and indexes
        // during both setters and reports a breach as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDrugs(catalogue());
        model.setSearchText(text);
        QCOMPARE(names(model), expected);
        QCOMPARE(model.matchCount(), expected.size());
        // The static check must agree with the list for every drug, listed or not. Comparing by
        // name works because the catalogue has no repeated names. Empty text is left out, as only
        // the list's answer to it is fixed here.
        if (!text.isEmpty()) {
            for (const Drug& d : catalogue())
                QCOMPARE(DrugSearchModel::matches(d, text), expected.contains(d.name));
        }
    }

    void outOfStockRowsAreListedButCannotBeAdded()
    {
        DrugSearchModel model;
        model.setDrugs(catalogue());
        model.setSearchText(QStringLiteral("c")); // Paracetamol (40), Amoxicillin (0), Cetirizine (-2)
        // Ibuprofen is listed too, through the C in its barcode PARA-CODE, so the loop sees both
        // in-stock and out-of-stock rows.
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            const bool inStock = model.drugAt(row).quantity >= 1;
            QCOMPARE(index.data(DrugSearchModel::CanAddRole).toBool(), inStock);
            QCOMPARE(model.flags(index).testFlag(Qt::ItemIsEnabled), inStock);
        }
        // The loop alone would still pass if the model dropped rows without stock, so their
        // presence is checked separately.
        QVERIFY(names(model).contains("Amoxicillin"));
        QVERIFY(names(model).contains("Cetirizine"));
        QCOMPARE(model.drugAt(model.firstAddableRow()).name, QStringLiteral("Paracetamol 500mg"));
    }

    void aRowShowsBatchExpiryStockAndThePriceUnformatted()
    {
        Drug d = drug(1, "X", "B-7", 12);
        d.sellingPrice = 2500;
        d.unit = QStringLiteral("tablet");
        QCOMPARE(DrugSearchModel::subtitle(d), QStringLiteral("Batch: B-7 | Expiry: 01/01/2030"));
        QCOMPARE(DrugSearchModel::stockText(d), QStringLiteral("Stock: 12 tablet"));
        // A whole price keeps one decimal and gets no thousands separator.
        QCOMPARE(DrugSearchModel::priceText(d), QStringLiteral("UGX 2500.0"));
        d.sellingPrice = 12.5;
        d.expiryDate = QDateTime();
        QCOMPARE(DrugSearchModel::subtitle(d), QStringLiteral("Batch: B-7 | Expiry: none"));
        QCOMPARE(DrugSearchModel::priceText(d), QStringLiteral("UGX 12.5"));
        // A screen reader hears all of it.
        DrugSearchModel model;
        model.setDrugs({d});
        model.setSearchText(QStringLiteral("x"));
        QCOMPARE(model.index(0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("X, Batch: B-7 | Expiry: none, Stock: 12 tablet, UGX 12.5"));
    }

    void expiredBatchesAreMarked()
    {
        // One day after the default expiry, so every catalogue entry counts as expired except the
        // one given a later date below.
        Clock::setFixed(QDateTime(QDate(2030, 1, 2), QTime(9, 0)));
        QList<Drug> drugs = catalogue();
        drugs[4].expiryDate = QDateTime(QDate(2030, 6, 1), QTime(0, 0));
        DrugSearchModel model;
        model.setDrugs(drugs);
        // Matches Paracetamol, Amoxicillin by batch, Ibuprofen by barcode and Panadol, which puts
        // Panadol in the last row.
        model.setSearchText(QStringLiteral("pa"));
        QCOMPARE(model.index(0).data(DrugSearchModel::ExpiredRole).toBool(), true); // Paracetamol
        QCOMPARE(model.index(model.rowCount() - 1).data(DrugSearchModel::ExpiredRole).toBool(),
                 false); // Panadol
        QVERIFY(model.index(0).data(Qt::AccessibleTextRole).toString().endsWith(QStringLiteral(", Expired")));
        // The fixed time belongs to Clock, not to this test, so it is cleared before later tests
        // run.
        Clock::setFixed(std::nullopt);
    }

    void aShortTextOverAHugeCatalogueGivesABoundedList()
    {
        QList<Drug> drugs;
        for (int i = 0; i < 20000; ++i)
            drugs << drug(i + 1, QStringLiteral("Drug %1").arg(i), QStringLiteral("B%1").arg(i), 3);
        DrugSearchModel model;
        model.setDrugs(drugs);
        model.setSearchText(QStringLiteral("drug"));
        // matchCount counts every hit, while rowCount stops at maxShown.
        QCOMPARE(model.matchCount(), 20000);
        QCOMPARE(model.rowCount(), DrugSearchModel::maxShown);
        model.setSearchText(QStringLiteral("drug 1999"));
        QCOMPARE(model.matchCount(), 11); // 1999 and 19990..19999
        QCOMPARE(model.drugAt(0).name, QStringLiteral("Drug 1999"));
    }

    void aNewDeliveryRunsTheSearchAgain()
    {
        DrugSearchModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The text is set before any drugs exist; the model has to keep it and apply it when
        // setDrugs arrives.
        model.setSearchText(QStringLiteral("pan"));
        QVERIFY(!model.hasDrugs());
        QCOMPARE(model.rowCount(), 0);
        model.setDrugs(catalogue());
        QCOMPARE(names(model), QStringList{"Panadol Extra"});
        QList<Drug> sold = catalogue();
        sold[4].quantity = 0;
        model.setDrugs(sold);
        QCOMPARE(model.index(0).data(DrugSearchModel::CanAddRole).toBool(), false);
    }

    void batchesOfOneDrugStandTogetherFirstExpiryFirst()
    {
        Clock::setFixed(QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
        auto batch = [](qint64 id, const QString& name, const QString& number, QDate expiry) {
            Drug d = drug(id, name, number, 5);
            d.expiryDate = QDateTime(expiry, QTime(0, 0));
            return d;
        };
        // Paracip stands between Amoxyl batches on purpose. Sorting by expiry alone would give
        // EXPIRED, SOON, MIDDLE, P1, LATE, so the expected order also proves the grouping by name.
        const QList<Drug> drugs{
            batch(1, "Amoxyl", "LATE", QDate(2027, 3, 1)), batch(2, "Paracip", "P1", QDate(2027, 1, 1)),
            batch(3, "Amoxyl", "EXPIRED", QDate(2026, 5, 1)), batch(4, "Amoxyl", "SOON", QDate(2026, 6, 20)),
            batch(5, "Amoxyl", "MIDDLE", QDate(2026, 12, 1))};
        DrugSearchModel model;
        model.setDrugs(drugs);
        model.setSearchText(QStringLiteral("a"));
        QStringList order;
        QStringList badges;
        for (int row = 0; row < model.rowCount(); ++row) {
            order << model.drugAt(row).batchNumber;
            badges << model.index(row).data(DrugSearchModel::BadgeRole).toString();
        }
        // Amoxyl first appears before Paracip: its batches stand there, the expired one last.
        QCOMPARE(order, (QStringList{"SOON", "MIDDLE", "LATE", "EXPIRED", "P1"}));
        // On 1 June 2026 a batch with 19 days left is badged and one expiring on 1 December is
        // not. The extra parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(badges, (QStringList{"Expires soon", "", "", "Expired", ""}));
        QCOMPARE(model.index(0).data(DrugSearchModel::BadgeColorRole).value<QColor>(),
                 QColor(0xFF, 0x98, 0x00));
        Clock::setFixed(std::nullopt);
    }

    void batchLookups()
    {
        QList<Drug> drugs = catalogue();
        // Shares name and barcode with drug 3, so both lookups must return two batches.
        drugs << drug(9, "Ibuprofen", "IBU-02", 3, "PARA-CODE");
        Drug boxed = drug(10, "Amoxil", "AMX-01", 200, "AMX-TAB");
        boxed.pack1Name = QStringLiteral("box");
        boxed.pack1Size = 100;
        boxed.pack1Price = 40000.0;
        boxed.pack1Barcode = QStringLiteral("AMX-BOX");
        drugs << boxed;
        DrugSearchModel model;
        // No search text is set, so the lookups must work on the whole catalogue rather than on
        // the listed rows.
        model.setDrugs(drugs);
        auto ids = [](const QList<Drug>& found) {
            QList<qint64> out;
            for (const Drug& d : found)
                out << d.id;
            return out;
        };
        QCOMPARE(ids(model.batchesWithBarcode("PARA-CODE")), (QList<qint64>{3, 9}));
        QCOMPARE(ids(model.batchesWithBarcode("para-code")), QList<qint64>{});
        // One digit short of Paracetamol's barcode: a prefix finds nothing.
        QCOMPARE(ids(model.batchesWithBarcode("600123450001")), QList<qint64>{});
        QCOMPARE(ids(model.batchesWithBarcode("AMX-BOX")), QList<qint64>{10}); // a pack's own barcode
        QCOMPARE(ids(model.batchesOf("Ibuprofen")), (QList<qint64>{3, 9}));
        QCOMPARE(ids(model.batchesOf("ibuprofen")), QList<qint64>{});
    }
};

QTEST_GUILESS_MAIN(DrugSearchModelTest)
#include "drug_search_model_test.moc"
