// The drug catalogue's operations: the two stock-alert lists at their bounds, the expiring bound
// fixed when a list is made, the update stamp and deleting a drug that has been sold.
#include "database/operations_sales.h"
#include "support/test_environment.h"
#include "util/clock.h"

#include <QTest>

namespace {

// The expiries in these tests are offsets from this instant, and the tests that depend on the
// current time set the clock to it or to an offset of it, so their results do not change with the
// day they run.
const QDateTime now(QDate(2025, 3, 1), QTime(12, 0));

// Blocks until the insert has finished and returns the id the database gave the row. Drugs added
// by successive calls therefore have ascending ids, which the order checks below rely on.
qint64 addDrug(TestEnvironment& env, const QString& name, qint64 quantity, qint64 reorderLevel,
               const QDateTime& expiry)
{
    DrugsCompanion drug;
    drug.name = name;
    drug.categoryId = 1;
    // "Amoxil" becomes "B-Amoxil", the batch number the sale in the last test has to repeat.
    drug.batchNumber = QStringLiteral("B-") + name;
    drug.buyingPrice = 100.0;
    drug.sellingPrice = 150.0;
    drug.quantity = quantity;
    drug.reorderLevel = reorderLevel;
    drug.expiryDate = expiry;
    drug.supplier = QStringLiteral("Acme");
    return TestEnvironment::wait(env.db().createDrug(drug)).id;
}

// The latest rows of one live list and how often it delivered.
struct ListProbe {
    QList<Drug> rows;
    // Tells an empty first delivery apart from no delivery yet; in both cases the rows are empty.
    int deliveries = 0;
    // Keeps the order of delivery, so comparing the result with a list checks the sorting as well
    // as the membership.
    QList<qint64> ids() const
    {
        QList<qint64> out;
        for (const Drug& d : rows)
            out.append(d.id);
        return out;
    }
};

// The callback holds the probe by reference, so the probe must exist for as long as deliveries can
// arrive. The subscription is tied to the owner and its handle is not kept here.
void watch(const LiveQuery<Drug>& query, QObject* owner, ListProbe& probe)
{
    query.listen(owner, [&probe](const QList<Drug>& rows) {
        probe.rows = rows;
        ++probe.deliveries;
    });
}

// Lets every queued job and delivery finish.

} // namespace

class InventoryOperationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this after each test function and each data row, even a failed one, so a clock
    // fixed by one test cannot leak into the next.
    void cleanup() { Clock::setFixed(std::nullopt); }

    // One rule, as the inventory's marks and the reports judge it: at or below the drug's own
    // reorder level.
    void lowStockIsAtOrBelowTheReorderLevel_data()
    {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("reorderLevel");
        QTest::addColumn<bool>("listed");
        QTest::newRow("10 units, reorder level 10") << qint64(10) << qint64(10) << true;
        // Together with the row of 10 units at level 0, this rules out a fixed threshold: a bound
        // of 10 for all drugs would leave out these 11 units and list those 10.
        QTest::newRow("11 units, reorder level 50") << qint64(11) << qint64(50) << true;
        QTest::newRow("50 units, reorder level 50") << qint64(50) << qint64(50) << true;
        QTest::newRow("51 units, reorder level 50") << qint64(51) << qint64(50) << false;
        QTest::newRow("10 units, reorder level 0") << qint64(10) << qint64(0) << false;
        // 0 is at or below 0, so a reorder level of zero still reports a drug that has run out.
        QTest::newRow("0 units, reorder level 0") << qint64(0) << qint64(0) << true;
        QTest::newRow("negative") << qint64(-3) << qint64(10) << true;
    }
    void lowStockIsAtOrBelowTheReorderLevel()
    {
        QFETCH(qint64, quantity);
        QFETCH(qint64, reorderLevel);
        QFETCH(bool, listed);
        TestEnvironment env;
        // 500 units against a level of 10 never belong in the list, so a query that returned the
        // whole table would fail each row of the test.
        addDrug(env, "Plenty", 500, 10, now.addYears(1));
        const qint64 id = addDrug(env, "Probe", quantity, reorderLevel, now.addYears(1));
        QObject owner;
        ListProbe low;
        watch(env.db().watchLowStockDrugs(), &owner, low);
        // Rows arrive asynchronously. Without this wait the comparison would see the probe's
        // initial empty list and the rows that expect nothing would pass untested. An empty result
        // is delivered too, so the wait also ends for them.
        QTRY_VERIFY(low.deliveries == 1);
        QCOMPARE(low.ids(), listed ? QList<qint64>{id} : QList<qint64>{});
    }

    void expiringListHasNoLowerBound_data()
    {
        // Both offsets count from the same instant: the first sets the probe's expiry, the second
        // how far the clock has moved on when the list is made.
        QTest::addColumn<qint64>("expiresInSeconds");
        QTest::addColumn<qint64>("listMadeAfterSeconds");
        QTest::addColumn<bool>("listed");
        const qint64 day = 24 * 3600;
        QTest::newRow("expired yesterday") << -day << qint64(0) << true;
        QTest::newRow("expired years ago") << -3 * 365 * day << qint64(0) << true;
        // The bound is inclusive: the 30th day to the second is listed, and one second more, in
        // the next row, is not.
        QTest::newRow("exactly 30 days") << 30 * day << qint64(0) << true;
        QTest::newRow("30 days and a second") << 30 * day + 1 << qint64(0) << false;
        QTest::newRow("30 days and an hour") << 30 * day + 3600 << qint64(0) << false;
        // The bound becomes 30 days and 3 hours after the starting instant, so an expiry at 30
        // days and 1 hour now lies inside it. The row before has the same expiry and an unmoved
        // clock, and is not listed.
        QTest::newRow("30 days and an hour, list made 3 hours later")
            << 30 * day + 3600 << qint64(3 * 3600) << true;
    }
    void expiringListHasNoLowerBound()
    {
        QFETCH(qint64, expiresInSeconds);
        QFETCH(qint64, listMadeAfterSeconds);
        QFETCH(bool, listed);
        TestEnvironment env;
        Clock::setFixed(now);
        addDrug(env, "Far", 50, 10, now.addYears(2));
        const qint64 id = addDrug(env, "Probe", 50, 10, now.addSecs(expiresInSeconds));
        // Has to come before the list is made, because the call that makes it reads the clock for
        // its bound.
        Clock::setFixed(now.addSecs(listMadeAfterSeconds));
        QObject owner;
        ListProbe expiring;
        watch(env.db().watchExpiringDrugs(), &owner, expiring);
        QTRY_VERIFY(expiring.deliveries == 1);
        QCOMPARE(expiring.ids(), listed ? QList<qint64>{id} : QList<qint64>{});
    }

    void keptExpiringListChangesOnlyOnWritesAgainstItsOwnBound()
    {
        TestEnvironment env;
        Clock::setFixed(now);
        // One hour past the bound of a list made now, and inside that of a list made two hours
        // later.
        const qint64 late = addDrug(env, "Late", 50, 10, now.addDays(30).addSecs(3600));
        QObject owner;
        ListProbe kept;
        watch(env.db().watchExpiringDrugs(), &owner, kept);
        QTRY_VERIFY(kept.deliveries == 1);
        QVERIFY(kept.rows.isEmpty());

        // Hours pass: nothing is delivered merely because of time.
        Clock::setFixed(now.addSecs(5 * 3600));
        // Lets pending work finish first, so an unchanged count means that nothing was delivered,
        // not that a delivery is still on its way.
        settle(env);
        QCOMPARE(kept.deliveries, 1);

        // A write re-delivers, still against the bound of the moment the list was made.
        const qint64 expired = addDrug(env, "Expired", 50, 10, now.addDays(-2));
        QTRY_VERIFY(kept.deliveries == 2);
        QCOMPARE(kept.ids(), QList<qint64>{expired});

        // A list made now takes the later bound, in ascending id order.
        ListProbe fresh;
        watch(env.db().watchExpiringDrugs(), &owner, fresh);
        QTRY_VERIFY(fresh.deliveries == 1);
        // The late drug comes first because it was added first, although it expires a month after
        // the other: the order is by id, not by expiry.
        QCOMPARE(fresh.ids(), (QList<qint64>{late, expired}));
    }

    void everyOpenListFollowsEditsAndDeletesInIdOrder()
    {
        TestEnvironment env;
        Clock::setFixed(now);
        // All three drugs start at or below level 10 and expire within five days, so each of them
        // is in all three lists before the first edit.
        const qint64 a = addDrug(env, "Aa", 5, 10, now.addDays(3));
        const qint64 b = addDrug(env, "Bb", 8, 10, now.addDays(4));
        const qint64 c = addDrug(env, "Cc", 2, 10, now.addDays(5));
        QObject owner;
        ListProbe all, low, expiring;
        watch(env.db().watchAllDrugs(), &owner, all);
        watch(env.db().watchLowStockDrugs(), &owner, low);
        watch(env.db().watchExpiringDrugs(), &owner, expiring);
        QTRY_VERIFY(all.deliveries == 1 && low.deliveries == 1 && expiring.deliveries == 1);
        QCOMPARE(all.ids(), (QList<qint64>{a, b, c}));

        // An edit that moves the first row's stock up and its expiry out drops it from both alerts.
        DrugsCompanion restock;
        // 400 is above the level of 10, and a year is beyond the 30 days. Fields left unset in the
        // companion keep their stored values.
        restock.quantity = 400;
        restock.expiryDate = now.addYears(1);
        QVERIFY(TestEnvironment::wait(env.db().updateDrug(restock, a)));
        QTRY_VERIFY(all.deliveries == 2 && low.deliveries == 2 && expiring.deliveries == 2);
        QCOMPARE(all.ids(), (QList<qint64>{a, b, c})); // an update does not move a row
        QCOMPARE(low.ids(), (QList<qint64>{b, c}));
        QCOMPARE(expiring.ids(), (QList<qint64>{b, c}));

        // The result is the number of rows deleted. The drug was in all three lists, so each of
        // them delivers once more.
        QCOMPARE(TestEnvironment::wait(env.db().deleteDrug(b)), 1);
        QTRY_VERIFY(all.deliveries == 3 && low.deliveries == 3 && expiring.deliveries == 3);
        QCOMPARE(all.ids(), (QList<qint64>{a, c}));
        QCOMPARE(low.ids(), QList<qint64>{c});
        QCOMPARE(expiring.ids(), QList<qint64>{c});
        const qint64 d = addDrug(env, "Dd", 1, 10, now.addDays(1));
        QVERIFY(d > c); // ids are never reused
        QTRY_VERIFY(all.deliveries == 4);
        QCOMPARE(all.ids(), (QList<qint64>{a, c, d}));
    }

    void updateDrugStampsUpdatedAtAndKeepsCreatedAt_data()
    {
        QTest::addColumn<bool>("changeSomething");
        QTest::newRow("nothing else changes") << false;
        QTest::newRow("quantity 40 to 55") << true;
    }
    void updateDrugStampsUpdatedAtAndKeepsCreatedAt()
    {
        QFETCH(bool, changeSomething);
        TestEnvironment env;
        const qint64 id = addDrug(env, "Amoxil", 40, 10, now.addYears(1));
        // The creation time is read back, not assumed, because the clock was not fixed when the
        // drug was added. The row was just inserted, so the optional holds a value.
        const Drug before = *TestEnvironment::wait(env.db().getDrugById(id));
        // Two days after creation, so a new stamp cannot be mistaken for the one set on insert.
        const QDateTime later = before.createdAt.addDays(2);
        Clock::setFixed(later);

        DrugsCompanion edit;
        if (changeSomething)
            edit.quantity = 55;
        // In the first data row this is the only field set, and the update still succeeds and
        // stamps the drug.
        edit.updatedAt = before.createdAt.addYears(-5); // the caller's stamp is replaced
        QVERIFY(TestEnvironment::wait(env.db().updateDrug(edit, id)));

        const Drug after = *TestEnvironment::wait(env.db().getDrugById(id));
        QCOMPARE(after.updatedAt, later);
        QCOMPARE(after.createdAt, before.createdAt);
        QCOMPARE(after.id, before.id);
        QCOMPARE(after.quantity, changeSomething ? 55 : 40);
        QCOMPARE(after.name, before.name);
        // Changing the quantity from 40 to 55 by an edit writes no stock movement; the sale in the
        // next test does write one.
        QCOMPARE(env.count("stock_movements"), 0);
        // No drug has this id, and an update that matches no row reports false.
        QVERIFY(!TestEnvironment::wait(env.db().updateDrug(edit, id + 100)));
    }

    void deletingASoldDrugLeavesItsHistory()
    {
        TestEnvironment env;
        // The seed data holds no drugs or sales of its own; the counts of 0 and 1 at the end
        // depend on that.
        env.seed();
        const qint64 id = addDrug(env, "Amoxil", 30, 10, now.addYears(1));
        TestEnvironment::wait(env.db().transaction([id](Connection& c) {
            // Two units at 150 make the 300 of both the item and the sale. Recording the sale also
            // writes the stock movement counted below, one for its single item.
            Ops::recordSale(c,
                            SaleDraft{.sale = SalesCompanion{.receiptNumber = QStringLiteral("RCP1"),
                                                             .totalAmount = 300.0,
                                                             .finalAmount = 300.0,
                                                             .paymentMethod = QStringLiteral("Cash"),
                                                             .cashierId = 1},
                                      .items = {SaleItemsCompanion{.drugId = id,
                                                                   .drugName = QStringLiteral("Amoxil"),
                                                                   .batchNumber = QStringLiteral("B-Amoxil"),
                                                                   .quantity = 2,
                                                                   .unitPrice = 150.0,
                                                                   .totalPrice = 300.0}}});
        }));
        QCOMPARE(env.count("stock_movements"), 1);

        QCOMPARE(TestEnvironment::wait(env.db().deleteDrug(id)), 1);
        QVERIFY(!TestEnvironment::wait(env.db().getDrugById(id)).has_value());
        QCOMPARE(env.count("drugs"), 0);
        QCOMPARE(env.count("sales"), 1);
        // The sale item and the stock movement keep the id of a drug that no longer exists, so
        // code that follows these ids must be ready to find no drug.
        QCOMPARE(env.scalar("SELECT drug_id FROM sale_items").toLongLong(), id);
        QCOMPARE(env.scalar("SELECT drug_id FROM stock_movements").toLongLong(), id);
        QCOMPARE(TestEnvironment::wait(env.db().deleteDrug(id)), 0); // a second delete finds nothing
    }
};

QTEST_GUILESS_MAIN(InventoryOperationsTest)
#include "inventory_operations_test.moc"
