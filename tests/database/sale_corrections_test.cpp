// After the sale: voids, returns, the history reads and the cash-up, against the rows they write.
#include "database/operations_cash_up.h"
#include "database/operations_history.h"
#include "database/report_queries.h"
#include "database/sales_activity.h"
#include "services/sale_corrections.h"
#include "services/startup.h"
#include "support/sale_fixtures.h"
#include "support/test_environment.h"
#include "util/clock.h"

#include <QTest>
#include <numeric>

using SaleFixtures::Line;
using SaleFixtures::recordSale;
using SaleFixtures::SaleToRecord;
using SaleFixtures::userId;

namespace {

// The buying price is half the selling price, so a drug at the default 1000 costs 500. The batch
// number comes from the name. The new id is read back as the table's highest, which holds because
// nothing else adds a drug between the two statements.
qint64 addDrug(TestEnvironment& env, const QString& name, qint64 stock, double price = 1000)
{
    // Values bind by position: name, batch, buying price, selling price, stock. Half the price
    // therefore has to come before the price itself; category, expiry date and supplier are fixed
    // in the text.
    env.exec("INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
             "expiry_date, supplier) VALUES (?, 1, ?, ?, ?, ?, 1900000000, 'Acme')",
             {name, QString(name + QStringLiteral("-B1")), price / 2, price, stock});
    return env.scalar("SELECT MAX(id) FROM drugs").toLongLong();
}

qint64 stockOf(TestEnvironment& env, qint64 drugId)
{
    return env.scalar("SELECT quantity FROM drugs WHERE id = ?", {drugId}).toLongLong();
}

// Runs a SELECT through the database's own run() and blocks until the typed records are there. The
// lambda captures the SQL and its arguments by value, so it does not depend on the caller's
// temporaries when it executes.
template <class Record>
QList<Record> rows(TestEnvironment& env, const QString& sql, const QVariantList& args = {})
{
    return TestEnvironment::wait(
        env.db().run([sql, args](Connection& c) { return c.select<Record>(sql, args); }));
}

// An id that is not there gives a default-constructed Sale, as QList::value does, instead of an
// out-of-range access.
Sale saleRow(TestEnvironment& env, qint64 id)
{
    return rows<Sale>(env, "SELECT * FROM sales WHERE id = ?", {id}).value(0);
}

// The newest row is taken by id and not by timestamp. Tests pin the clock to past or future
// moments, so times need not follow the order of writing. An empty table gives a
// default-constructed row.
ActivityLog lastActivity(TestEnvironment& env)
{
    return rows<ActivityLog>(env, "SELECT * FROM activity_logs ORDER BY id DESC LIMIT 1").value(0);
}

// Counts of every table a void or return writes to, to show that a refused one wrote nothing.
QList<qint64> footprint(TestEnvironment& env)
{
    // Four row counts catch inserted or deleted rows; the two sums catch updates in place, a
    // cancelled flag or a changed stock, which leave the counts alone. COALESCE turns the NULL
    // that SUM gives for an empty table into 0.
    return {env.count("sales"),
            env.count("sale_items"),
            env.count("stock_movements"),
            env.count("activity_logs"),
            env.scalar("SELECT COALESCE(SUM(is_cancelled), 0) FROM sales").toLongLong(),
            env.scalar("SELECT COALESCE(SUM(quantity), 0) FROM drugs").toLongLong()};
}

// The error text a future fails with; empty when it succeeds.
template <class T> QString failureOf(QFuture<T> future)
{
    // A standard exception rethrown by the wait becomes text. An operation that wrongly succeeds
    // gives an empty string, so comparing the result with an expected message fails in that case
    // too.
    try {
        TestEnvironment::wait(std::move(future));
    } catch (const std::exception& e) {
        return errorText(e);
    }
    return {};
}

// Approval by user id alone, with no password typed. The test named approval covers the other way,
// by credentials.
Approval asAdmin(TestEnvironment& env)
{
    return Approval::bySignedInUser(userId(env, "admin"));
}

QString adminPassword()
{
    return TestEnvironment::initialPasswords().admin;
}

// Builds a sale line in memory, with no database. The id doubles as the drug id and gives the
// name, so item(1, 2, 1000) is "Drug 1" with a total of 2000. The sale id is fixed at 1 to match
// the Sale that both planner tests build.
SaleItem item(qint64 id, qint64 quantity, double unitPrice)
{
    SaleItem i;
    i.id = id;
    i.saleId = 1;
    i.drugId = id;
    i.drugName = QStringLiteral("Drug %1").arg(id);
    i.quantity = quantity;
    i.unitPrice = unitPrice;
    i.totalPrice = double(quantity) * unitPrice;
    return i;
}

} // namespace

using Quantities = QList<qint64>;
using Prices = QList<double>;

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows of the
// one it is named after. init and cleanup run around every row, so no row sees what an earlier one
// stored. The planner tests work on plain structs; the others go through the database and compare
// the rows it holds afterwards.
class SaleCorrectionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The fixed time is cleared before the environment is built and seeded, so the seed rows
        // do not take a time pinned by some other test.
        Clock::setFixed(std::nullopt);
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
    }
    // Qt Test calls this after a failed test as well. A test that pins the clock and stops at a
    // failed comparison therefore cannot pass its time on to the next one.
    void cleanup()
    {
        m_env.reset();
        Clock::setFixed(std::nullopt);
    }

    // ---- the arithmetic of a return ----

    void returnPlan_data()
    {
        // sold, prices and returned run in parallel, one entry for each line of the sale. kept
        // lists only lines with units left, so it can be shorter: returning {0, 1} of {2, 1} keeps
        // {2}, not {2, 0}.
        QTest::addColumn<Quantities>("sold");
        QTest::addColumn<Prices>("prices");
        QTest::addColumn<double>("discount");
        QTest::addColumn<Quantities>("returned");
        QTest::addColumn<Quantities>("kept");
        QTest::addColumn<double>("keptSubtotal");
        QTest::addColumn<double>("keptDiscount");
        QTest::addColumn<double>("refund");

        // Nothing is kept, so the refund is the whole amount paid: 2 x 1000 + 500 = 2500.
        QTest::newRow("all lines") << Quantities{2, 1} << Prices{1000, 500} << 0.0 << Quantities{2, 1}
                                   << Quantities{} << 0.0 << 0.0 << 2500.0;
        // The refund is what was paid less what the kept lines cost: 2500 - 2000 = 500.
        QTest::newRow("one line") << Quantities{2, 1} << Prices{1000, 500} << 0.0 << Quantities{0, 1}
                                  << Quantities{2} << 2000.0 << 0.0 << 500.0;
        // Of 5 x 1200 + 300 = 6300, three units and the other line stay: 3600 + 300 = 3900, which
        // leaves 2400 to give back.
        QTest::newRow("partial quantity") << Quantities{5, 1} << Prices{1200, 300} << 0.0 << Quantities{2, 0}
                                          << Quantities{3, 1} << 3900.0 << 0.0 << 2400.0;
        // The discount shrinks with the subtotal: 400 x 3000 / 4000 = 300. The customer paid 3600
        // and keeps 2700 worth, so 900 goes back, not the 1000 on the price tag.
        QTest::newRow("discount scaled") << Quantities{4} << Prices{1000} << 400.0 << Quantities{1}
                                         << Quantities{3} << 3000.0 << 300.0 << 900.0;
        // 100 x 2000 / 3000 = 66.67: whole shillings.
        QTest::newRow("discount rounded") << Quantities{3} << Prices{1000} << 100.0 << Quantities{1}
                                          << Quantities{2} << 2000.0 << 67.0 << 967.0;
        // 5 x 1250 / 2500 = 2.5: halves go up.
        QTest::newRow("half rounded up") << Quantities{2} << Prices{1250} << 5.0 << Quantities{1}
                                         << Quantities{1} << 1250.0 << 3.0 << 1248.0;
        // 1 x 0.6 / 1 rounds to 1, above what is kept: the discount stops at the new subtotal.
        QTest::newRow("never above the new subtotal")
            << Quantities{1, 1} << Prices{0.6, 0.4} << 1.0 << Quantities{0, 1} << Quantities{1} << 0.6 << 0.6
            << 0.0;
    }

    // Builds a sale from the row's parallel lists, plans the return, then checks both the row's
    // figures and the rules that hold for every plan.
    void returnPlan()
    {
        QFETCH(Quantities, sold);
        QFETCH(Prices, prices);
        QFETCH(double, discount);
        QFETCH(Quantities, returned);
        QList<SaleItem> items;
        QList<ReturnedLine> back;
        Sale sale;
        sale.id = 1;
        // Line ids start at 1 and are the same in items and back. A line with nothing returned is
        // still passed, with quantity 0, so the planner has to accept zeros as long as some other
        // line has a quantity.
        for (int i = 0; i < sold.size(); ++i) {
            items.append(item(i + 1, sold[i], prices[i]));
            sale.totalAmount += items.last().totalPrice;
            back.append({i + 1, returned[i]});
        }
        sale.discount = discount;
        sale.finalAmount = sale.totalAmount - discount;

        const SaleReturnPlan plan = planReturn(sale, items, back);
        Quantities kept;
        for (const SaleItem& line : plan.kept)
            kept.append(line.quantity);
        QTEST(kept, "kept");
        QTEST(plan.keptSubtotal, "keptSubtotal");
        QTEST(plan.keptDiscount, "keptDiscount");
        // This ties the three kept figures together for every row. When the discount is capped, as
        // in the last row, the kept total comes to 0.6 - 0.6 = 0.
        QCOMPARE(plan.keptTotal, plan.keptSubtotal - plan.keptDiscount);
        QTEST(plan.refund, "refund");
        // Kept lines keep their unit price; a part is priced at it, a whole line keeps its total.
        for (const SaleItem& line : plan.kept)
            QCOMPARE(line.totalPrice, double(line.quantity) * line.unitPrice);
        // The returned lines have to add up to the units asked for, so that none is lost or
        // counted twice when a line is split between kept and returned.
        qint64 returnedUnits = 0;
        for (const SaleItem& line : plan.returned)
            returnedUnits += line.quantity;
        // The qint64 start value makes accumulate add in 64 bits; a plain 0 would make it add in
        // int.
        QCOMPARE(returnedUnits, std::accumulate(returned.begin(), returned.end(), qint64(0)));
    }

    // Every row is played against the same sale: two of Drug 1 at 1000 and one of Drug 2 at 500.
    void returnPlanRefusals_data()
    {
        QTest::addColumn<QList<ReturnedLine>>("returned");
        QTest::addColumn<QString>("message");
        // Three are asked back where two were sold, and the message names the drug and the
        // quantity sold.
        QTest::newRow("more than sold") << QList<ReturnedLine>{{1, 3}} << "Only 2 of Drug 1 were sold";
        QTest::newRow("another sale's line")
            << QList<ReturnedLine>{{9, 1}} << "Item #9 is not part of Sale #1";
        QTest::newRow("negative") << QList<ReturnedLine>{{1, -1}} << "A returned quantity cannot be negative";
        // The two entries add up to 2, which is no more than was sold. What is refused is naming
        // the same line twice, not the total.
        QTest::newRow("named twice") << QList<ReturnedLine>{{1, 1}, {1, 1}}
                                     << "Drug 1 is named twice in the return";
        // A list whose quantities are all zero counts as an empty return, although a zero next to
        // a real quantity is accepted.
        QTest::newRow("nothing") << QList<ReturnedLine>{{1, 0}} << "Choose at least one item to return";
    }

    void returnPlanRefusals()
    {
        QFETCH(QList<ReturnedLine>, returned);
        QFETCH(QString, message);
        // The totals agree with the two lines passed below, 2 x 1000 + 500 = 2500, so that the
        // returned list is the one thing wrong in each row.
        Sale sale;
        sale.id = 1;
        sale.totalAmount = sale.finalAmount = 2500;
        try {
            planReturn(sale, {item(1, 2, 1000), item(2, 1, 500)}, returned);
            // Reached when planReturn accepts the list. The handler below takes ReturnRefused
            // alone; an exception of another type would leave the test unhandled and not pass for
            // a refusal.
            QFAIL("the return was taken");
        } catch (const ReturnRefused& refusal) {
            QCOMPARE(refusal.text(), message);
        }
    }

    // ---- voids ----

    void voidWritesExactlyItsRows()
    {
        // Follows one void through every table: the cancelled flag, the stock, one IN movement for
        // each line and one activity row. Two further attempts on the same sale must then leave
        // all of it as it is.
        TestEnvironment& env = *m_env;
        const qint64 a = addDrug(env, "Amoxil", 10);
        const qint64 b = addDrug(env, "Panadol", 5, 500);
        const qint64 cashier = userId(env, "cashier");
        const qint64 admin = userId(env, "admin");
        // Selling takes the stock from 10 to 8 and from 5 to 4. These are the levels the void has
        // to start from.
        const Sale sale = recordSale(env, {.lines = {{a, 2, 1000}, {b, 1, 500}}, .cashierId = cashier});
        // Taken after the sale, so its own movements are not picked up below. The count serves as
        // an id bound, which works while movement ids run from 1 without gaps.
        const qint64 movementsBefore = env.count("stock_movements");
        const QDateTime at = QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26));
        // The clock is pinned between the sale and the void, so finding this moment on the
        // movements and the activity row shows that the void took its time from the clock.
        Clock::setFixed(at);

        const VoidOutcome outcome =
            TestEnvironment::wait(SaleCorrections::voidSale(env.db(), sale.id, "Wrong drug", asAdmin(env)));

        // Checks the returned object and then the stored row, as either could be updated without
        // the other.
        QVERIFY(outcome.sale.isCancelled);
        QVERIFY(saleRow(env, sale.id).isCancelled);
        QCOMPARE(stockOf(env, a), qint64(10));
        QCOMPARE(stockOf(env, b), qint64(5));
        const QList<StockMovement> in = rows<StockMovement>(
            env, "SELECT * FROM stock_movements WHERE id > ? ORDER BY id", {movementsBefore});
        QCOMPARE(in.size(), 2);
        const QString reason = QStringLiteral("Void of Sale #%1").arg(sale.id);
        // Drug, quantity, stock before, stock after: 2 units on top of 8 give 10, and 1 on top of
        // 4 gives 5. Reading by id also checks that the movements follow the order of the sale's
        // lines.
        const QList<std::tuple<qint64, qint64, qint64, qint64>> expected{{a, 2, 8, 10}, {b, 1, 4, 5}};
        for (int i = 0; i < 2; ++i) {
            const auto [drug, quantity, previous, next] = expected[i];
            QCOMPARE(in[i].drugId, drug);
            QCOMPARE(in[i].movementType, QStringLiteral("IN"));
            QCOMPARE(in[i].quantity, quantity);
            QCOMPARE(in[i].previousStock, previous);
            QCOMPARE(in[i].newStock, next);
            // The column is optional, so the expected text is wrapped as well; a NULL reason then
            // fails the comparison.
            QCOMPARE(in[i].reason, std::optional(reason));
            QCOMPARE(in[i].userId, admin); // the approver, not the cashier
            QCOMPARE(in[i].movementDate, at);
        }
        const ActivityLog log = lastActivity(env);
        // The outcome has to name the row that was really written, and that row has to be the last
        // one.
        QCOMPARE(log.id, outcome.activityId);
        QCOMPARE(log.userId, admin);
        QCOMPARE(log.action, QStringLiteral("Void Sale"));
        QCOMPARE(log.module, QStringLiteral("Sales"));
        // The wording is more than display text: parseCorrection reads the sale, receipt and
        // reason back out of such a text, and the cash-up query further down finds the sale by its
        // opening words.
        QCOMPARE(
            log.details,
            std::optional(
                QStringLiteral("Sale #%1 (%2) voided: Wrong drug").arg(sale.id).arg(sale.receiptNumber)));
        QCOMPARE(log.timestamp, at);
        // Nothing else: the sale's own rows stay as they were.
        QCOMPARE(env.count("sales"), qint64(1));
        QCOMPARE(env.count("sale_items"), qint64(2));

        // A second void, as from another window that had the sale open: refused, nothing written.
        const QList<qint64> before = footprint(env);
        // The refusal names the sale and its receipt. Without it, a repeated void would put the
        // units into stock a second time.
        QCOMPARE(
            failureOf(SaleCorrections::voidSale(env.db(), sale.id, "Again", asAdmin(env))),
            QStringLiteral("Sale #%1 (%2) has already been voided").arg(sale.id).arg(sale.receiptNumber));
        QCOMPARE(footprint(env), before);
        // A return begins with a void of the whole sale, so a voided sale has to turn it away too,
        // with the same message.
        QCOMPARE(
            failureOf(SaleCorrections::returnItems(env.db(), sale.id, {{1, 1}}, "Again", asAdmin(env))),
            QStringLiteral("Sale #%1 (%2) has already been voided").arg(sale.id).arg(sale.receiptNumber));
        QCOMPARE(footprint(env), before);
    }

    // The sale still lists a drug that is no longer in the table. The void has to go through and
    // restock what remains, without failing on the missing drug.
    void voidOfASaleWhoseDrugWasDeleted()
    {
        TestEnvironment& env = *m_env;
        const qint64 kept = addDrug(env, "Amoxil", 10);
        const qint64 gone = addDrug(env, "Panadol", 5);
        const Sale sale = recordSale(env, {.lines = {{kept, 1, 1000}, {gone, 2, 1000}}});
        // The sale wrote a movement for this drug. It goes first, so that no movement points to
        // the drug when the drug is deleted.
        env.exec("DELETE FROM stock_movements WHERE drug_id = ?", {gone});
        TestEnvironment::wait(env.db().deleteDrug(gone));
        // The count is an id bound here too. The deleted movement belonged to the sale's last
        // line, so the ids that remain still end at the count.
        const qint64 movementsBefore = env.count("stock_movements");

        TestEnvironment::wait(SaleCorrections::voidSale(env.db(), sale.id, "Customer left", asAdmin(env)));

        QVERIFY(saleRow(env, sale.id).isCancelled);
        QCOMPARE(stockOf(env, kept), qint64(10));
        const QList<StockMovement> in =
            rows<StockMovement>(env, "SELECT * FROM stock_movements WHERE id > ?", {movementsBefore});
        // One movement for two lines: the missing drug gets none, and the remaining one goes from
        // 9 back to 10.
        QCOMPARE(in.size(), 1);
        QCOMPARE(in[0].drugId, kept);
        QCOMPARE(lastActivity(env).action, QStringLiteral("Void Sale"));
    }

    // error is the text the caller gets, and logged is what the activity log keeps. The log tells
    // the cases apart; the caller's text does not.
    void approval_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password"); // "<admin>" stands for the administrator's password
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("logged"); // the failure's activity row, or empty
        const QString refused = SaleCorrections::notApproved;
        // Empty error and empty logged: the void succeeds and leaves no failure row.
        QTest::newRow("administrator") << "admin"
                                       << "<admin>"
                                       << "Damaged box"
                                       << ""
                                       << "";
        // Every refusal says the same: a colleague's right password is not told from a wrong one.
        QTest::newRow("wrong password")
            << "admin"
            << "not-it"
            << "Damaged box" << refused << "Failed approval for user admin (1 in a row)";
        // It is the user name that differs in letter case here, while the password is the right
        // one. Names are matched exactly, so this counts as an unknown user.
        QTest::newRow("password of another case")
            << "Admin"
            << "<admin>"
            << "Damaged box" << refused << "Failed approval with an unknown user name";
        // The log says that the name was unknown but does not repeat what was typed.
        QTest::newRow("unknown user")
            << "nobody"
            << "<admin>"
            << "Damaged box" << refused << "Failed approval with an unknown user name";
        // The password is the right one for this account, so the refusal comes from the inactive
        // flag alone.
        QTest::newRow("deactivated administrator")
            << "boss"
            << "boss-pass"
            << "Damaged box" << refused << "Failed approval for user boss (inactive account)";
        // The password is right but the role is not enough. The attempt is still counted in the
        // row of failures, and the log adds why it failed.
        QTest::newRow("a cashier's right password")
            << "cashier" << TestEnvironment::initialPasswords().cashier << "Damaged box" << refused
            << "Failed approval for user cashier (1 in a row, an account without the right)";
        // Spaces alone count as no reason. The credentials are right, so this gets its own message
        // and no failed-approval row.
        QTest::newRow("blank reason") << "admin"
                                      << "<admin>"
                                      << "   "
                                      << "A reason is required"
                                      << "";
    }

    // Each row ends in one of three ways: the sale is voided, the request is refused with nothing
    // written, or it is refused with one activity row. The branches at the end follow the error
    // and logged columns.
    void approval()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        QFETCH(QString, error);
        QFETCH(QString, logged);
        TestEnvironment& env = *m_env;
        // The inactive account is created for every row, and before the counts are taken, so that
        // anything createUser writes is not put down to the void.
        TestEnvironment::wait(env.db().createUser({.username = QStringLiteral("boss"),
                                                   .password = AppDatabase::hashPassword("boss-pass"),
                                                   .fullName = QStringLiteral("Old Boss"),
                                                   .email = QStringLiteral("boss@example.com"),
                                                   .phone = QStringLiteral("0700000000"),
                                                   .role = QStringLiteral("Admin"),
                                                   .isActive = false}));
        const qint64 drug = addDrug(env, "Amoxil", 10);
        const Sale sale = recordSale(env, {.lines = {{drug, 1, 1000}}});
        const QList<qint64> before = footprint(env);
        const qint64 rowsBefore = env.count("activity_logs");
        // The marker is replaced by the real password here; every other value is passed on as it
        // stands in the row.
        const QString typed = password == QLatin1String("<admin>") ? adminPassword() : password;
        const qint64 cashierId = userId(env, "cashier");

        // The third argument is the user signed in at the till. The approver may turn out to be
        // nobody, so a failure is recorded under this id.
        const QString failure = failureOf(SaleCorrections::voidSale(
            env.db(), sale.id, reason, Approval::byCredentials(username, typed, cashierId)));

        QCOMPARE(failure, error);
        if (error.isEmpty()) {
            QVERIFY(saleRow(env, sale.id).isCancelled);
            // A successful void is recorded under the person who approved it, not under the
            // cashier who was signed in.
            QCOMPARE(lastActivity(env).userId, userId(env, "admin"));
        } else if (logged.isEmpty()) {
            QCOMPARE(footprint(env), before);
        } else {
            // Nothing stored but the failure's row, under the cashier signed in at the till.
            QCOMPARE(env.count("activity_logs"), rowsBefore + 1);
            const ActivityLog row = lastActivity(env);
            QCOMPARE(row.userId, cashierId);
            QCOMPARE(row.action, QStringLiteral("Failed Approval"));
            QCOMPARE(row.details, std::optional(logged));
            // The footprint cannot be compared in this branch because the failure row changes the
            // activity count, so the sale's flag is read directly.
            QCOMPARE(env.scalar("SELECT is_cancelled FROM sales WHERE id = ?", {sale.id}).toLongLong(), 0);
        }
        // A check is no sign-in: the approver's last sign-in stays as it was.
        QVERIFY(!TestEnvironment::wait(env.db().getUserByUsername("admin"))->lastLogin);
    }

    // With no credentials typed, the signed-in user is the approver, and a cashier lacks the
    // right. The message is the same as for a failed password, but the unchanged footprint shows
    // that no failure row is written on this path.
    void aSignedInCashierCannotApproveAlone()
    {
        TestEnvironment& env = *m_env;
        const Sale sale = recordSale(env, {.lines = {{addDrug(env, "Amoxil", 10), 1, 1000}}});
        const QList<qint64> before = footprint(env);
        QCOMPARE(failureOf(SaleCorrections::voidSale(env.db(), sale.id, "Mistake",
                                                     Approval::bySignedInUser(userId(env, "cashier")))),
                 SaleCorrections::notApproved);
        QCOMPARE(footprint(env), before);
    }

    // ---- returns ----

    void returnVoidsTheSaleAndRecordsTheKeptLines()
    {
        // A partial return is a full void followed by a new sale of what the customer keeps. The
        // checks go through the new sale, its lines, both sets of stock movements and the single
        // activity row.
        TestEnvironment& env = *m_env;
        const qint64 a = addDrug(env, "Amoxil", 10);
        const qint64 b = addDrug(env, "Panadol", 5, 500);
        const qint64 cashier = userId(env, "cashier");
        const qint64 admin = userId(env, "admin");
        // 3 x 1000 + 500 = 3500, less 350, is 3150 paid; the stock falls to 7 and 4. Payment
        // method and customer are set to values that can be recognised when they reappear on the
        // new sale.
        const Sale sale = recordSale(env, {.lines = {{a, 3, 1000}, {b, 1, 500}},
                                           .discount = 350,
                                           .cashierId = cashier,
                                           .paymentMethod = "Mobile Money",
                                           .customerName = QStringLiteral("Jane"),
                                           .customerPhone = QStringLiteral("0772000111")});
        const QList<SaleItem> items =
            rows<SaleItem>(env, "SELECT * FROM sale_items WHERE sale_id = ?", {sale.id});
        // Whole seconds: that is what the file keeps of a date.
        const QDateTime at = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 60);
        // A minute ahead of now: the new sale's receipt number is built from this clock's
        // milliseconds and so differs from one made at the present moment.
        Clock::setFixed(at);

        // One of the three Amoxil goes back. The Panadol line is not named at all and has to be
        // kept whole.
        const ReturnOutcome outcome = TestEnvironment::wait(SaleCorrections::returnItems(
            env.db(), sale.id, {{items[0].id, 1}}, "Wrong strength", asAdmin(env)));

        QVERIFY(saleRow(env, sale.id).isCancelled);
        QCOMPARE(outcome.reason, QStringLiteral("Wrong strength"));
        QCOMPARE(outcome.approverName, QStringLiteral("System Administrator"));
        // outcome.kept is optional and is dereferenced on the next line, so it has to be checked
        // first.
        QVERIFY(outcome.kept);
        // The new sale is read back from the database, so the checks below hold for what was
        // stored and not just for what was returned.
        const Sale kept = saleRow(env, outcome.kept->id);
        QVERIFY(kept.id > sale.id);
        QVERIFY(kept.receiptNumber != sale.receiptNumber);
        QCOMPARE(kept.receiptNumber, QStringLiteral("RCP%1").arg(at.toMSecsSinceEpoch()));
        // The kept lines come to 2 x 1000 + 500 = 2500.
        QCOMPARE(kept.totalAmount, 2500.0);
        QCOMPARE(kept.discount, 250.0); // 350 x 2500 / 3500
        QCOMPARE(kept.finalAmount, 2250.0);
        // 3150 paid less the 2250 of the new sale.
        QCOMPARE(outcome.plan.refund, 900.0);
        QCOMPARE(kept.paymentMethod, QStringLiteral("Mobile Money"));
        QCOMPARE(kept.customerName, std::optional<QString>("Jane"));
        QCOMPARE(kept.customerPhone, std::optional<QString>("0772000111"));
        // The new sale stays with the cashier who made the first one, although the administrator
        // approved the return. Its date is the moment of the return.
        QCOMPARE(kept.cashierId, cashier);
        QCOMPARE(kept.saleDate, at);
        QVERIFY(!kept.isCancelled);
        const QList<SaleItem> keptItems =
            rows<SaleItem>(env, "SELECT * FROM sale_items WHERE sale_id = ? ORDER BY id", {kept.id});
        QCOMPARE(keptItems.size(), 2);
        QCOMPARE(keptItems[0].drugId, a);
        QCOMPARE(keptItems[0].quantity, qint64(2));
        QCOMPARE(keptItems[0].unitPrice, 1000.0);
        QCOMPARE(keptItems[0].totalPrice, 2000.0);
        QCOMPARE(keptItems[1].drugId, b);
        QCOMPARE(keptItems[1].quantity, qint64(1));

        // Stock: all of the sale back in, then the kept units out again.
        QCOMPARE(stockOf(env, a), qint64(8));
        // Panadol goes 4, 5, 4. Nothing of it came back, yet it passes through both steps because
        // the void covers the whole sale.
        QCOMPARE(stockOf(env, b), qint64(4));
        const QList<StockMovement> voidMoves =
            rows<StockMovement>(env, "SELECT * FROM stock_movements WHERE reason = ? ORDER BY id",
                                {QStringLiteral("Void of Sale #%1").arg(sale.id)});
        QCOMPARE(voidMoves.size(), 2);
        // All three units come back in, not just the one returned; the movement out below takes
        // two of them again.
        QCOMPARE(voidMoves[0].quantity, qint64(3));
        QCOMPARE(voidMoves[0].userId, admin);
        const QList<StockMovement> keptMoves =
            rows<StockMovement>(env, "SELECT * FROM stock_movements WHERE reason = ? ORDER BY id",
                                {QStringLiteral("Sale #%1").arg(kept.id)});
        QCOMPARE(keptMoves.size(), 2);
        QCOMPARE(keptMoves[0].movementType, QStringLiteral("OUT"));
        // Starting from 10 shows the order of the steps: the void's stock is back before the new
        // sale takes its units, 10 to 8.
        QCOMPARE(keptMoves[0].previousStock, qint64(10));
        QCOMPARE(keptMoves[0].newStock, qint64(8));

        const ActivityLog log = lastActivity(env);
        QCOMPARE(log.userId, admin);
        QCOMPARE(log.action, QStringLiteral("Return Sale"));
        QCOMPARE(log.module, QStringLiteral("Sales"));
        QCOMPARE(
            log.details,
            std::optional(
                QStringLiteral("Sale #%1 (%2) voided: Return (Wrong strength); kept items in Sale #%3 (%4)")
                    .arg(sale.id)
                    .arg(sale.receiptNumber)
                    .arg(kept.id)
                    .arg(kept.receiptNumber)));
        // The void and the new sale are parts of one return, so neither adds an activity row of
        // its own under this module.
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM activity_logs WHERE module = 'Sales'").toLongLong(),
                 qint64(1));
    }

    // With no unit left there is nothing to sell again, so the correction ends after the void and
    // no second sale is written.
    void returningEverythingIsAVoidWithReasonReturn()
    {
        TestEnvironment& env = *m_env;
        const qint64 a = addDrug(env, "Amoxil", 10);
        const Sale sale = recordSale(env, {.lines = {{a, 2, 1000}}, .discount = 100});
        const qint64 itemId =
            env.scalar("SELECT id FROM sale_items WHERE sale_id = ?", {sale.id}).toLongLong();
        // Counted after the sale was recorded, so any growth would have to come from the return.
        const qint64 salesBefore = env.count("sales");

        const ReturnOutcome outcome = TestEnvironment::wait(
            SaleCorrections::returnItems(env.db(), sale.id, {{itemId, 2}}, "Not needed", asAdmin(env)));

        QVERIFY(!outcome.kept);
        // What was paid goes back, 2000 less the 100 discount, not the price of the goods.
        QCOMPARE(outcome.plan.refund, 1900.0);
        QCOMPARE(env.count("sales"), salesBefore);
        QCOMPARE(stockOf(env, a), qint64(10));
        QCOMPARE(lastActivity(env).details,
                 std::optional(QStringLiteral("Sale #%1 (%2) voided: Return (Not needed); all items returned")
                                   .arg(sale.id)
                                   .arg(sale.receiptNumber)));
    }

    // Most rows build their text with the writing functions and expect the same parts back, which
    // holds the writer and the parser to one format. The older texts are written out because
    // returnDetails takes a reason.
    void correctionTextsReadBack_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("details");
        QTest::addColumn<qint64>("saleId");
        QTest::addColumn<QString>("receiptNumber");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<qint64>("keptSaleId"); // 0: none
        QTest::addColumn<QString>("keptReceiptNumber");
        QTest::newRow("void") << "Void Sale" << SalesActivity::voidDetails(12, "RCP1", "Wrong drug")
                              << qint64(12) << "RCP1"
                              << "Wrong drug" << qint64(0) << "";
        // The reason repeats the shape of a whole void text. The parser has to take sale 7 from
        // the start and leave the 9 inside the reason alone.
        QTest::newRow("reason that looks like a void")
            << "Void Sale" << SalesActivity::voidDetails(7, "RCP2", "see Sale #9 (X) voided: no") << qint64(7)
            << "RCP2"
            << "see Sale #9 (X) voided: no" << qint64(0) << "";
        QTest::newRow("return") << "Return Sale"
                                << SalesActivity::returnDetails(3, "RCP3", "Wrong size", 4, "RCP4")
                                << qint64(3) << "RCP3"
                                << "Wrong size" << qint64(4) << "RCP4";
        // A return puts its reason in brackets, and this reason has brackets of its own. The
        // parser has to stop at the outer closing one, or the reason would be cut short.
        QTest::newRow("return of all")
            << "Return Sale" << SalesActivity::returnDetails(3, "RCP3", "Rash (mild)", std::nullopt, {})
            << qint64(3) << "RCP3"
            << "Rash (mild)" << qint64(0) << "";
        // Rows written before a return asked for its reason.
        QTest::newRow("older return")
            << "Return Sale"
            << "Sale #3 (RCP3) voided: Return; kept items in Sale #4 (RCP4)" << qint64(3) << "RCP3"
            << "" << qint64(4) << "RCP4";
        // Neither a reason nor a kept sale is in this text. Both read as absent, and the rest is
        // still recognised.
        QTest::newRow("older return of all")
            << "Return Sale"
            << "Sale #3 (RCP3) voided: Return; all items returned" << qint64(3) << "RCP3"
            << "" << qint64(0) << "";
    }

    void correctionTextsReadBack()
    {
        QFETCH(QString, action);
        QFETCH(QString, details);
        const auto parsed = SalesActivity::parseCorrection(action, details);
        // parsed is an optional, so this check has to come before the dereferences below.
        QVERIFY(parsed);
        QTEST(parsed->saleId, "saleId");
        QTEST(parsed->receiptNumber, "receiptNumber");
        QTEST(parsed->reason, "reason");
        // A missing kept sale becomes 0, the value the column uses for none.
        QTEST(parsed->keptSaleId.value_or(0), "keptSaleId");
        QTEST(parsed->keptReceiptNumber, "keptReceiptNumber");
        // The action decides whether the text is a correction at all: the same details under
        // another action give no result.
        QVERIFY(!SalesActivity::parseCorrection(QStringLiteral("Login"), details));
    }

    // ---- every figure drops a voided sale, live ----

    void todayAndTheReportsDropAVoidedSaleLive()
    {
        // The watches are opened while both sales stand, and the void comes afterwards. The new
        // figures therefore have to arrive through the open watches, without the test asking
        // again.
        TestEnvironment& env = *m_env;
        const qint64 a = addDrug(env, "Amoxil", 50);
        const qint64 b = addDrug(env, "Panadol", 50, 500);
        const Sale kept = recordSale(env, {.lines = {{a, 1, 1000}}});
        // 2 x 1000 + 4 x 500 = 4000. Panadol appears in this sale alone, so it should drop out of
        // the best sellers once the sale is voided.
        const Sale voided = recordSale(env, {.lines = {{a, 2, 1000}, {b, 4, 500}}});
        const QDateTime start = QDate::currentDate().startOfDay();
        const QDateTime end = start.addDays(1);
        const ReportQueries reports(env.db());
        // Every listener below is attached to this object and writes into the locals that follow
        // by reference.
        QObject owner;
        QList<Sale> today;
        SalesSummary summary;
        ProfitBase profit;
        QList<BestSeller> best;
        DashboardSales dashboard;
        env.db().watchTodaySales().listen(&owner, [&](const QList<Sale>& r) { today = r; });
        // The watch delivers a list; value(0) takes its single record, or a default one if the
        // list is empty.
        reports.watchSalesSummary(start, end).listen(&owner, [&](const QList<SalesSummary>& r) {
            summary = r.value(0);
        });
        reports.watchProfitBase(start, end).listen(&owner, [&](const QList<ProfitBase>& r) {
            profit = r.value(0);
        });
        reports.watchBestSellers(start, end).listen(&owner, [&](const QList<BestSeller>& r) { best = r; });
        reports.watchDashboardSales(QDateTime::currentDateTime())
            .listen(&owner, [&](const QList<DashboardSales>& r) { dashboard = r.value(0); });
        // Results come in through the event loop, and QTRY_COMPARE keeps it running until the
        // value fits or time runs out. Seeing both sales before the void shows that the later 1 is
        // an update and not the first delivery.
        QTRY_COMPARE(today.size(), 2);
        QTRY_COMPARE(summary.count, qint64(2));
        QCOMPARE(TestEnvironment::wait(env.db().getTodayTotalSales()), 5000.0);

        TestEnvironment::wait(SaleCorrections::voidSale(env.db(), voided.id, "Mistake", asAdmin(env)));
        settle(env);

        QTRY_COMPARE(today.size(), 1);
        QCOMPARE(today[0].id, kept.id);
        QCOMPARE(TestEnvironment::wait(env.db().getTodayTotalSales()), 1000.0);
        QTRY_COMPARE(summary.count, qint64(1));
        // These fields arrived in the same record as the count just waited for, so they can be
        // compared at once.
        QCOMPARE(summary.total, 1000.0);
        QCOMPARE(summary.voidedCount, qint64(1));
        // The voided sale is not lost: it moves out of the total and into its own figure, 5000 =
        // 1000 + 4000.
        QCOMPARE(summary.voidedTotal, 4000.0);
        QTRY_COMPARE(profit.revenue, 1000.0);
        QTRY_COMPARE(best.size(), 1);
        QCOMPARE(best[0].drugName, QStringLiteral("Amoxil"));
        // One and not three: the two Amoxil of the voided sale no longer count.
        QCOMPARE(best[0].quantity, qint64(1));
        QTRY_COMPARE(dashboard.today, 1000.0);
    }

    // ---- the history ----

    void historyPagesSortsSearchesAndTotals()
    {
        // Five sales on one day, ten minutes apart, are read back in different orders, pages and
        // searches. The expectations refer to them by index, so the order of the customer list
        // matters.
        TestEnvironment& env = *m_env;
        const qint64 a = addDrug(env, "Amoxil", 100);
        const QDateTime day = QDateTime(QDate(2026, 5, 4), QTime(9, 0));
        QList<Sale> sales;
        // Each entry has a purpose: two names contain "jan" in different letter case, one is
        // empty, and one holds a percent sign. The amounts are out of order, so sorting by amount
        // differs from sorting by time.
        const QList<std::pair<QString, double>> customers{
            {"Jane Nakato", 3000}, {"", 1000}, {"JANET Obbo", 5000}, {"Peter 100%", 2000}, {"Moses", 4000}};
        for (int i = 0; i < customers.size(); ++i) {
            const auto& [name, amount] = customers[i];
            // An empty name is stored as no name at all. The last customer has no "jan" in his
            // name but has it in the phone, so a search for it has to look at both.
            sales.append(
                recordSale(env, {.lines = {{a, 1, amount}},
                                 .customerName = name.isEmpty() ? std::nullopt : std::optional(name),
                                 .customerPhone = i == 4 ? std::optional<QString>("0772JAN") : std::nullopt,
                                 .saleDate = day.addSecs(600 * i)}));
        }
        recordSale(env, {.lines = {{a, 1, 9999}}, .saleDate = day.addDays(1)}); // outside the period
        // The voided sale is the largest one, so it shows up clearly in the status sort and in the
        // totals.
        TestEnvironment::wait(SaleCorrections::voidSale(env.db(), sales[2].id, "Mistake", asAdmin(env)));

        // Runs one page query and waits for it. The inner lambda copies filter, sort, offset and
        // limit, as they are references in the outer one.
        auto read = [&](const SaleHistoryFilter& filter, const SaleHistorySort& sort, qint64 offset,
                        int limit) {
            return TestEnvironment::wait(env.db().run(
                [=](Connection& c) { return Ops::saleHistoryPage(c, filter, sort, offset, limit); }));
        };
        auto ids = [](const QList<SaleHistoryRow>& page) {
            QList<qint64> out;
            for (const SaleHistoryRow& row : page)
                out.append(row.sale.id);
            return out;
        };
        // The whole day, up to its last second, with no search text. The sale of 9999 on the
        // following day falls outside.
        const SaleHistoryFilter all{day.date().startOfDay(), QDateTime(day.date(), QTime(23, 59, 59)), {}};

        // Newest first by default, voided ones included, paged.
        QCOMPARE(ids(read(all, {}, 0, 3)), (QList<qint64>{sales[4].id, sales[3].id, sales[2].id}));
        // The second page starts at offset 3 and holds the two that are left, fewer than the
        // limit.
        QCOMPARE(ids(read(all, {}, 3, 3)), (QList<qint64>{sales[1].id, sales[0].id}));
        // The flag false means ascending: 1000, 2000, 3000, 4000, 5000.
        QCOMPARE(ids(read(all, {SaleHistoryColumn::Amount, false}, 0, 5)),
                 (QList<qint64>{sales[1].id, sales[3].id, sales[0].id, sales[4].id, sales[2].id}));
        // Descending by status puts the voided sale first.
        QCOMPARE(ids(read(all, {SaleHistoryColumn::Status, true}, 0, 1)), QList<qint64>{sales[2].id});
        const QList<SaleHistoryRow> first = read(all, {SaleHistoryColumn::Date, false}, 0, 1);
        QCOMPARE(first[0].cashierName, QStringLiteral("System Administrator"));

        // Any letter case, in the name or the phone; LIKE's own characters match only themselves.
        QCOMPARE(ids(read({all.start, all.end, "jan"}, {}, 0, 10)),
                 (QList<qint64>{sales[4].id, sales[2].id, sales[0].id}));
        // If the percent sign worked as a wildcard, this would look for 100 followed by anything;
        // it has to match the sign in the name.
        QCOMPARE(ids(read({all.start, all.end, "100%"}, {}, 0, 10)), QList<qint64>{sales[3].id});
        // As a wildcard the underscore stands for one character of any kind and would match every
        // name that is not empty. Taken literally, it matches none of the sales.
        QCOMPARE(ids(read({all.start, all.end, "_"}, {}, 0, 10)), QList<qint64>{});
        // The receipt number is searched as well, and a part of it is enough: here, from its sixth
        // character on.
        QCOMPARE(ids(read({all.start, all.end, sales[1].receiptNumber.mid(5)}, {}, 0, 10)),
                 QList<qint64>{sales[1].id});

        const SaleHistoryTotals totals = TestEnvironment::wait(
            env.db().run([=](Connection& c) { return Ops::saleHistoryTotals(c, all); }));
        // The count covers the voided sale but the amount does not: 3000 + 1000 + 2000 + 4000 =
        // 10000, with the remaining 5000 under voided.
        QCOMPARE(totals.count, qint64(5));
        QCOMPARE(totals.amount, 10000.0);
        QCOMPARE(totals.voidedCount, qint64(1));
        QCOMPARE(totals.voidedAmount, 5000.0);
    }

    // Looks at three kinds of sale: one voided outright, one voided by a return, and the one that
    // took its place. The first two tell who approved and why; the third points back.
    void detailsNameTheVoidAndTheReturn()
    {
        TestEnvironment& env = *m_env;
        const qint64 a = addDrug(env, "Amoxil", 100);
        const Sale voided = recordSale(env, {.lines = {{a, 1, 1000}}, .cashierId = userId(env, "cashier")});
        const Sale returned = recordSale(env, {.lines = {{a, 3, 1000}}});
        TestEnvironment::wait(SaleCorrections::voidSale(env.db(), voided.id, "Wrong drug", asAdmin(env)));
        const qint64 itemId =
            env.scalar("SELECT id FROM sale_items WHERE sale_id = ?", {returned.id}).toLongLong();
        const ReturnOutcome outcome = TestEnvironment::wait(
            SaleCorrections::returnItems(env.db(), returned.id, {{itemId, 1}}, "Too many", asAdmin(env)));
        // The result is dereferenced without a check, so this is for ids that exist. The unknown
        // id at the end of the test is read without it.
        auto details = [&](qint64 id) {
            return *TestEnvironment::wait(
                env.db().run([id](Connection& c) { return Ops::saleDetails(c, id); }));
        };

        const SaleDetails v = details(voided.id);
        QVERIFY(v.sale.isCancelled);
        QCOMPARE(v.cashierName, QStringLiteral("Kelmo Cashier"));
        QCOMPARE(v.items.size(), 1);
        QVERIFY(v.voided);
        QCOMPARE(v.voided->action, QStringLiteral("Void Sale"));
        QCOMPARE(v.voided->reason, QStringLiteral("Wrong drug"));
        QCOMPARE(v.voided->approverName, QStringLiteral("System Administrator"));

        const SaleDetails r = details(returned.id);
        QCOMPARE(r.voided->action, QStringLiteral("Return Sale"));
        QCOMPARE(r.voided->reason, QStringLiteral("Too many"));
        // The link runs both ways: the voided sale names the one that holds the kept items, and
        // below, that one names the sale it replaces.
        QCOMPARE(r.voided->keptSaleId, std::optional(outcome.kept->id));
        QCOMPARE(r.voided->keptReceiptNumber, outcome.kept->receiptNumber);
        const SaleDetails k = details(outcome.kept->id);
        QVERIFY(!k.voided);
        QCOMPARE(k.replacesSaleId, std::optional(returned.id));
        QCOMPARE(k.replacesReceiptNumber, returned.receiptNumber);
        QCOMPARE(k.items[0].quantity, qint64(2));
        // An unknown id gives an empty optional and not an error.
        QVERIFY(!TestEnvironment::wait(env.db().run([](Connection& c) { return Ops::saleDetails(c, 999); })));
    }

    // ---- the cash-up ----

    void cashUpAgreesWithAnIndependentComputation()
    {
        // The cash-up is checked three ways: against a separate SQL computation over the same
        // rows, against figures worked out by hand, and for one cashier alone. The sales are
        // placed around the edges of the day to test what belongs to it.
        TestEnvironment& env = *m_env;
        const qint64 a = addDrug(env, "Amoxil", 500);
        const qint64 b = addDrug(env, "Panadol", 500, 500);
        const qint64 cashier = userId(env, "cashier");
        const qint64 admin = userId(env, "admin");
        const QDate day(2026, 6, 10);
        auto at = [](const QDate& d, int h, int m = 0) { return QDateTime(d, QTime(h, m)); };

        // The day before: one sale, voided on the day.
        const Sale yesterday = recordSale(
            env, {.lines = {{a, 2, 1000}}, .cashierId = cashier, .saleDate = at(day.addDays(-1), 18)});
        // This sale and its day are both over, and nothing happens to it later, so it must not
        // show in any figure.
        recordSale(env, {.lines = {{a, 1, 1000}}, .cashierId = cashier, .saleDate = at(day.addDays(-1), 19)});
        // The day: sales by two users in three methods, discounts, a void and a return.
        recordSale(
            env, {.lines = {{a, 3, 1000}}, .discount = 200, .cashierId = cashier, .saleDate = at(day, 8, 5)});
        // Sold and voided on the same day: it counts in the day's sales with 1000 and again in its
        // voids with 1000.
        const Sale toVoid =
            recordSale(env, {.lines = {{b, 2, 500}}, .cashierId = cashier, .saleDate = at(day, 9)});
        // 4000 + 1000 = 5000, less 500, is 4500 paid. It goes through another payment method, so
        // the return must come off that method and not off the cash.
        const Sale toReturn = recordSale(env, {.lines = {{a, 4, 1000}, {b, 2, 500}},
                                               .discount = 500,
                                               .cashierId = cashier,
                                               .paymentMethod = "Mobile Money",
                                               .saleDate = at(day, 10)});
        recordSale(
            env,
            {.lines = {{b, 1, 500}}, .cashierId = admin, .paymentMethod = "Card", .saleDate = at(day, 11)});
        // The last minute of the day still belongs to it.
        recordSale(env, {.lines = {{a, 1, 1000}}, .cashierId = admin, .saleDate = at(day, 23, 59)});
        // Exactly midnight after the day belongs to the next day.
        recordSale(env,
                   {.lines = {{a, 1, 1000}}, .cashierId = cashier, .saleDate = day.addDays(1).startOfDay()});

        // Corrections take their time from the clock, so it is moved before each one. The void at
        // noon is of the previous day's sale: this day gave the money back, so this day carries
        // it.
        Clock::setFixed(at(day, 12));
        TestEnvironment::wait(SaleCorrections::voidSale(env.db(), yesterday.id, "Late void", asAdmin(env)));
        Clock::setFixed(at(day, 13));
        TestEnvironment::wait(SaleCorrections::voidSale(env.db(), toVoid.id, "Wrong drug", asAdmin(env)));
        Clock::setFixed(at(day, 14));
        // The sale has two lines, so the drug is needed to pick the right one.
        const qint64 itemA =
            env.scalar("SELECT id FROM sale_items WHERE sale_id = ? AND drug_id = ?", {toReturn.id, a})
                .toLongLong();
        TestEnvironment::wait(
            SaleCorrections::returnItems(env.db(), toReturn.id, {{itemA, 1}}, "Too many", asAdmin(env)));
        // A sale of the day voided the next day: a sale of this day, a void of the next.
        const Sale voidedTomorrow =
            recordSale(env, {.lines = {{a, 1, 1000}}, .cashierId = cashier, .saleDate = at(day, 15)});
        // One hour into the next day, so the void falls outside the day while its sale, at 15:00,
        // falls inside.
        Clock::setFixed(day.addDays(1).startOfDay().addSecs(3600));
        TestEnvironment::wait(
            SaleCorrections::voidSale(env.db(), voidedTomorrow.id, "Tomorrow", asAdmin(env)));

        // The same figures by plain SQL, written without the code under test.
        const qint64 from = day.startOfDay().toSecsSinceEpoch();
        // The day runs from its first second up to, but not including, the first second of the
        // next. The sale at exactly midnight has this very value and is left out by the <
        // comparisons.
        const qint64 to = day.addDays(1).startOfDay().toSecsSinceEpoch();
        // The kept sale's id after "kept items in Sale #": SQLite's CAST reads the leading digits,
        // PostgreSQL's wants the digits alone; instr(text, part) is strpos(text, part) there.
        const QString keptId =
            env.onServer()
                ? QStringLiteral("CAST(split_part(substr(details, strpos(details, 'kept items in Sale #') + "
                                 "20), ' ', 1) "
                                 "AS INTEGER)")
                : QStringLiteral(
                      "CAST(substr(details, instr(details, 'kept items in Sale #') + 20) AS INTEGER)");
        // The searched words are 20 characters long, so position + 20 is the first digit of the
        // id: "kept items in Sale #4 (RCP4)" gives 4. Returns of everything name no kept sale, and
        // the LIKE leaves them out. A percent sign without a digit after it is no marker for
        // QString::arg, so the patterns survive.
        const QString keptIds =
            QStringLiteral("SELECT %3 FROM activity_logs WHERE action = 'Return Sale' AND details "
                           "LIKE '%kept items in Sale #%' AND timestamp >= %1 AND timestamp < %2")
                .arg(from)
                .arg(to)
                .arg(keptId);
        // Three selects fill different columns with zeros elsewhere, and the outer query adds them
        // up. Sales go by sale date, cancelled ones included, without those created by a return.
        // Voids and returns go by the time of their activity row, under the original sale's
        // cashier and method. The " (" after the id keeps sale 1 from matching sale 12. A return
        // is worth the old final amount less the new one; the LEFT JOIN and COALESCE make that the
        // full amount when nothing was kept.
        const QString expectedSql =
            QStringLiteral("SELECT cashier_id, method, SUM(n), SUM(gross), SUM(disc), SUM(vn), SUM(v), "
                           "SUM(rn), SUM(r) FROM ("
                           " SELECT cashier_id, payment_method AS method, COUNT(*) AS n, SUM(total_amount) "
                           "AS gross, SUM(discount) AS disc,"
                           "  0 AS vn, 0 AS v, 0 AS rn, 0 AS r FROM sales WHERE sale_date >= %1 AND "
                           "sale_date < %2 AND id NOT IN (%3)"
                           "  GROUP BY cashier_id, payment_method"
                           " UNION ALL SELECT s.cashier_id, s.payment_method, 0, 0, 0, COUNT(*), "
                           "SUM(s.final_amount), 0, 0"
                           "  FROM activity_logs a JOIN sales s ON a.details LIKE 'Sale #' || s.id || ' (%'"
                           "  WHERE a.action = 'Void Sale' AND a.timestamp >= %1 AND a.timestamp < %2 GROUP "
                           "BY s.cashier_id, s.payment_method"
                           " UNION ALL SELECT s.cashier_id, s.payment_method, 0, 0, 0, 0, 0, COUNT(*), "
                           "SUM(s.final_amount - COALESCE(k.final_amount, 0))"
                           "  FROM activity_logs a JOIN sales s ON a.details LIKE 'Sale #' || s.id || ' (%'"
                           "  LEFT JOIN sales k ON a.details LIKE '%kept items in Sale #' || k.id || ' (%'"
                           "  WHERE a.action = 'Return Sale' AND a.timestamp >= %1 AND a.timestamp < %2 "
                           "GROUP BY s.cashier_id, s.payment_method"
                           ") AS figures GROUP BY cashier_id, method ORDER BY cashier_id, method")
                .arg(from)
                .arg(to)
                .arg(keptIds);
        // Keyed by cashier and payment method, with the seven figures in the order of the query's
        // columns.
        QMap<QPair<qint64, QString>, QList<double>> expected;
        TestEnvironment::wait(env.db().run([&](Connection& c) {
            c.forEachRow(expectedSql, {}, nullptr, [&](const Row& row) {
                QList<double> figures;
                // Columns 0 and 1 are the key; 2 to 8 are the figures.
                for (int i = 2; i < 9; ++i)
                    figures.append(row.value(i).toDouble());
                expected.insert({row.integer(0), row.text(1)}, figures);
            });
        }));
        // Guards the comparison below: if the query found nothing, two empty maps would count as
        // equal.
        QCOMPARE(expected.size(), 4); // cashier: Cash, Mobile Money; admin: Cash, Card

        // No cashier given means the lines of all of them.
        const CashUp all = TestEnvironment::wait(
            env.db().run([day](Connection& c) { return Ops::cashUp(c, day, std::nullopt); }));
        QMap<QPair<qint64, QString>, QList<double>> actual;
        double expectedCash = 0;
        for (const CashUpLine& line : all.lines) {
            // Same order as the SQL columns, with the counts turned into doubles, so the two maps
            // can be compared as they are.
            actual.insert({line.cashierId, line.paymentMethod},
                          {double(line.salesCount), line.gross, line.discounts, double(line.voidCount),
                           line.voids, double(line.returnCount), line.returns});
            if (line.paymentMethod == QLatin1String("Cash"))
                expectedCash += line.net();
        }
        // Comparing whole maps also catches a missing or an extra line, not just a wrong figure.
        // The doubles are compared exactly, which works because every amount here is a whole
        // number.
        QCOMPARE(actual, expected);
        QCOMPARE(all.expectedCash(), expectedCash);
        // The figures by hand: the cashier's cash took 2800, 1000 and 1000 (voided tomorrow) and gave
        // back 2000 (yesterday's sale) and 1000 (today's void).
        QCOMPARE(actual.value({cashier, "Cash"}), (QList<double>{3, 5000, 200, 2, 3000, 0, 0}));
        // 5000 less 500, kept 4000 less 400: 900 back; the new sale of the kept items is no sale of its own.
        QCOMPARE(actual.value({cashier, "Mobile Money"}), (QList<double>{1, 5000, 500, 0, 0, 1, 900}));

        // One cashier only: the administrator's lines are left out.
        const CashUp own = TestEnvironment::wait(
            env.db().run([day, cashier](Connection& c) { return Ops::cashUp(c, day, cashier); }));
        // Every line has to belong to this cashier, and the count below makes sure the loop did
        // not pass over an empty list.
        for (const CashUpLine& line : own.lines)
            QCOMPARE(line.cashierId, cashier);
        QCOMPARE(own.lines.size(), 2);
        // The position is part of the check: Cash comes before Mobile Money.
        QCOMPARE(own.lines[0].paymentMethod, QStringLiteral("Cash"));
        QCOMPARE(own.lines[0].cashierName, QStringLiteral("Kelmo Cashier"));
    }

private:
    // Created in init and released in cleanup, so each test, and each data row, has an environment
    // of its own.
    std::unique_ptr<TestEnvironment> m_env;
};

// Runs the tests with a core application and no GUI; the event loop it provides is what the waits
// and the watches need. The class with Q_OBJECT is defined in this source file, so its moc output
// has to be included after it.
QTEST_GUILESS_MAIN(SaleCorrectionsTest)
#include "sale_corrections_test.moc"
