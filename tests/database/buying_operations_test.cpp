// Buying: supplier records behind the batches' supplier texts, an order from draft to received over
// two deliveries, invoices and payments, a return to the supplier and its credit note, and the
// buying reports of a period.
#include "database/buying_tables.h"
#include "database/operations_orders.h"
#include "database/operations_stock.h"
#include "database/operations_suppliers.h"
#include "database/stock_queries.h"
#include "database/stock_rules.h"
#include "logic/buying_reads.h"
#include "support/drug_fixtures.h"
#include "support/test_environment.h"
#include "util/clock.h"

#include <QTest>

using namespace BuyingTables;

namespace {

// Hands fn to the database's run(), waits for it and returns its result. The tests use it to call
// the Ops functions, which need a Connection, as if they were plain calls.
template <class F> auto onWorker(TestEnvironment& env, F fn)
{
    return TestEnvironment::wait(env.db().run(fn));
}

// A valid supplier with no id of its own, so saving it asks for a new record; tests change one
// field to make it invalid.
Supplier supplierNamed(const QString& name, qint64 leadTimeDays = 7)
{
    Supplier s;
    s.name = name;
    s.phone = QStringLiteral("0772 100200");
    s.leadTimeDays = leadTimeDays;
    return s;
}

// A row of drugs is one batch, so this is the stock of that batch and not of all batches with the
// same name.
qint64 stockOf(TestEnvironment& env, qint64 drugId)
{
    return env.scalar("SELECT quantity FROM drugs WHERE id = ?", {drugId}).toLongLong();
}

// Reads the order afresh, so changes made since an earlier copy are seen. The result is
// dereferenced unchecked: the id must be that of a stored order.
PurchaseOrder orderOf(TestEnvironment& env, qint64 id)
{
    return *onWorker(env, [id](Connection& c) { return Ops::getPurchaseOrder(c, id); });
}

// Units still expected, by drug name. A drug with nothing outstanding has no entry at all, so an
// empty hash means that no delivery is awaited.
QHash<QString, qint64> onOrder(TestEnvironment& env)
{
    return onWorker(env, [](Connection& c) { return Ops::onOrderByDrug(c); });
}

// Every row of the buying tables and of the stock, to prove that a refused step stored nothing.
QStringList snapshot(TestEnvironment& env)
{
    return onWorker(env, [](Connection& c) {
        QStringList rows;
        QStringList tables{"drugs", "stock_movements"};
        for (const TableInfo* table : BuyingTables::all())
            tables << table->name;
        // Ordering by id makes two snapshots comparable as lists, whatever order the database
        // would return the rows in.
        for (const QString& table : tables)
            c.forEachRow(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table), {}, nullptr,
                         [&](const Row& row) {
                             // The table's name leads the row, so equal values in two tables
                             // cannot be taken for each other.
                             QStringList values{table};
                             for (int k = 0; k < 12; ++k)
                                 values << row.value(k).toString();
                             rows << values.join('|');
                         });
        return rows;
    });
}

} // namespace

// Runs the buying operations against a database and reads the results back, partly through the
// operations and partly with plain SQL, so that a wrong write is not hidden by an equally wrong
// read.
class BuyingOperationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test and again for each data row, so each starts with a new environment
    // and ids do not depend on what ran earlier. The seed has to contain the user "stockmanager",
    // whose id is taken without a check.
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        m_user = TestEnvironment::wait(m_env->db().getUserByUsername("stockmanager"))->id;
    }
    void cleanup()
    {
        // Qt Test calls this after a failed test too, so a clock fixed by one test cannot reach
        // the next.
        m_env.reset();
        Clock::setFixed(std::nullopt);
    }

    // The texts typed on batches become one record per name (case and blanks aside), every batch
    // names it, and a new name reaches every batch's text.
    void suppliersAreRecordsBehindTheBatches()
    {
        TestEnvironment& env = *m_env;
        const Drug amoxil = DrugFixtures::addDrug(env, {.name = "Amoxil"});
        // Written with plain SQL to get a batch whose text was never linked: small letters, a
        // blank at the end and no supplier_id.
        env.exec("UPDATE drugs SET supplier = 'abacus pharma ', supplier_id = NULL WHERE id = ?",
                 {amoxil.id});
        const Drug panadol = DrugFixtures::addDrug(env, {.name = "Panadol"});
        // The same supplier in another spelling; only the supplier is set in the companion, and
        // the batch is picked by the id passed beside it.
        TestEnvironment::wait(
            env.db().updateDrug(DrugsCompanion{.supplier = QStringLiteral("Abacus Pharma")}, panadol.id));
        onWorker(env, [](Connection& c) { Ops::linkSuppliers(c); });

        const QList<Supplier> suppliers = onWorker(env, [](Connection& c) { return Ops::getSuppliers(c); });
        QCOMPARE(suppliers.size(), 2); // Abacus, and "Acme Supplies" of the fixture
        // The record keeps the spelling of the Amoxil batch, without its trailing blank. It is
        // also listed ahead of "Acme Supplies", although capitals come before small letters in a
        // plain byte order.
        QCOMPARE(suppliers[0].name, QString("abacus pharma"));
        QCOMPARE(suppliers[1].name, QString("Acme Supplies"));
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM drugs WHERE supplier_id = ?", {suppliers[0].id}).toInt(),
                 2);

        // The copy keeps the id, which makes saving it a rename of the stored record and not a
        // second supplier.
        Supplier renamed = suppliers[0];
        renamed.name = "Abacus Pharma Ltd";
        TestEnvironment::wait(saveSupplier(env.db(), renamed));
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM drugs WHERE supplier = 'Abacus Pharma Ltd'").toInt(), 2);
        // Differs from the stored name only in case and a leading blank, and still counts as a
        // duplicate. The message repeats the name as typed, but trimmed.
        QCOMPARE(failureOf(
                     [&] { TestEnvironment::wait(saveSupplier(env.db(), supplierNamed(" acme SUPPLIES"))); }),
                 QString("There is already a supplier named acme SUPPLIES"));
        Supplier badMail = supplierNamed("Zed Medical");
        badMail.email = "orders.zed.ug";
        QCOMPARE(failureOf([&] { TestEnvironment::wait(saveSupplier(env.db(), badMail)); }),
                 QString("The e-mail address needs an \"@\""));
    }

    void anOrderIsReceivedInTwoDeliveries()
    {
        TestEnvironment& env = *m_env;
        const qint64 abacus = TestEnvironment::wait(saveSupplier(env.db(), supplierNamed("Abacus Pharma")));
        const Drug amoxil = DrugFixtures::addDrug(env, {.name = "Amoxil", .quantity = 10});
        const Drug panadol = DrugFixtures::addDrug(env, {.name = "Panadol", .quantity = 4});
        // Amoxil is ordered as 100 units in packs of 50, which gives the 2 packs checked below;
        // Panadol as 40 units in packs of 1.
        const QList<qint64> ids = TestEnvironment::wait(createOrders(
            env.db(),
            {{abacus,
              {{0, amoxil.id, "Amoxil", 100, 50, 1200.0}, {0, panadol.id, "Panadol", 40, 1, 80.0}},
              "Urgent"}},
            m_user));
        const qint64 orderId = ids.value(0);
        QCOMPARE(orderOf(env, orderId).status, OrderStatus::draft);
        QCOMPARE(orderOf(env, orderId).lines[0].packs(), 2);
        // A draft already counts as on order, before it is sent to the supplier.
        QCOMPARE(onOrder(env), (QHash<QString, qint64>{{"Amoxil", 100}, {"Panadol", 40}}));
        TestEnvironment::wait(markOrderSent(env.db(), orderId));
        const PurchaseOrder sent = orderOf(env, orderId);
        QCOMPARE(sent.status, OrderStatus::sent);
        QVERIFY(sent.sentAt.has_value());

        // First delivery: 60 Amoxil in a new batch, all the Panadol, with the supplier's invoice.
        const qint64 amoxilLine = sent.lines[0].id, panadolLine = sent.lines[1].id;
        // The supplier is left out and has to come from the order, as the checks on the new batch
        // show. Amoxil opens a batch at a cost of 1150, while Panadol goes into the existing one.
        // The invoice is 60 x 1150 + 40 x 80 = 72200, with Panadol at the order's price.
        DeliveryDraft first{
            "INV-501",
            {{amoxil.id, 60, DeliveryLine::NewBatch{"AMX-9", Clock::now().addYears(2), 1150, 1800},
              amoxilLine},
             {panadol.id, 40, std::nullopt, panadolLine}},
            std::nullopt,
            orderId,
            InvoiceEntry{"INV-501", 72200, Clock::today(), Clock::today().addDays(30)}};
        const DeliveryReceipt one = TestEnvironment::wait(receiveDelivery(env.db(), first, m_user));
        const PurchaseOrder partly = orderOf(env, orderId);
        QCOMPARE(partly.status, OrderStatus::partlyReceived);
        // 60 of the 100 Amoxil have come, so the order stays open for 40. Panadol's line is
        // complete and drops out of the units on order.
        QCOMPARE(partly.lines[0].received, 60);
        QCOMPARE(partly.lines[1].outstanding(), 0);
        QCOMPARE(onOrder(env), (QHash<QString, qint64>{{"Amoxil", 40}}));
        // 4 in stock and 40 delivered: a line without a new batch adds to the batch it names.
        QCOMPARE(stockOf(env, panadol.id), 44);
        // The new batch came from the order's supplier.
        QCOMPARE(env.scalar("SELECT supplier_id FROM drugs WHERE id = ?", {one.batchIds[0]}).toLongLong(),
                 abacus);
        QCOMPARE(env.scalar("SELECT supplier FROM drugs WHERE id = ?", {one.batchIds[0]}).toString(),
                 QString("Abacus Pharma"));

        // Second delivery: the rest of the Amoxil into the batch of the first.
        DeliveryDraft second{"DN-77", {{one.batchIds[0], 40, std::nullopt, amoxilLine}}, abacus, orderId};
        // This draft names the supplier itself, which is accepted because it is the order's own.
        // Its 40 units complete the line, 60 + 40 = 100, and that alone turns the order to
        // received and sets closedAt, with no call to closeOrder().
        TestEnvironment::wait(receiveDelivery(env.db(), second, m_user));
        const PurchaseOrder received = orderOf(env, orderId);
        QCOMPARE(received.status, OrderStatus::received);
        QVERIFY(received.closedAt.has_value());
        QCOMPARE(received.outstandingUnits(), 0);
        QVERIFY(onOrder(env).isEmpty());
        QCOMPARE(stockOf(env, one.batchIds[0]), 100);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM deliveries WHERE order_id = ?", {orderId}).toInt(), 2);
        // 69000 + 40000 + 46000 = 155000. Panadol counts at the 1000 stored on its batch, not at
        // the 80 of the order line, and the second Amoxil delivery takes the 1150 its batch was
        // opened with.
        QCOMPARE(env.scalar("SELECT SUM(quantity * unit_cost) FROM delivery_lines").toDouble(),
                 60 * 1150.0 + 40 * 1000.0 + 40 * 1150.0); // a batch received at its own cost

        // Nothing more is expected: a third delivery is refused and stores nothing.
        const QStringList before = snapshot(env);
        // The same draft once more: it was valid a moment ago, so the order's new status is the
        // only reason to refuse it.
        QCOMPARE(
            failureOf([&] { TestEnvironment::wait(receiveDelivery(env.db(), second, m_user)); }),
            QString("%1 is received: nothing more is expected against it").arg(Buying::orderNumber(orderId)));
        QCOMPARE(snapshot(env), before);
    }

    // What a delivery names beyond its lines must belong together; a refusal stores nothing.
    void aDeliveryMustMatchItsOrder_data()
    {
        // The fault selects the branch that spoils the delivery; the message is the start of the
        // expected error.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        // The number PO-00001 can be written out because each row runs in a new environment, where
        // the first order created gets it.
        QTest::newRow("another supplier") << "supplier"
                                          << "PO-00001 was ordered from Abacus Pharma";
        QTest::newRow("a line of another order") << "line"
                                                 << "Line 1: the order line is not one of PO-00001";
        QTest::newRow("a line without its order") << "no order"
                                                  << "Line 1: choose the order it was delivered against";
        QTest::newRow("a closed order") << "closed"
                                        << "PO-00001 is closed";
        QTest::newRow("an invoice without supplier") << "invoice"
                                                     << "Choose the supplier of the invoice";
        QTest::newRow("an invoice twice") << "invoice twice"
                                          << "Invoice INV-1 of Abacus Pharma is already recorded";
    }
    // Builds a delivery that fits its order, spoils one thing about it and expects the refusal to
    // name that thing.
    void aDeliveryMustMatchItsOrder()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        TestEnvironment& env = *m_env;
        const qint64 abacus = TestEnvironment::wait(saveSupplier(env.db(), supplierNamed("Abacus Pharma")));
        const qint64 zed = TestEnvironment::wait(saveSupplier(env.db(), supplierNamed("Zed Medical")));
        const Drug amoxil = DrugFixtures::addDrug(env, {.name = "Amoxil"});
        // Two orders from the same supplier for the same drug: when a line of the second is used
        // against the first, nothing but the line itself is wrong.
        const QList<qint64> orders =
            TestEnvironment::wait(createOrders(env.db(),
                                               {{abacus, {{0, amoxil.id, "Amoxil", 10, 1, 100.0}}, {}},
                                                {abacus, {{0, amoxil.id, "Amoxil", 5, 1, 100.0}}, {}}},
                                               m_user));
        const qint64 line = orderOf(env, orders[0]).lines[0].id;
        // The valid starting point: the full 10 units against the line of the first order, with
        // the supplier left to the order.
        DeliveryDraft delivery{"INV-1", {{amoxil.id, 10, std::nullopt, line}}, std::nullopt, orders[0]};
        // The "no order" branch clears the order but leaves orderLineId on the line, which is the
        // contradiction it tests. The "invoice" branch replaces the whole draft, so that neither a
        // supplier nor an order is left to tell whose invoice it is.
        if (fault == "supplier")
            delivery.supplierId = zed;
        else if (fault == "line")
            delivery.lines[0].orderLineId = orderOf(env, orders[1]).lines[0].id;
        else if (fault == "no order")
            delivery.orderId.reset();
        else if (fault == "closed")
            TestEnvironment::wait(closeOrder(env.db(), orders[0]));
        else if (fault == "invoice")
            delivery = {"INV-1",
                        {{amoxil.id, 10}},
                        std::nullopt,
                        std::nullopt,
                        InvoiceEntry{"INV-1", 10, Clock::today(), Clock::today()}};
        else if (fault == "invoice twice") {
            // Recorded in small letters and delivered in capitals: invoice numbers are compared
            // without regard to case. The amounts and due days differ, so the supplier and number
            // alone make it a duplicate.
            TestEnvironment::wait(
                addInvoice(env.db(), abacus, {"inv-1", 10, Clock::today(), Clock::today()}));
            delivery.invoice = InvoiceEntry{"INV-1", 1000, Clock::today(), Clock::today().addDays(30)};
        }
        // Taken after the branches, since closing the order and adding the invoice write rows
        // themselves.
        const QStringList before = snapshot(env);
        const QString error =
            failureOf([&] { TestEnvironment::wait(receiveDelivery(env.db(), delivery, m_user)); });
        // Only the start is compared, so a message may go on with further detail; on a mismatch
        // the full text is printed.
        QVERIFY2(error.startsWith(message), qPrintable(error));
        QCOMPARE(snapshot(env), before);
    }

    // Invoices owed, paid in parts; a payment beyond the balance is refused.
    void paymentsReduceWhatIsOwed()
    {
        TestEnvironment& env = *m_env;
        // A fixed day makes "today" 20 May 2026, so the payment days below fall before, on and
        // after it whenever the test runs.
        Clock::setFixed(QDateTime(QDate(2026, 5, 20), QTime(10, 0)));
        const qint64 abacus = TestEnvironment::wait(saveSupplier(env.db(), supplierNamed("Abacus Pharma")));
        const qint64 invoice = TestEnvironment::wait(
            addInvoice(env.db(), abacus, {"A-17", 500000, QDate(2026, 3, 1), QDate(2026, 3, 31)}));
        TestEnvironment::wait(
            addInvoice(env.db(), abacus, {"A-18", 120000, QDate(2026, 5, 1), QDate(2026, 5, 31)}));
        // Leaves 500000 - 200000 = 300000 owed on A-17, the figure the next refusal quotes.
        TestEnvironment::wait(
            recordPayment(env.db(), {invoice, 200000, QDate(2026, 5, 2), "Bank transfer", "TT 881"}, m_user));
        // One shilling more than the balance, to test the limit itself.
        QCOMPARE(failureOf([&] {
                     TestEnvironment::wait(
                         recordPayment(env.db(), {invoice, 300001, QDate(2026, 5, 20), "Cash", {}}, m_user));
                 }),
                 QString("Only UGX 300,000 is owed on invoice A-17"));
        // One day after the fixed today. The amount is well within the balance, so only the day
        // can be refused.
        QCOMPARE(failureOf([&] {
                     TestEnvironment::wait(
                         recordPayment(env.db(), {invoice, 10, QDate(2026, 5, 21), "Cash", {}}, m_user));
                 }),
                 QString("The payment's day cannot be in the future"));
        // Exactly the balance, paid today: both limits include their end value. It also shows that
        // the two refused payments took nothing off the balance.
        TestEnvironment::wait(
            recordPayment(env.db(), {invoice, 300000, QDate(2026, 5, 20), "Cash", {}}, m_user));
        // With true the list holds only invoices that still have a balance; with false the settled
        // A-17 is there as well.
        const QList<SupplierInvoice> owed =
            onWorker(env, [](Connection& c) { return Ops::getInvoices(c, true); });
        QCOMPARE(owed.size(), 1);
        QCOMPARE(owed[0].invoiceNumber, QString("A-18"));
        QCOMPARE(owed[0].balance(), 120000.0);
        QCOMPARE(onWorker(env, [](Connection& c) { return Ops::getInvoices(c, false); }).size(), 2);
    }

    // Near-expiry batches go back to their supplier: the stock leaves with its own reason, the
    // return awaits its credit note until it is recorded.
    void aReturnToTheSupplierAwaitsItsCredit()
    {
        TestEnvironment& env = *m_env;
        const Drug soon = DrugFixtures::addDrug(
            env, {.name = "Amoxil", .quantity = 30, .expiry = Clock::now().addDays(25)});
        const Drug later = DrugFixtures::addDrug(
            env, {.name = "Panadol", .quantity = 12, .expiry = Clock::now().addDays(75)});
        DrugFixtures::addDrug(env, {.name = "Zinnat", .quantity = 5, .expiry = Clock::now().addDays(200)});
        // Names of the batches that expire within the given number of days from today.
        auto nearExpiry = [&](int days) {
            QStringList names;
            for (const NearExpiryBatch& b : onWorker(env, [days](Connection& c) {
                     return Ops::getNearExpiry(c, Clock::today().addDays(days));
                 }))
                names << b.drugName;
            return names;
        };
        // Amoxil has 25 days left and is in all three lists, Panadol with 75 appears only at 90,
        // and Zinnat with 200 in none.
        QCOMPARE(nearExpiry(30), QStringList{"Amoxil"});
        QCOMPARE(nearExpiry(60), QStringList{"Amoxil"});
        QCOMPARE(nearExpiry(90), (QStringList{"Amoxil", "Panadol"}));
        // The supplier that the fixture gives its batches; it is first in the list, as no other
        // has been saved here.
        const qint64 acme = onWorker(env, [](Connection& c) { return Ops::getSuppliers(c); })[0].id;

        const QStringList before = snapshot(env);
        QVERIFY(failureOf([&] {
                    TestEnvironment::wait(createSupplierReturn(
                        env.db(), {acme, "Near expiry", {{soon.id, 30}, {later.id, 13}}}, m_user));
                }).startsWith("Line 2: only 12 units of Panadol"));
        QCOMPARE(snapshot(env), before);

        // 30 + 2 = 32 units at the fixture's cost of 1000 give the value of 32000. The first line
        // empties its batch, the second leaves 12 - 2 = 10.
        const SupplierReturn made = TestEnvironment::wait(
            createSupplierReturn(env.db(), {acme, "Near expiry", {{soon.id, 30}, {later.id, 2}}}, m_user));
        QCOMPARE(made.status, ReturnStatus::awaitingCredit);
        QCOMPARE(made.value, 32 * 1000.0);
        QCOMPARE(made.lines.size(), 2);
        QCOMPARE(stockOf(env, soon.id), 0);
        QCOMPARE(stockOf(env, later.id), 10);
        const QString reason = StockRules::Reason::returnToSupplier(Buying::returnNumber(made.id));
        // Pins the wording and the five-digit number with a fixed example; the line above only
        // builds the text for this return and would follow a change unnoticed.
        QCOMPARE(StockRules::Reason::returnToSupplier(Buying::returnNumber(12)),
                 QString("Returned to supplier RTS-00012"));
        // One movement out for each line, both carrying the number of the return, so the stock
        // history leads back to it.
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM stock_movements WHERE movement_type = 'OUT' AND reason = ?",
                            {reason})
                     .toInt(),
                 2);

        // The supplier credits 31000 for goods worth 32000: the amount may be lower than the value
        // and is stored as given.
        TestEnvironment::wait(recordCredit(env.db(), {made.id, "CN-3301", 31000, Clock::today()}));
        const SupplierReturn credited =
            *onWorker(env, [&](Connection& c) { return Ops::getSupplierReturn(c, made.id); });
        QCOMPARE(credited.status, ReturnStatus::credited);
        QCOMPARE(credited.creditNoteNumber, std::optional<QString>("CN-3301"));
        QCOMPARE(credited.creditAmount, std::optional<double>(31000));
        // A return takes one credit note; another number and a small amount do not make a second
        // one acceptable.
        QCOMPARE(failureOf([&] {
                     TestEnvironment::wait(recordCredit(env.db(), {made.id, "CN-3302", 1, Clock::today()}));
                 }),
                 QString("The credit note of %1 is already recorded").arg(Buying::returnNumber(made.id)));
    }

    // A period's purchases by supplier, its expiry write-offs at cost and its stock-out days.
    void theBuyingReportsOfAPeriod()
    {
        TestEnvironment& env = *m_env;
        const qint64 abacus = TestEnvironment::wait(saveSupplier(env.db(), supplierNamed("Abacus Pharma")));
        // Starts with no stock, so that it counts as out until the delivery below.
        const Drug amoxil = DrugFixtures::addDrug(env, {.name = "Amoxil", .quantity = 0});
        // Already expired three days ago, at a cost of 250 in place of the fixture's 1000, which
        // lets the two drugs be told apart in the sums.
        const Drug expired = DrugFixtures::addDrug(
            env, {.name = "Panadol", .quantity = 8, .expiry = Clock::now().addDays(-3), .buyingPrice = 250});
        TestEnvironment::wait(receiveDelivery(env.db(), {"D-1", {{amoxil.id, 20}}, abacus}, m_user));
        // Neither supplier nor order is named, so this purchase is reported under
        // Buying::noSupplier and not under the supplier of the batch.
        TestEnvironment::wait(receiveDelivery(env.db(), {"D-2", {{expired.id, 2}}}, m_user));
        // Writes off 8 + 2 = 10 units, the two just delivered included.
        TestEnvironment::wait(writeOffExpired(env.db(), {expired.id}, m_user));
        // A day on either side of now, so that everything recorded above lies inside the period.
        const QDateTime start = Clock::now().addDays(-1), end = Clock::now().addDays(1);

        const QList<SupplierPurchases> purchases =
            onWorker(env, [&](Connection& c) { return Ops::purchasesBySupplier(c, start, end); });
        QCOMPARE(purchases.size(), 2);
        QCOMPARE(purchases[0].supplier, QString("Abacus Pharma"));
        QCOMPARE(purchases[0].units, 20);
        QCOMPARE(purchases[0].value, 20 * 1000.0);
        QCOMPARE(purchases[1].supplier, Buying::noSupplier);
        QCOMPARE(purchases[1].value, 2 * 250.0);

        const QList<ExpiryLoss> losses =
            onWorker(env, [&](Connection& c) { return Ops::expiryLosses(c, start, end); });
        QCOMPARE(losses.size(), 1);
        QCOMPARE(losses[0].units, 10);
        // 10 units x 250: the loss is counted at buying price.
        QCOMPARE(losses[0].value(), 2500.0);

        // Today Amoxil was out until its delivery, Panadol since its write-off.
        const QList<ReorderRules::StockOuts> outs = onWorker(
            env, [](Connection& c) { return BuyingReads::stockOuts(c, Clock::today(), Clock::today()); });
        QCOMPARE(outs.size(), 2);
        // The period is a single day, and a drug that was out for part of it counts a full day: 1
        // + 1 = 2. Adding them up leaves the order of the list open.
        QCOMPARE(outs[0].days + outs[1].days, 2);
    }

private:
    // Holds an environment only between init() and cleanup(), so the test functions may
    // dereference it.
    std::unique_ptr<TestEnvironment> m_env;
    // The user recorded as the one who orders, receives, pays and returns; read anew by init(),
    // since each environment has its own users.
    qint64 m_user = 0;
};

// No widgets are used, so the test runs without a display.
QTEST_GUILESS_MAIN(BuyingOperationsTest)
#include "buying_operations_test.moc"
