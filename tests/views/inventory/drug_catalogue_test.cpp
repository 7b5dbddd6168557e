// The inventory's one drug list behind its three tabs: a sale, an edit, a new and a deleted drug
// each reach the tab models as the change they are, and the tabs always show what a fresh read of
// the database would.
#include "support/drug_fixtures.h"
#include "support/test_environment.h"
#include "util/clock.h"
#include "views/inventory/drug_catalogue.h"
#include "views/inventory/drug_table_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using DrugFixtures::addDrug;

namespace {

const QDateTime now(QDate(2025, 6, 2), QTime(10, 0));

QList<qint64> idsOf(const DrugTableModel& model)
{
    QList<qint64> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.drugAt(row).id);
    return ids;
}

} // namespace

class DrugCatalogueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Clock::setFixed(now); }
    void cleanup() { Clock::setFixed(std::nullopt); }

    void changedInsertedAndDeletedRowsReachTheTabs()
    {
        TestEnvironment env;
        const Drug amox = addDrug(env, {.name = "Amoxil", .quantity = 40});
        const Drug zinc = addDrug(env, {.name = "Zinc", .quantity = 12});
        const Drug ors = addDrug(env, {.name = "ORS", .quantity = 5, .expiry = now.addDays(10)});

        DrugCatalogue catalogue;
        DrugTableModel all(&catalogue, DrugCatalogue::Tab::All);
        DrugTableModel low(&catalogue, DrugCatalogue::Tab::LowStock);
        DrugTableModel expiring(&catalogue, DrugCatalogue::Tab::Expiring);
        QAbstractItemModelTester tester(&all, QAbstractItemModelTester::FailureReportingMode::QtTest);
        catalogue.listen(drugListRows(env.db().watchAllDrugs()), now.addDays(30).toSecsSinceEpoch());
        QTRY_VERIFY(catalogue.hasDelivery());
        QCOMPARE(idsOf(all), (QList<qint64>{amox.id, zinc.id, ors.id}));
        QCOMPARE(idsOf(low), QList<qint64>{ors.id});
        QCOMPARE(idsOf(expiring), QList<qint64>{ors.id});

        // A sale lowers Amoxil's stock: that row changes in place, nothing is rebuilt.
        QSignalSpy changed(&all, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&all, &QAbstractItemModel::modelReset);
        TestEnvironment::wait(env.db().updateDrug(DrugsCompanion{.quantity = 37}, amox.id));
        settle(env);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), 0);
        QCOMPARE(all.index(0, DrugTableModel::Quantity).data().toString(), QStringLiteral("37"));

        // Zinc drops to 10 units: it joins the low-stock tab.
        TestEnvironment::wait(env.db().updateDrug(DrugsCompanion{.quantity = 10}, zinc.id));
        settle(env);
        QCOMPARE(idsOf(low), (QList<qint64>{zinc.id, ors.id}));
        QCOMPARE(all.index(1, DrugTableModel::Quantity).data().toString(), QStringLiteral("10"));

        // A new drug and a deleted one.
        const Drug cipro = addDrug(env, {.name = "Cipro", .quantity = 2});
        settle(env);
        QCOMPARE(idsOf(all), (QList<qint64>{amox.id, zinc.id, ors.id, cipro.id}));
        QCOMPARE(idsOf(low), (QList<qint64>{zinc.id, ors.id, cipro.id}));
        TestEnvironment::wait(env.db().deleteDrug(ors.id));
        settle(env);
        QCOMPARE(idsOf(all), (QList<qint64>{amox.id, zinc.id, cipro.id}));
        QCOMPARE(idsOf(expiring), QList<qint64>{});

        // The search narrows every tab at once, and survives the next change.
        catalogue.setFilter({QStringLiteral("CIP"), std::nullopt});
        QCOMPARE(idsOf(all), QList<qint64>{cipro.id});
        QCOMPARE(idsOf(low), QList<qint64>{cipro.id});
        TestEnvironment::wait(env.db().updateDrug(DrugsCompanion{.quantity = 1}, cipro.id));
        settle(env);
        QCOMPARE(idsOf(low), QList<qint64>{cipro.id});
        QCOMPARE(low.index(0, DrugTableModel::Quantity).data().toString(), QStringLiteral("1"));
    }

    // A long catalogue arrives in slices: the first rows show at once, the rest are appended to
    // each tab (no reset), and the tabs end as a fresh read would make them.
    void aLongListIsAppendedSliceBySlice()
    {
        TestEnvironment env;
        const qint64 expiry = now.addYears(1).toSecsSinceEpoch();
        env.exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
                "INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
                "reorder_level, expiry_date, supplier, unit, created_at, updated_at) "
                "SELECT 'Drug ' || i, 1, 'B' || i, 100, 150, i % 40, 10, ?, 'Acme Supplies', 'piece', ?, ? "
                "FROM n"),
            {expiry, expiry, expiry});

        DrugCatalogue catalogue;
        DrugTableModel all(&catalogue, DrugCatalogue::Tab::All);
        DrugTableModel low(&catalogue, DrugCatalogue::Tab::LowStock);
        QAbstractItemModelTester allTester(&all, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester lowTester(&low, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reset(&all, &QAbstractItemModel::modelReset);
        QSignalSpy appended(&all, &QAbstractItemModel::rowsInserted);
        catalogue.listen(drugListRows(env.db().watchAllDrugs()), now.addDays(30).toSecsSinceEpoch());
        QTRY_VERIFY(all.rowCount() == 2500);
        QCOMPARE(reset.count(), 1); // the first slice only
        QVERIFY(appended.count() >= 1);

        QCOMPARE(qint64(low.rowCount()),
                 env.scalar(QStringLiteral("SELECT COUNT(*) FROM drugs WHERE quantity <= 10")).toLongLong());
        QCOMPARE(low.drugAt(low.rowCount() - 1).id,
                 env.scalar(QStringLiteral("SELECT MAX(id) FROM drugs WHERE quantity <= 10")).toLongLong());

        // A search over the whole list finds rows of the last slice too.
        catalogue.setFilter({QStringLiteral("drug 2499"), std::nullopt});
        QCOMPARE(all.rowCount(), 1);
        QCOMPARE(all.drugAt(0).name, QStringLiteral("Drug 2499"));
    }
};

QTEST_MAIN(DrugCatalogueTest)
#include "drug_catalogue_test.moc"
