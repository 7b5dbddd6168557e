// Recording a sale: all of it in one transaction, or nothing.
#include "database/operations_sales.h"
#include "logic/cart.h"
#include "support/sale_fixtures.h"
#include "support/test_environment.h"

#include <QTest>

namespace {

qint64 addDrug(TestEnvironment& env, const QString& name, qint64 stock, double price = 1000)
{
    env.exec("INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
             "expiry_date, supplier) VALUES (?, 1, ?, ?, ?, ?, 1900000000, 'Acme')",
             {name, QString(name + QStringLiteral("-B1")), price / 2, price, stock});
    return env.scalar("SELECT MAX(id) FROM drugs").toLongLong();
}

Drug drugRow(TestEnvironment& env, qint64 id)
{
    return *TestEnvironment::wait(env.db().getDrugById(id));
}

qint64 userId(TestEnvironment& env, const QString& username)
{
    return TestEnvironment::wait(env.db().getUserByUsername(username))->id;
}

QList<StockMovement> movements(TestEnvironment& env)
{
    return TestEnvironment::wait(env.db().run(
        [](Connection& c) { return c.select<StockMovement>("SELECT * FROM stock_movements ORDER BY id"); }));
}

struct Counter {
    int deliveries = 0;
};

template <class T> void count(const LiveQuery<T>& query, QObject* owner, Counter& counter)
{
    query.listen(owner, [&counter](const QList<T>&) { ++counter.deliveries; });
}

// Lets every re-delivery that the finished jobs caused arrive.

} // namespace

class SaleRecordingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
    }
    void cleanup() { m_env.reset(); }

    void storesTheSaleItsItemsStockAndMovements()
    {
        TestEnvironment& env = *m_env;
        const qint64 a = addDrug(env, "Amoxil", 10);
        const qint64 b = addDrug(env, "Panadol", 1);
        const qint64 cashier = userId(env, "cashier");
        Cart cart;
        cart.addToCart(drugRow(env, a));
        cart.addToCart(drugRow(env, a));
        cart.addToCart(drugRow(env, b));
        CheckoutEntries entries;
        entries.discountText = QStringLiteral("500");

        const Sale sale = TestEnvironment::wait(recordSale(
            env.db(), Checkout::buildSaleDraft(cart, entries, cashier, QDateTime::currentDateTime())));

        QVERIFY(sale.id > 0);
        QVERIFY(sale.receiptNumber.startsWith("RCP"));
        QCOMPARE(sale.totalAmount, 3000.0);
        QCOMPARE(sale.discount, 500.0);
        QCOMPARE(sale.finalAmount, 2500.0);
        QCOMPARE(sale.paymentMethod, QStringLiteral("Cash"));
        QVERIFY(!sale.customerName && !sale.customerPhone);
        QCOMPARE(sale.cashierId, cashier);
        QVERIFY(!sale.isCancelled);
        QVERIFY(env.scalar("SELECT customer_name FROM sales").isNull());

        const auto items = TestEnvironment::wait(env.db().run(
            [](Connection& c) { return c.select<SaleItem>("SELECT * FROM sale_items ORDER BY id"); }));
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].saleId, sale.id);
        QCOMPARE(items[0].drugId, a);
        QCOMPARE(items[0].quantity, 2);
        QCOMPARE(items[0].totalPrice, 2000.0);
        QCOMPARE(items[1].drugId, b);

        QCOMPARE(drugRow(env, a).quantity, 8);
        QCOMPARE(drugRow(env, b).quantity, 0);
        const auto moves = movements(env);
        QCOMPARE(moves.size(), 2);
        const QString reason = QStringLiteral("Sale #%1").arg(sale.id);
        QCOMPARE(moves[0].drugId, a);
        QCOMPARE(moves[0].movementType, QStringLiteral("OUT"));
        QCOMPARE(moves[0].quantity, 2);
        QCOMPARE(moves[0].previousStock, 10);
        QCOMPARE(moves[0].newStock, 8);
        QCOMPARE(moves[0].reason, std::optional(reason));
        QCOMPARE(moves[1].drugId, b);
        QCOMPARE(moves[1].previousStock, 1);
        QCOMPARE(moves[1].newStock, 0);
        QCOMPARE(moves[1].quantity, 1);
        QCOMPARE(moves[1].reason, std::optional(reason));
        // The movements name the cashier who sold, not the administrator.
        QVERIFY(cashier != 1);
        QCOMPARE(moves[0].userId, cashier);
        QCOMPARE(moves[1].userId, cashier);
    }

    // The stock is checked again when the sale is stored: a line asking for more than the batch
    // holds now refuses the whole sale, and a refused sale leaves no trace.
    void stockIsLoweredOnlyWhenEnoughIsLeft_data()
    {
        QTest::addColumn<QList<qint64>>("quantities"); // lines of the 5-unit batch
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("refusal");
        const QString short5 = QStringLiteral("Not enough stock for Amoxil (5 left)");
        QTest::newRow("enough stock") << QList<qint64>{2} << false << QString();
        QTest::newRow("exactly the stock") << QList<qint64>{5} << false << QString();
        QTest::newRow("one short") << QList<qint64>{6} << false << short5;
        QTest::newRow("two lines of one batch") << QList<qint64>{3, 3} << false << short5;
        QTest::newRow("drug deleted since") << QList<qint64>{6} << true << QString();
    }
    void stockIsLoweredOnlyWhenEnoughIsLeft()
    {
        QFETCH(QList<qint64>, quantities);
        QFETCH(bool, deleted);
        QFETCH(QString, refusal);
        TestEnvironment& env = *m_env;
        const qint64 a = addDrug(env, "Amoxil", 5);
        const qint64 b = addDrug(env, "Panadol", 10);
        SaleFixtures::SaleToRecord wanted;
        for (qint64 quantity : quantities)
            wanted.lines.append({a, quantity});
        wanted.lines.append({b, 1});
        if (deleted)
            TestEnvironment::wait(env.db().deleteDrug(a));
        const qint64 activityBefore = env.count("activity_logs");

        QString refused;
        std::optional<Sale> sale;
        try {
            sale = SaleFixtures::recordSale(env, wanted);
        } catch (const NotEnoughStock& e) {
            refused = e.text();
        }
        QCOMPARE(refused, refusal);

        if (!refusal.isEmpty()) {
            QCOMPARE(env.count("sales"), 0);
            QCOMPARE(env.count("sale_items"), 0);
            QCOMPARE(env.count("stock_movements"), 0);
            QCOMPARE(env.count("activity_logs"), activityBefore);
            QCOMPARE(drugRow(env, a).quantity, 5);
            QCOMPARE(drugRow(env, b).quantity, 10);
            return;
        }
        QCOMPARE(env.count("sale_items"), quantities.size() + 1);
        QCOMPARE(drugRow(env, b).quantity, 9);
        // One movement per line whose drug is there, each starting where the one before ended.
        QList<std::tuple<qint64, qint64, qint64>> expected; // drug, previous stock, new stock
        qint64 stock = 5;
        for (qint64 quantity : quantities) {
            if (!deleted)
                expected.append({a, stock, stock - quantity});
            stock -= quantity;
        }
        expected.append({b, 10, 9});
        QList<std::tuple<qint64, qint64, qint64>> stored;
        for (const StockMovement& m : movements(env)) {
            QCOMPARE(m.reason, std::optional(QStringLiteral("Sale #%1").arg(sale->id)));
            stored.append({m.drugId, m.previousStock, m.newStock});
        }
        QCOMPARE(stored, expected);
        if (!deleted)
            QCOMPARE(drugRow(env, a).quantity, stock);
    }

    // A receipt number already held (another till, or a return in the same millisecond) is
    // skipped for the next free one; the sale is stored whole.
    void aTakenReceiptNumberIsSkipped()
    {
        TestEnvironment& env = *m_env;
        const qint64 a = addDrug(env, "Amoxil", 10);
        for (const char* taken : {"RCP1736848800123", "RCP1736848800124"})
            env.exec(
                "INSERT INTO sales (receipt_number, total_amount, final_amount, payment_method, cashier_id) "
                "VALUES (?, 1, 1, 'Cash', 1)",
                {QString::fromLatin1(taken)});
        Cart cart;
        cart.addToCart(drugRow(env, a));
        const Sale sale = TestEnvironment::wait(recordSale(
            env.db(), Checkout::buildSaleDraft(cart, {}, 1, QDateTime::fromMSecsSinceEpoch(1736848800123))));
        QCOMPARE(sale.receiptNumber, QStringLiteral("RCP1736848800125"));
        QCOMPARE(env.scalar("SELECT receipt_number FROM sales WHERE id = ?", {sale.id}).toString(),
                 sale.receiptNumber);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM sale_items WHERE sale_id = ?", {sale.id}).toLongLong(), 1);
        QCOMPARE(drugRow(env, a).quantity, 9);
        // A number of another form gives way to the present moment's.
        QVERIFY(Ops::receiptNumberAfter(QStringLiteral("manual-7")).startsWith(QStringLiteral("RCP")));
    }

    void aDeletedDrugKeepsItsLineWithoutAMovement()
    {
        TestEnvironment& env = *m_env;
        const qint64 a = addDrug(env, "Amoxil", 10);
        const qint64 gone = addDrug(env, "Withdrawn", 10);
        Cart cart;
        cart.addToCart(drugRow(env, gone));
        cart.addToCart(drugRow(env, a));
        TestEnvironment::wait(env.db().deleteDrug(gone));

        const Sale sale = TestEnvironment::wait(
            recordSale(env.db(), Checkout::buildSaleDraft(cart, {}, 1, QDateTime::currentDateTime())));
        QCOMPARE(sale.totalAmount, 2000.0);
        QCOMPARE(env.count("sale_items"), 2);
        QCOMPARE(env.scalar("SELECT drug_name FROM sale_items ORDER BY id LIMIT 1").toString(),
                 QStringLiteral("Withdrawn"));
        const auto moves = movements(env);
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves[0].drugId, a);
        QCOMPARE(drugRow(env, a).quantity, 9);
    }

    void aFailureLeavesNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("second line refused") << "line";
        QTest::newRow("second line sold out meanwhile") << "short";
        QTest::newRow("no cashier") << "cashier";
    }
    void aFailureLeavesNothing()
    {
        QFETCH(QString, fault);
        TestEnvironment& env = *m_env;
        const qint64 a = addDrug(env, "Amoxil", 10);
        const qint64 b = addDrug(env, "Panadol", 10);
        Cart cart;
        cart.addToCart(drugRow(env, a));
        cart.addToCart(drugRow(env, b));
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(1736848800123);
        SaleDraft draft = Checkout::buildSaleDraft(cart, {}, 1, moment);
        if (fault == QLatin1String("line")) {
            draft.items[1].drugName.reset(); // refused after the first line has lowered its stock
        } else if (fault == QLatin1String("short")) {
            env.exec("UPDATE drugs SET quantity = 0 WHERE id = ?", {b});
        } else {
            draft.sale.cashierId.reset();
        }
        const qint64 salesBefore = env.count("sales");

        QObject owner;
        Counter drugs, sales, items;
        count(env.db().watchAllDrugs(), &owner, drugs);
        count(env.db().watchSalesBetween(QDateTime::fromSecsSinceEpoch(0),
                                         QDateTime::currentDateTime().addDays(1)),
              &owner, sales);
        count(env.db().watchAllSaleItems(), &owner, items);
        QTRY_VERIFY(drugs.deliveries == 1 && sales.deliveries == 1 && items.deliveries == 1);

        QVERIFY_THROWS_EXCEPTION(DatabaseError, TestEnvironment::wait(recordSale(env.db(), draft)));
        settle(env);

        QCOMPARE(env.count("sales"), salesBefore);
        QCOMPARE(env.count("sale_items"), 0);
        QCOMPARE(env.count("stock_movements"), 0);
        QCOMPARE(drugRow(env, a).quantity, 10);
        QCOMPARE(drugRow(env, b).quantity, fault == QLatin1String("short") ? 0 : 10);
        // A rolled-back sale announces nothing.
        QCOMPARE(drugs.deliveries, 1);
        QCOMPARE(sales.deliveries, 1);
        QCOMPARE(items.deliveries, 1);
    }

    void liveQueriesSeeTheSaleOnceAfterTheCommit()
    {
        TestEnvironment& env = *m_env;
        const qint64 a = addDrug(env, "Amoxil", 10);
        const qint64 b = addDrug(env, "Panadol", 10);
        QObject owner;
        Counter drugs, todaySales, items, users;
        count(env.db().watchAllDrugs(), &owner, drugs);
        count(env.db().watchTodaySales(), &owner, todaySales);
        count(env.db().watchAllSaleItems(), &owner, items);
        count(env.db().watchAllUsers(), &owner, users);
        QTRY_VERIFY(drugs.deliveries == 1 && todaySales.deliveries == 1 && items.deliveries == 1 &&
                    users.deliveries == 1);

        Cart cart;
        cart.addToCart(drugRow(env, a));
        cart.addToCart(drugRow(env, b));
        TestEnvironment::wait(
            recordSale(env.db(), Checkout::buildSaleDraft(cart, {}, 1, QDateTime::currentDateTime())));
        settle(env);

        // Two drug updates, two items and a sale: one re-delivery each, after the commit.
        QCOMPARE(drugs.deliveries, 2);
        QCOMPARE(todaySales.deliveries, 2);
        QCOMPARE(items.deliveries, 2);
        QCOMPARE(users.deliveries, 1);
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(SaleRecordingTest)
#include "sale_recording_test.moc"
