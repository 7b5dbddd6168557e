// The inventory table's rules: the row marks (own reorder level, whole days left), the search and
// the category filter, and the model that applies them.
#include "config/app_theme.h"
#include "database/drug_filter.h"
#include "database/drug_list_row.h"
#include "support/test_environment.h"
#include "util/clock.h"
#include "views/inventory/drug_row_marks.h"
#include "views/inventory/drug_table_model.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QTest>

namespace {

// The rowMarks cases and most expiries here are offsets from this instant, and the model tests
// pass it to Clock::setFixed, so the whole-day counts come out the same on whatever date the tests
// run.
const QDateTime now(QDate(2025, 6, 10), QTime(9, 0));

// The defaults give a drug without marks: 50 units against a reorder level of 10 and a year until
// expiry. A test passes only the values it is about. The generic name and barcode are left unset,
// so a search can only find them where a test fills them in.
Drug drug(qint64 id, const QString& name, qint64 quantity = 50, qint64 reorderLevel = 10,
          const QDateTime& expiry = now.addYears(1))
{
    Drug d;
    d.id = id;
    d.name = name;
    d.categoryId = 1;
    d.batchNumber = QStringLiteral("B%1").arg(id);
    d.buyingPrice = 1000;
    d.sellingPrice = 12500;
    d.quantity = quantity;
    d.reorderLevel = reorderLevel;
    d.expiryDate = expiry;
    d.supplier = QStringLiteral("Acme");
    return d;
}

// Reads through rowCount() and drugAt(), so the ids come out as the model shows them, with its
// filter and its sort order applied.
QList<qint64> visibleIds(const DrugTableModel& model)
{
    QList<qint64> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.drugAt(row).id);
    return ids;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class DrugTableModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test and each data row, also when a check has failed and left the test
    // early. The fixed time is set through a static call, so without this it would carry over into
    // the next test.
    void cleanup() { Clock::setFixed(std::nullopt); }

    // The rows sit on both sides of each boundary. Stock equal to the reorder level is already
    // low, 30 whole days left still count as expiring, and 31 do not. Days are cut off towards
    // zero, before and after the expiry alike.
    void rowMarks_data()
    {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("reorderLevel");
        QTest::addColumn<qint64>("expiresInSeconds");
        QTest::addColumn<bool>("low");
        QTest::addColumn<qint64>("daysLeft");
        QTest::addColumn<bool>("expiring");
        QTest::addColumn<QRgb>("tint");
        const qint64 day = 24 * 3600;
        // Opaque white stands for a row without a mark. rowMarks() compares it with plain white
        // instead of passing it through AppTheme::tint.
        const QRgb none = 0xFFFFFFFF;
        QTest::newRow("15 units, reorder level 20")
            << qint64(15) << qint64(20) << 200 * day << true << qint64(200) << false << AppTheme::warning;
        QTest::newRow("at the reorder level")
            << qint64(20) << qint64(20) << 200 * day << true << qint64(200) << false << AppTheme::warning;
        QTest::newRow("above it") << qint64(21) << qint64(20) << 200 * day << false << qint64(200) << false
                                  << none;
        // -12 h is half a day, which cuts to 0 and not to -1. The drug has 0 days left and is
        // still marked as expiring.
        QTest::newRow("expired 12 hours ago")
            << qint64(50) << qint64(10) << -12 * 3600LL << false << qint64(0) << true << AppTheme::error;
        // -36 h is -1.5 days and cuts to -1. Rounding down would give -2 and count a day that has
        // not fully passed.
        QTest::newRow("expired 36 hours ago")
            << qint64(50) << qint64(10) << -36 * 3600LL << false << qint64(-1) << true << AppTheme::error;
        // Both marks are set here, and the row can show one colour only: the low stock colour goes
        // before the expiry colour.
        QTest::newRow("expired yesterday and low: orange wins")
            << qint64(3) << qint64(10) << -day << true << qint64(-1) << true << AppTheme::warning;
        // 47 h is one hour short of two days, so one whole day is left.
        QTest::newRow("47 hours ahead")
            << qint64(50) << qint64(10) << 47 * 3600LL << false << qint64(1) << true << AppTheme::error;
        // The last hours that still count: 30 days and 23 hours cut to 30. One hour more gives 31
        // and the mark is gone, as the next row shows.
        QTest::newRow("30 days 23 hours") << qint64(50) << qint64(10) << 30 * day + 23 * 3600 << false
                                          << qint64(30) << true << AppTheme::error;
        QTest::newRow("exactly 31 days")
            << qint64(50) << qint64(10) << 31 * day << false << qint64(31) << false << none;
    }
    void rowMarks()
    {
        QFETCH(qint64, quantity);
        QFETCH(qint64, reorderLevel);
        QFETCH(qint64, expiresInSeconds);
        QFETCH(bool, low);
        QFETCH(qint64, daysLeft);
        QFETCH(bool, expiring);
        QFETCH(QRgb, tint);
        // The expiry is built from the same instant that is passed as the current time, so the
        // difference is exactly expiresInSeconds and no running clock can push a case over its
        // boundary.
        const DrugRowMarks marks =
            DrugRowMarks::of(drug(1, "Probe", quantity, reorderLevel, now.addSecs(expiresInSeconds)), now);
        QCOMPARE(marks.low, low);
        QCOMPARE(marks.daysLeft, daysLeft);
        QCOMPARE(marks.expiring, expiring);
        const QColor expected = tint == 0xFFFFFFFF ? QColor(Qt::white) : AppTheme::tint(tint, 0.05);
        QCOMPARE(marks.rowColor(), expected);
    }

    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qint64>>("found");
        QTest::newRow("AMOX: name, generic name and barcode") << "AMOX" << QList<qint64>{1, 2, 3};
        QTest::newRow("batch number") << "b3" << QList<qint64>{3};
        // Pharmaco is the supplier of drug 3, so an empty result shows that the supplier stays out
        // of the search.
        QTest::newRow("supplier not searched") << "pharmaco" << QList<qint64>{};
        // No searched text has a blank in front of "amox". Trimming the input would turn this into
        // the first case and find all three drugs.
        QTest::newRow("blanks are not trimmed") << " amox" << QList<qint64>{};
        // Matches across the blank in "amoxicillin trihydrate", the generic name of drug 2. In
        // "Amoxicillin 500mg" the blank is followed by a 5, so drug 1 stays out.
        QTest::newRow("inner blank counts") << "n t" << QList<qint64>{2};
        QTest::newRow("empty keeps all") << "" << QList<qint64>{1, 2, 3};
    }
    // Each drug carries "amox" in a different field: the name of 1, the generic name of 2 and the
    // barcode of 3. A field dropped from the search shows up as one missing id.
    void search()
    {
        QFETCH(QString, search);
        QFETCH(QList<qint64>, found);
        Drug a = drug(1, "Amoxicillin 500mg");
        Drug b = drug(2, "Broad Spectrum");
        b.genericName = QStringLiteral("amoxicillin trihydrate");
        Drug c = drug(3, "Cetirizine");
        c.barcode = QStringLiteral("amox-600");
        c.supplier = QStringLiteral("Pharmaco");
        QList<qint64> matched;
        for (const Drug& d : {a, b, c}) {
            if (drugMatches(d, DrugFilter{search, std::nullopt}))
                matched.append(d.id);
        }
        QCOMPARE(matched, found);
    }

    void modelFiltersByTextAndCategoryAndMarksRows()
    {
        Clock::setFixed(now);
        DrugTableModel model;
        // Watches the model's signals and checks its indexes at every change, and reports a breach
        // as a test failure. It has to be attached before the first setDrugs() to see that change
        // too.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A model that was never filled differs from one that was given an empty list, which
        // rowCount() alone could not tell.
        QCOMPARE(model.hasDelivery(), false);
        Drug amox = drug(1, "Amoxicillin", 15, 20);
        amox.genericName = QStringLiteral("Amoxicillin trihydrate");
        Drug expired = drug(2, "Cough Syrup", 50, 10, now.addDays(-1));
        expired.categoryId = 8;
        // 31 days ahead is the first whole day outside the expiring range, so this row must stay
        // white.
        Drug plain = drug(3, "Zinc", 50, 10, now.addDays(31));
        model.setDrugs({amox, expired, plain});
        QVERIFY(model.hasDelivery());
        QCOMPARE(model.rowCount(), 3);

        // Name cell: name, then the generic name as the second line.
        QCOMPARE(model.index(0, DrugTableModel::Name).data().toString(), QStringLiteral("Amoxicillin"));
        QCOMPARE(model.index(0, DrugTableModel::Name).data(DrugTableModel::SecondLineRole).toString(),
                 QStringLiteral("Amoxicillin trihydrate"));
        QCOMPARE(model.index(0, DrugTableModel::SellingPrice).data().toString(),
                 QStringLiteral("UGX 12,500"));
        // Low row: orange, quantity red.
        QCOMPARE(model.index(0, DrugTableModel::BatchNumber).data(Qt::BackgroundRole).value<QColor>(),
                 AppTheme::tint(AppTheme::warning, 0.05));
        QCOMPARE(model.index(0, DrugTableModel::Quantity).data(Qt::ForegroundRole).value<QColor>(),
                 QColor::fromRgb(AppTheme::error));
        // Expired yesterday: red row, "Expired 1 day ago" under the date.
        QCOMPARE(model.index(1, DrugTableModel::ExpiryDate).data().toString(),
                 now.addDays(-1).toString("dd/MM/yyyy"));
        QCOMPARE(model.index(1, DrugTableModel::ExpiryDate).data(DrugTableModel::SecondLineRole).toString(),
                 QStringLiteral("Expired 1 day ago"));
        QCOMPARE(model.index(1, DrugTableModel::Name).data(Qt::BackgroundRole).value<QColor>(),
                 AppTheme::tint(AppTheme::error, 0.05));
        // 31 whole days: no mark at all.
        QCOMPARE(model.index(2, DrugTableModel::ExpiryDate).data(DrugTableModel::SecondLineRole).toString(),
                 QString());
        QCOMPARE(model.index(2, DrugTableModel::Name).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(Qt::white));

        model.setFilter({QStringLiteral("AMOX"), std::nullopt});
        QCOMPARE(visibleIds(model), QList<qint64>{1});
        model.setFilter({QString(), 8});
        QCOMPARE(visibleIds(model), QList<qint64>{2});
        // Text and category must both match. Drug 1 has the text but category 1, and drug 2 has
        // category 8 but not the text, so nothing is left.
        model.setFilter({QStringLiteral("amox"), 8});
        QCOMPARE(visibleIds(model), QList<qint64>{});
        // A new delivery keeps the filter.
        Drug syrup2 = drug(4, "Cough Drops", 5, 10);
        syrup2.categoryId = 8;
        model.setFilter({QString(), 8});
        // No setFilter() follows the delivery: the model itself has to apply the category to the
        // new list, which lets drug 4 in and keeps 1 and 3 out.
        model.setDrugs({amox, expired, plain, syrup2});
        QCOMPARE(visibleIds(model), (QList<qint64>{2, 4}));
    }

    // A heading click sorts by what the cells mean: 9 before 10 before 100 units, UGX 950 before
    // UGX 12,500, 05/03 before 01/11; the third click (column -1) gives the id order back.
    void sortsByValue_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QList<qint64>>("ids");
        // Quantities are 100, 9 and 10 for drugs 1, 2 and 3. Compared as text they would give 10,
        // 100, 9, which is 3, 1, 2.
        QTest::newRow("quantity") << int(DrugTableModel::Quantity) << int(Qt::AscendingOrder)
                                  << QList<qint64>{2, 3, 1};
        QTest::newRow("quantity descending")
            << int(DrugTableModel::Quantity) << int(Qt::DescendingOrder) << QList<qint64>{1, 3, 2};
        // Prices are 12500, 125000 and 950. The cell texts would put "UGX 12,500" and "UGX
        // 125,000" before "UGX 950".
        QTest::newRow("selling price")
            << int(DrugTableModel::SellingPrice) << int(Qt::AscendingOrder) << QList<qint64>{3, 1, 2};
        QTest::newRow("expiry date") << int(DrugTableModel::ExpiryDate) << int(Qt::AscendingOrder)
                                     << QList<qint64>{2, 3, 1};
        // By character code the capital P would come first and give 2, 3, 1.
        QTest::newRow("name ignores case")
            << int(DrugTableModel::Name) << int(Qt::AscendingOrder) << QList<qint64>{3, 2, 1};
        QTest::newRow("own order") << -1 << int(Qt::AscendingOrder) << QList<qint64>{1, 2, 3};
    }
    void sortsByValue()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QList<qint64>, ids);
        Clock::setFixed(now);
        DrugTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Drug a = drug(1, "zinc", 100, 10, QDateTime(QDate(2027, 11, 1), QTime(0, 0)));
        Drug b = drug(2, "Paracetamol", 9, 10, QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
        b.sellingPrice = 125000;
        Drug c = drug(3, "amoxicillin", 10, 10, QDateTime(QDate(2027, 1, 11), QTime(0, 0)));
        c.sellingPrice = 950;
        model.setDrugs({a, b, c});
        model.sort(DrugTableModel::Name, Qt::DescendingOrder); // some other order first
        // Qt carries a persistent index along when a model reorders its rows and reports the
        // moves, but a model reset makes it invalid. The checks below therefore need sort() to
        // move rows without a reset.
        const QPersistentModelIndex followed = model.index(model.rowOfDrug(2), DrugTableModel::Name);
        model.sort(column, Qt::SortOrder(order));
        QCOMPARE(visibleIds(model), ids);
        // The row a view was on stays with its drug.
        QCOMPARE(followed.row(), model.rowOfDrug(2));
        QCOMPARE(followed.data().toString(), QStringLiteral("Paracetamol"));
        // A new delivery keeps the order.
        Drug d = drug(4, "Bandage", 50, 10, QDateTime(QDate(2027, 6, 1), QTime(0, 0)));
        model.setDrugs({a, b, c, d});
        QCOMPARE(model.rowCount(), 4);
        QList<qint64> withNew = visibleIds(model);
        // The place of drug 4 depends on the column sorted by. Without it, the other three must
        // still stand in the expected order.
        withNew.removeOne(4);
        QCOMPARE(withNew, ids);
    }

    void workerRowsFollowTheirSourceList()
    {
        TestEnvironment env;
        Clock::setFixed(now);
        // Waits for the stored drug, so both rows are in the database before the expiring list is
        // asked for.
        auto add = [&](const QString& name, const QDateTime& expiry) {
            DrugsCompanion c;
            c.name = name;
            c.genericName = QStringLiteral("Generic ") + name;
            c.categoryId = 1;
            c.batchNumber = QStringLiteral("BX-") + name;
            c.buyingPrice = 1.0;
            c.sellingPrice = 2.0;
            c.quantity = 5;
            c.expiryDate = expiry;
            c.supplier = QStringLiteral("Acme");
            return TestEnvironment::wait(env.db().createDrug(c));
        };
        const Drug soon = add(QStringLiteral("Soon"), now.addDays(3));
        // One hour past 30 days from now. Seen from the clock moved on by five hours it is 29 days
        // and 20 hours ahead, so a 30-day bound taken at reading time would let it in.
        add(QStringLiteral("Later"), now.addDays(30).addSecs(3600));
        // The expiring list's bound travels with it: made now, the later drug stays out even
        // when the rows are read hours afterwards.
        const auto source = env.db().watchExpiringDrugs();
        Clock::setFixed(now.addSecs(5 * 3600));
        QObject owner;
        QList<DrugListRow> delivered;
        drugListRows(source).listen(&owner, [&](const QList<DrugListRow>& rows) { delivered = rows; });
        // The rows are delivered through the event loop, so the test keeps it turning until the
        // list is filled.
        QTRY_VERIFY(!delivered.isEmpty());
        QCOMPARE(delivered.size(), 1);
        QCOMPARE(delivered[0].drug, soon);
        QCOMPARE(delivered[0].expiryMsecs, soon.expiryDate.toMSecsSinceEpoch());
        // The inventory searches barcode, batch, name and generic name; the sales screen barcode, batch
        // and name.
        QVERIFY(delivered[0].key.inventoryContains("generic soon"));
        QVERIFY(delivered[0].key.inventoryContains("bx-soon"));
        QVERIFY(!delivered[0].key.salesContains("generic"));
        QVERIFY(delivered[0].key.salesContains("soon"));
    }
};

QTEST_MAIN(DrugTableModelTest)
#include "drug_table_model_test.moc"
