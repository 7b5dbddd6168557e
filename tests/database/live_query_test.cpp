// Live queries: when they deliver, what they deliver, and who shares them.
#include "database/operations_sales.h"
#include "support/test_environment.h"
#include "util/clock.h"

#include <QFile>

#include <QTest>

namespace {

// Counts the deliveries of one subscription.
struct Probe {
    int deliveries = 0;
    int errors = 0;
    // Stays at -1 until the first delivery, so it cannot be confused with an empty list, which
    // gives 0.
    qsizetype lastSize = -1;
    QString lastError;
};

// Counts rows and errors through separate callbacks, so a test can tell a failed run from an empty
// one. Both hold the probe by reference, so it has to exist while the subscription can still
// deliver.
template <class T> LiveSubscription* watch(const LiveQuery<T>& query, QObject* context, Probe& probe)
{
    return query.listen(
        context,
        [&probe](const QList<T>& rows) {
            ++probe.deliveries;
            probe.lastSize = rows.size();
        },
        [&probe](const QString& error) {
            ++probe.errors;
            probe.lastError = error;
        });
}

// Sets no reorder level, so the column default applies; the row-list test below shows it acting as
// 10. The expiry of 0 is the epoch, long past. That test also swaps the quantity by searching for
// ", 20, 0,", so if this run of text changes, the replacement finds nothing and the quantity stays
// 20.
const QString insertDrug = QStringLiteral(
    "INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, expiry_date, "
    "supplier) VALUES ('Panadol', 1, 'B1', 1, 2, 20, 0, 'Acme')");

} // namespace

class LiveQueryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deliversOnSubscribeAndAfterAnInsert()
    {
        TestEnvironment env;
        QObject owner;
        Probe drugs, sales;
        watch(env.db().watchAllDrugs(), &owner, drugs);
        watch(env.db().watchTodaySales(), &owner, sales);
        // Waits for both first deliveries, so that later counts start from a known 1 and any
        // further delivery must come from a write.
        QTRY_VERIFY(drugs.deliveries == 1 && sales.deliveries == 1);
        QCOMPARE(drugs.lastSize, 0);

        env.exec(insertDrug);
        // Settling, instead of waiting for a count of 2, also exposes a surplus delivery, because
        // all pending work is done before the check.
        settle(env);
        QCOMPARE(drugs.deliveries, 2);
        QCOMPARE(drugs.lastSize, 1);
        QCOMPARE(sales.deliveries, 1); // other tables' queries are not re-run

        env.exec("INSERT INTO sales (receipt_number, total_amount, final_amount, payment_method, cashier_id) "
                 "VALUES ('R1', 1, 1, 'Cash', 1)");
        settle(env);
        QCOMPARE(drugs.deliveries, 2);
        QCOMPARE(sales.deliveries, 2);
    }

    void writesThatChangeNothingAnnounceNothing()
    {
        TestEnvironment env;
        env.exec(insertDrug);
        QObject owner;
        Probe probe;
        watch(env.db().watchAllDrugs(), &owner, probe);
        QTRY_VERIFY(probe.deliveries == 1);
        // Id 99 does not exist, so the update and the delete match no row and the running query is
        // not told of a change.
        QCOMPARE(TestEnvironment::wait(env.db().updateDrug(DrugsCompanion{.quantity = 3}, 99)), false);
        QCOMPARE(TestEnvironment::wait(env.db().deleteDrug(99)), 0);
        settle(env);
        QCOMPARE(probe.deliveries, 1);
        // An update that changes a row to the same values still counts as a change.
        env.exec("UPDATE drugs SET quantity = quantity WHERE id = 1");
        settle(env);
        QCOMPARE(probe.deliveries, 2);
    }

    void transactionAnnouncesOnceAfterCommit()
    {
        TestEnvironment env;
        env.exec(insertDrug);
        QObject owner;
        Probe drugs, items, movements;
        watch(env.db().watchAllDrugs(), &owner, drugs);
        watch(env.db().watchAllSaleItems(), &owner, items);
        // Built by hand from the SQL text, its arguments and the tables it reads. A write to a
        // table named in that last list is what makes the query run again.
        watch(LiveQuery<StockMovement>(env.db().liveQueries(), "SELECT * FROM stock_movements", {},
                                       {"stock_movements"}),
              &owner, movements);
        QTRY_VERIFY(drugs.deliveries && items.deliveries && movements.deliveries);

        auto sale = env.db().transaction([](Connection& c) {
            SaleDraft draft{.sale = SalesCompanion{.receiptNumber = QStringLiteral("RCP1"),
                                                   .totalAmount = 4.0,
                                                   .finalAmount = 4.0,
                                                   .paymentMethod = QStringLiteral("Cash"),
                                                   .cashierId = 1}};
            // Two items of the same drug, 2.0 each, add up to the total of 4.0. The drug's row is
            // updated twice in one transaction, which would give two deliveries if each statement
            // were announced separately.
            for (int i = 0; i < 2; ++i)
                draft.items.append({.drugId = 1,
                                    .drugName = QStringLiteral("Panadol"),
                                    .batchNumber = QStringLiteral("B1"),
                                    .quantity = 1,
                                    .unitPrice = 2.0,
                                    .totalPrice = 2.0});
            return Ops::recordSale(c, draft);
        });
        TestEnvironment::wait(sale);
        settle(env);
        QCOMPARE(drugs.deliveries, 2); // two stock updates, one announcement
        QCOMPARE(items.deliveries, 2);
        QCOMPARE(items.lastSize, 2);
        QCOMPARE(movements.deliveries, 2);
    }

    void rolledBackTransactionAnnouncesNothing()
    {
        TestEnvironment env;
        QObject owner;
        Probe drugs;
        watch(env.db().watchAllDrugs(), &owner, drugs);
        QTRY_VERIFY(drugs.deliveries == 1);
        auto failing = env.db().transaction([](Connection& c) {
            // This insert succeeds on its own, so the transaction already has a change to drugs
            // when the next statement fails. The rollback must discard both the row and its
            // announcement.
            c.execute(insertDrug);
            c.execute("INSERT INTO no_such_table VALUES (1)");
        });
        // The exception thrown inside the transaction comes out where its result is awaited.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, TestEnvironment::wait(failing));
        settle(env);
        QCOMPARE(drugs.deliveries, 1);
        QCOMPARE(env.count("drugs"), 0);
    }

    void identicalSelectsShareOneQuery()
    {
        TestEnvironment env;
        QObject first, second;
        Probe a, b, c;
        watch(env.db().watchAllDrugs(), &first, a);
        watch(env.db().watchAllDrugs(), &second, b);
        watch(env.db().watchLowStockDrugs(), &second, c);
        // Two subscriptions to the same select count as one running query and the low-stock select
        // is the second. The count is already right before any rows have arrived.
        QCOMPARE(env.db().liveQueries()->runningQueryCount(), 2);
        QTRY_VERIFY(a.deliveries == 1 && b.deliveries == 1 && c.deliveries == 1);
        // A late subscriber of a running query gets its latest rows.
        QObject third;
        Probe late;
        watch(env.db().watchAllDrugs(), &third, late);
        QTRY_VERIFY(late.deliveries == 1);
        QCOMPARE(env.db().liveQueries()->runningQueryCount(), 2);

        // Destroying the listener ends its subscription; the query stops when nobody listens.
        qDeleteAll(second.findChildren<LiveSubscription*>());
        QCOMPARE(env.db().liveQueries()->runningQueryCount(), 1);
        env.exec(insertDrug);
        settle(env);
        // The first owner's subscription sees the insert, while the two that were ended stay at
        // the single delivery they had.
        QCOMPARE(a.deliveries, 2);
        QCOMPARE(b.deliveries, 1);
        QCOMPARE(c.deliveries, 1);
    }

    void failingSelectDeliversItsErrorAndKeepsListening()
    {
        TestEnvironment env;
        QObject owner;
        Probe probe;
        // The select fails when it runs, but the query still names drugs as its table, so a write
        // there makes it run, and fail, again.
        watch(LiveQuery<Drug>(env.db().liveQueries(), "SELECT * FROM drugs WHERE no_such_column = 1", {},
                              {"drugs"}),
              &owner, probe);
        QTRY_VERIFY(probe.errors == 1);
        QVERIFY(probe.lastError.contains("no_such_column"));
        env.exec(insertDrug);
        settle(env);
        QCOMPARE(probe.errors, 2);
        QCOMPARE(probe.deliveries, 0);
    }

    void expiringBoundIsFixedWhenTheQueryIsMade()
    {
        TestEnvironment env;
        const QDateTime now(QDate(2025, 3, 1), QTime(12, 0));
        Clock::setFixed(now);
        // The bound is 30 days after the fixed time, so this drug misses it by an hour. Expiries
        // are stored as whole seconds since the epoch.
        const qint64 expiry = now.addDays(30).addSecs(3600).toSecsSinceEpoch(); // 30 days and an hour ahead
        env.exec("INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
                 "expiry_date, supplier) VALUES ('Late', 1, 'B', 1, 2, 20, ?, 'Acme'), "
                 "('Expired', 1, 'C', 1, 2, 20, ?, 'Acme')",
                 {expiry, now.addDays(-1).toSecsSinceEpoch()});
        QObject owner;
        Probe early;
        const auto madeNow = env.db().watchExpiringDrugs();
        watch(madeNow, &owner, early);
        QTRY_VERIFY(early.deliveries == 1);
        QCOMPARE(early.lastSize, 1); // only the expired drug

        Clock::setFixed(now.addSecs(3 * 3600));
        // Time passing does not run a query again, so a write is needed to show which bound a
        // re-run uses. The quantity itself plays no part in this list.
        env.exec("UPDATE drugs SET quantity = 19");
        settle(env);
        QCOMPARE(early.lastSize, 1); // still the old bound
        Probe later;
        watch(env.db().watchExpiringDrugs(), &owner, later);
        QTRY_VERIFY(later.deliveries == 1);
        // The bound is now 30 days and 3 hours after the first instant, which takes in the drug at
        // 30 days and 1 hour as well as the expired one.
        QCOMPARE(later.lastSize, 2);
        Clock::setFixed(std::nullopt);
    }

    void rowListsDeliverOnlyTheChangedRows_data()
    {
        QTest::addColumn<QString>("write");
        // These three columns are changes as the list sees them, not as the table does: an update
        // can insert a row into the list or remove it.
        QTest::addColumn<QList<qint64>>("inserted");
        QTest::addColumn<QList<qint64>>("removed");
        QTest::addColumn<QList<qint64>>("updated");
        QTest::addColumn<QList<qint64>>("ids"); // the low-stock list afterwards
        // Drugs 1 and 2 hold 5 units (low stock), drug 3 holds 50.
        QTest::newRow("changed") << "UPDATE drugs SET quantity = 4 WHERE id = 2" << QList<qint64>{}
                                 << QList<qint64>{} << QList<qint64>{2} << QList<qint64>{1, 2};
        // Ids 1 to 3 are taken, so the new drug gets 4. Its 3 units put it in the list.
        QTest::newRow("inserted")
            << QString(insertDrug).replace(QStringLiteral(", 20, 0,"), QStringLiteral(", 3, 0,"))
            << QList<qint64>{4} << QList<qint64>{} << QList<qint64>{} << QList<qint64>{1, 2, 4};
        QTest::newRow("deleted") << "DELETE FROM drugs WHERE id = 1" << QList<qint64>{} << QList<qint64>{1}
                                 << QList<qint64>{} << QList<qint64>{2};
        // 10 units against a level of 10 is just enough to enter, so the list reports an insert
        // although the table row already existed.
        QTest::newRow("came into the list")
            << "UPDATE drugs SET quantity = 10 WHERE id = 3" << QList<qint64>{3} << QList<qint64>{}
            << QList<qint64>{} << QList<qint64>{1, 2, 3};
        // 11 is one above the level, so the drug leaves the list and is reported as removed,
        // though it stays in the table.
        QTest::newRow("left the list") << "UPDATE drugs SET quantity = 11 WHERE id = 1" << QList<qint64>{}
                                       << QList<qint64>{1} << QList<qint64>{} << QList<qint64>{2};
        // Drug 1 goes from 5 to 30 and leaves, drug 2 goes from 5 to 1 and stays as updated, and
        // drug 3 goes from 50 to 2 and enters. One delivery has to carry all three kinds of
        // change.
        QTest::newRow("one statement, all three")
            << "UPDATE drugs SET quantity = CASE id WHEN 1 THEN 30 WHEN 2 THEN 1 "
               "ELSE 2 END"
            << QList<qint64>{3} << QList<qint64>{1} << QList<qint64>{2} << QList<qint64>{2, 3};
        // Going from 50 to 60 never touches the list, so the delivery that follows has three empty
        // change lists.
        QTest::newRow("outside the list") << "UPDATE drugs SET quantity = 60 WHERE id = 3" << QList<qint64>{}
                                          << QList<qint64>{} << QList<qint64>{} << QList<qint64>{1, 2};
    }
    void rowListsDeliverOnlyTheChangedRows()
    {
        QFETCH(QString, write);
        QFETCH(QList<qint64>, inserted);
        QFETCH(QList<qint64>, removed);
        QFETCH(QList<qint64>, updated);
        QFETCH(QList<qint64>, ids);
        TestEnvironment env;
        // The tables are empty, so the three drugs get ids 1, 2 and 3, which the data rows name
        // directly.
        for (int quantity : {5, 5, 50})
            env.exec(QString(insertDrug)
                         .replace(QStringLiteral(", 20, 0,"), QStringLiteral(", %1, 0,").arg(quantity)));
        QObject owner;
        QList<RowChanges> deliveries;
        // Points at the list handed to the callback, not at a copy, so the checks below read the
        // patched list itself.
        const QList<Drug>* list = nullptr;
        env.db().watchLowStockDrugs().listenChanges(&owner,
                                                    [&](const QList<Drug>& rows, const RowChanges& changes) {
                                                        list = &rows;
                                                        deliveries.append(changes);
                                                    });
        QTRY_VERIFY(deliveries.size() == 1);
        // The first delivery has no earlier list to differ from, so it is marked as a reset, and
        // the receiver takes the rows whole.
        QVERIFY(deliveries[0].reset);

        env.exec(write);
        settle(env);
        // Every write to the table is delivered, even one that leaves this list as it was.
        QCOMPARE(deliveries.size(), 2);
        const RowChanges& changes = deliveries[1];
        QVERIFY(!changes.reset);
        QCOMPARE(changes.inserted, inserted);
        QCOMPARE(changes.removed, removed);
        QCOMPARE(changes.updated, updated);
        QList<qint64> now;
        for (const Drug& drug : *list)
            now.append(drug.id);
        QCOMPARE(now, ids);
        // The patched list is the one a fresh read gives.
        QCOMPARE(*list, TestEnvironment::wait(env.db().run([](Connection& c) {
            // The literal 10 stands in for each drug's own level, which works here because the
            // inserted drugs all keep the default. Comparing whole rows also catches a patched row
            // with the right id but stale values.
            return c.select<Drug>(QStringLiteral("SELECT * FROM drugs WHERE quantity <= 10 ORDER BY id"));
        })));
    }

    void manyWritesDeliverTheWholeListAgain()
    {
        TestEnvironment env;
        QObject owner;
        QList<RowChanges> deliveries;
        qsizetype size = 0;
        env.db().watchAllDrugs().listenChanges(&owner,
                                               [&](const QList<Drug>& rows, const RowChanges& changes) {
                                                   deliveries.append(changes);
                                                   size = rows.size();
                                               });
        QTRY_VERIFY(deliveries.size() == 1);
        TestEnvironment::wait(env.db().transaction([](Connection& c) {
            // Running up to and including the limit inserts one row more than a table change can
            // list by id, so the exact rows are no longer known and patching is not possible.
            for (size_t i = 0; i <= TableChange::maxRowIds; ++i)
                c.execute(insertDrug);
        }));
        // Waits for the size, not for a number of deliveries, because the full list may arrive in
        // several slices.
        QTRY_VERIFY2(size == qsizetype(TableChange::maxRowIds) + 1,
                     qPrintable(QString::number(size) + " " + QString::number(deliveries.size())));
        QVERIFY(deliveries.back().reset || deliveries.size() > 2); // read again in full (in slices)
        // The first delivery after the write must already be a reset, so that a receiver drops its
        // old rows before taking the new ones.
        QVERIFY(deliveries[1].reset);
    }

    void reopeningRefreshesEveryLiveQuery()
    {
        TestEnvironment env;
        if (env.onServer())
            QSKIP("a file replaced under the connection; a server's data is replaced in a transaction");
        QObject owner;
        Probe probe;
        watch(env.db().watchAllDrugs(), &owner, probe);
        QTRY_VERIFY(probe.deliveries == 1);
        // The callback gets the path of the database file while the connection is closed, the
        // moment at which the file could be replaced.
        TestEnvironment::wait(
            env.db().withConnectionClosed([](const QString& path) { QVERIFY(QFile::exists(path)); }));
        // No row was written, yet the query delivers again: after reopening, the file may hold
        // other data, so earlier rows cannot be relied on.
        QTRY_VERIFY(probe.deliveries == 2);
        // Shows that the subscription survives the reopening and still follows writes made through
        // the new connection.
        env.exec(insertDrug);
        QTRY_VERIFY(probe.deliveries == 3 && probe.lastSize == 1);
    }
};

QTEST_GUILESS_MAIN(LiveQueryTest)
#include "live_query_test.moc"
