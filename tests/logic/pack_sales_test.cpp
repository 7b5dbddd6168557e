// A drug bought by the box and sold by the strip or the tablet, end to end on a real database:
// the stock, the prices, the movements and the receipt lines of each way a pack meets the counter
// and the stock room.
#include "database/app_database.h"
#include "database/operations_corrections.h"
#include "database/operations_history.h"
#include "database/operations_reports.h"
#include "database/operations_sales.h"
#include "database/operations_stock.h"
#include "database/pack_levels.h"
#include "documents/receipt_document.h"
#include "documents/stored_receipts.h"
#include "logic/cart.h"
#include "logic/report_figures.h"
#include "services/stock_entry.h"
#include "support/document_readers.h"
#include "support/test_environment.h"
#include "util/clock.h"

#include <QTest>

namespace {

const QDateTime now(QDate(2026, 3, 2), QTime(10, 0));

struct Pack {
    QString name;
    qint64 size = 0;
    double price = 0;
};

// What a case does with its batch.
enum class Action {
    Sell,    // sells `count` of unit `level`
    Return,  // sells `count` of unit `level`, then `returned` base units of it come back
    Deliver, // a new batch of `count` of unit `level` at `cost` for one of that unit
    Adjust,  // `count` of unit `level` taken off as damaged
};

struct Case {
    QList<Pack> packs; // above the base unit, from the smallest
    qint64 stock = 0;  // base units on the shelf before
    Action action = Action::Sell;
    int level = 0;
    qint64 count = 0;
    qint64 returned = 0;
    double cost = 0;

    qint64 stockAfter = 0; // of the batch sold from or delivered to
    QStringList movements; // "TYPE quantity previous->new", in order
    QString itemUnits;     // the stored line: "quantity x unit_price = total | unit | pack_name pack_size"
    QString receiptLine;   // as the roll receipt prints it
    QString stockText;     // the batch's stock with its pack equivalent
    double buyingPrice = 1000; // of one base unit, afterwards
};

} // namespace

Q_DECLARE_METATYPE(Case)

namespace {

// A batch of tablets (or pieces, without packs) at UGX 500 a base unit, cost UGX 400.
Drug addBatch(TestEnvironment& env, const Case& c)
{
    DrugsCompanion drug{.name = QStringLiteral("Amoxil 500mg"),
                        .categoryId = 1,
                        .batchNumber = QStringLiteral("AMX-1"),
                        .buyingPrice = 400.0,
                        .sellingPrice = 500.0,
                        .quantity = c.stock,
                        .expiryDate = now.addYears(1),
                        .supplier = QStringLiteral("Acme Supplies"),
                        .unit = c.packs.isEmpty() ? QStringLiteral("piece") : QStringLiteral("tablet")};
    FieldValues values = drug.values();
    for (qsizetype i = 0; i < c.packs.size(); ++i) {
        const int name = int(Drug::Column::pack1Name) + int(i) * PackLevels::fieldsPerPack;
        values[name] = c.packs[i].name;
        values[name + 1] = c.packs[i].size;
        values[name + 3] = c.packs[i].price;
    }
    return TestEnvironment::wait(env.db().createDrug(DrugsCompanion::fromValues(values)));
}

QStringList movementsOf(TestEnvironment& env, qint64 drugId)
{
    QStringList out;
    for (const StockMovement& m : TestEnvironment::wait(env.db().run([drugId](Connection& c) {
             return c.select<StockMovement>(
                 QStringLiteral("SELECT * FROM stock_movements WHERE drug_id = ? ORDER BY id"), {drugId});
         })))
        out << QStringLiteral("%1 %2 %3->%4")
                   .arg(m.movementType)
                   .arg(m.quantity)
                   .arg(m.previousStock)
                   .arg(m.newStock);
    return out;
}

QString itemText(const SaleItem& item)
{
    return QStringLiteral("%1 x %2 = %3 | %4 | %5 %6")
        .arg(item.quantity)
        .arg(QString::number(item.unitPrice, 'g', 10))
        .arg(item.totalPrice)
        .arg(item.unit.value_or(QStringLiteral("-")), item.packName.value_or(QStringLiteral("-")))
        .arg(item.packSize ? QString::number(*item.packSize) : QStringLiteral("-"));
}

SaleDetails detailsOf(TestEnvironment& env, qint64 saleId)
{
    return *TestEnvironment::wait(
        env.db().run([saleId](Connection& c) { return Ops::saleDetails(c, saleId); }));
}

// The receipt's item lines as a roll prints them.
QString rollText(const ReceiptData& data)
{
    return Readers::pdfText(ReceiptDocument(data, ReceiptPaper::Roll80).pdfBytes()).simplified();
}

Sale sell(TestEnvironment& env, const Drug& batch, int level, qint64 count)
{
    Cart cart;
    if (cart.addToCart(batch, level) != Cart::AddOutcome::Added)
        return {};
    cart.setQuantity(0, count, {batch}, now);
    return TestEnvironment::wait(recordSale(env.db(), Checkout::buildSaleDraft(cart, {}, 1, now)));
}

} // namespace

class PackSalesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Clock::setFixed(now); }
    void cleanup() { Clock::setFixed(std::nullopt); }

    void conversions_data()
    {
        QTest::addColumn<Case>("c");
        const QList<Pack> stripAndBox{{"strip", 10, 4500}, {"box", 100, 40000}};
        QTest::newRow("base only") << Case{.stock = 50,
                                           .count = 3,
                                           .stockAfter = 47,
                                           .movements = {"OUT 3 50->47"},
                                           .itemUnits = "3 x 500 = 1500 | - | - -",
                                           .receiptLine = "3 x UGX 500 UGX 1,500",
                                           .stockText = "47",
                                           .buyingPrice = 400};
        QTest::newRow("strip of 10 and box of 100")
            << Case{.packs = stripAndBox,
                    .stock = 300,
                    .level = 1,
                    .count = 2,
                    .stockAfter = 280,
                    .movements = {"OUT 20 300->280"},
                    .itemUnits = "20 x 450 = 9000 | tablet | strip 10",
                    .receiptLine = "2 strips (20 tab) x UGX 4,500 UGX 9,000",
                    .stockText = "280 tab = 2 box 8 strip",
                    .buyingPrice = 400};
        QTest::newRow("a box of 30 with no strip")
            << Case{.packs = {{"box", 30, 10000}},
                    .stock = 90,
                    .level = 1,
                    .count = 1,
                    .stockAfter = 60,
                    .movements = {"OUT 30 90->60"},
                    .itemUnits = "30 x 333.3333333 = 10000 | tablet | box 30",
                    .receiptLine = "1 box (30 tab) x UGX 10,000 UGX 10,000",
                    .stockText = "60 tab = 2 box",
                    .buyingPrice = 400};
        QTest::newRow("selling 3 tablets from a full box")
            << Case{.packs = stripAndBox,
                    .stock = 100,
                    .count = 3,
                    .stockAfter = 97,
                    .movements = {"OUT 3 100->97"},
                    .itemUnits = "3 x 500 = 1500 | tablet | - -",
                    .receiptLine = "3 tab x UGX 500 UGX 1,500",
                    .stockText = "97 tab = 9 strip 7 tab",
                    .buyingPrice = 400};
        // The sale is voided and what is kept sold again; the slip reads what came back.
        QTest::newRow("returning 3 tablets")
            << Case{.packs = stripAndBox,
                    .stock = 100,
                    .action = Action::Return,
                    .count = 5,
                    .returned = 3,
                    .stockAfter = 98,
                    .movements = {"OUT 5 100->95", "IN 5 95->100", "OUT 2 100->98"},
                    .itemUnits = "3 x 500 = 1500 | tablet | - -",
                    .receiptLine = "3 tab x UGX 500 UGX 1,500",
                    .stockText = "98 tab = 9 strip 8 tab",
                    .buyingPrice = 400};
        // The cost of a tablet is the box's share, kept exact: 60 of them are worth the two boxes.
        QTest::newRow("a delivery of 2 boxes at a box cost that does not divide evenly")
            << Case{.packs = {{"box", 30, 12000}},
                    .stock = 15,
                    .action = Action::Deliver,
                    .level = 1,
                    .count = 2,
                    .cost = 10000,
                    .stockAfter = 60,
                    .movements = {"IN 60 0->60"},
                    .stockText = "60 tab = 2 box",
                    .buyingPrice = 10000.0 / 30};
        QTest::newRow("a damaged strip taken off a box") << Case{.packs = stripAndBox,
                                                                 .stock = 100,
                                                                 .action = Action::Adjust,
                                                                 .level = 1,
                                                                 .count = 1,
                                                                 .stockAfter = 90,
                                                                 .movements = {"ADJUSTMENT -10 100->90"},
                                                                 .stockText = "90 tab = 9 strip",
                                                                 .buyingPrice = 400};
    }
    void conversions()
    {
        QFETCH(Case, c);
        TestEnvironment env;
        const Drug batch = addBatch(env, c);
        qint64 checkedId = batch.id;
        if (c.action == Action::Deliver) {
            StockEntry::DeliveryLineEntries entries{.drug = batch,
                                                    .newBatch = true,
                                                    .quantity = QString::number(c.count),
                                                    .unitLevel = c.level,
                                                    .batchNumber = QStringLiteral("AMX-2"),
                                                    .expiryDate = now.addYears(2).toString("dd/MM/yyyy"),
                                                    .buyingPrice = QString::number(c.cost),
                                                    .sellingPrice = QStringLiteral("500")};
            const auto line = StockEntry::checkDeliveryLine(entries, {batch.batchNumber}, now.date());
            const DeliveryReceipt receipt = TestEnvironment::wait(
                receiveDelivery(env.db(), {QStringLiteral("INV-7"), {std::get<DeliveryLine>(line)}}, 1));
            checkedId = receipt.batchIds.first();
        } else if (c.action == Action::Adjust) {
            const auto checked =
                StockEntry::checkAdjustment(batch, {StockAdjustment::Mode::Subtract, QString::number(c.count),
                                                    c.level, QStringLiteral("Damaged")});
            TestEnvironment::wait(adjustStock(env.db(), std::get<StockAdjustment>(checked), 1));
        } else {
            const Sale sale = sell(env, batch, c.level, c.count);
            QVERIFY(sale.id > 0);
            ReceiptData receipt = StoredReceipts::copyOf(detailsOf(env, sale.id), now);
            if (c.action == Action::Return) {
                const qint64 itemId = detailsOf(env, sale.id).items.first().id;
                const ReturnOutcome outcome = TestEnvironment::wait(env.db().transaction([&](Connection& db) {
                    return Ops::returnItems(db, sale.id, {{itemId, c.returned}},
                                            QStringLiteral("Wrong strength"), 1, now);
                }));
                QCOMPARE(outcome.plan.refund, double(c.returned) * 500);
                QCOMPARE(outcome.plan.returned.size(), 1);
                QCOMPARE(itemText(outcome.plan.returned.first()), c.itemUnits);
                receipt = StoredReceipts::refundSlipOf(outcome, std::nullopt);
            } else {
                QCOMPARE(itemText(detailsOf(env, sale.id).items.first()), c.itemUnits);
            }
            QVERIFY2(rollText(receipt).contains(c.receiptLine), qPrintable(rollText(receipt)));
        }
        const Drug after = *TestEnvironment::wait(env.db().getDrugById(checkedId));
        QCOMPARE(after.quantity, c.stockAfter);
        QCOMPARE(movementsOf(env, checkedId), c.movements);
        QCOMPARE(PackLevels::of(after).withEquivalent(after.quantity), c.stockText);
        QCOMPARE(after.buyingPrice, c.buyingPrice);
        QCOMPARE(double(after.quantity) * after.buyingPrice, double(c.stockAfter) * c.buyingPrice);
        // The packs come with a new batch, priced as the batch it copies.
        QCOMPARE(PackLevels::of(after).levels().size(), c.packs.size() + 1);
    }

    // A box, two strips and three tablets sold together: every report counts 123 tablets, costs
    // them at the tablet's buying price and values the shelf in tablets, as plain SQL over the
    // stored rows does.
    void reportsCountBaseUnits()
    {
        TestEnvironment env;
        const Drug batch =
            addBatch(env, Case{.packs = {{"strip", 10, 4500}, {"box", 100, 40000}}, .stock = 300});
        Cart cart;
        for (const int level : {2, 1, 1, 0, 0, 0})
            QCOMPARE(cart.addToCart(batch, level), Cart::AddOutcome::Added);
        QVERIFY(TestEnvironment::wait(recordSale(env.db(), Checkout::buildSaleDraft(cart, {}, 1, now))).id >
                0);

        const QDateTime from(QDate(2000, 1, 1), QTime(0, 0));
        const QDateTime to(QDate(2100, 1, 1), QTime(0, 0));
        const auto [base, ranking, stock] = TestEnvironment::wait(env.db().run([&](Connection& c) {
            return std::tuple(Ops::profitBase(c, from, to), Ops::bestSellers(c, from, to),
                              Ops::stockOverview(c, now));
        }));
        const qint64 sold = env.scalar("SELECT SUM(quantity) FROM sale_items").toLongLong();
        const double revenue = env.scalar("SELECT SUM(total_price) FROM sale_items").toDouble();
        const double cost = env.scalar("SELECT SUM(i.quantity * d.buying_price) FROM sale_items i "
                                       "JOIN drugs d ON d.id = i.drug_id")
                                .toDouble();
        const double shelf = env.scalar("SELECT SUM(quantity * selling_price) FROM drugs").toDouble();
        QCOMPARE(sold, 123);
        QCOMPARE(revenue, 40000.0 + 9000 + 1500);
        QCOMPARE(ranking, (QList<BestSeller>{{batch.name, sold, revenue}}));
        QCOMPARE(base.revenue, revenue);
        QCOMPARE(base.cost, cost);
        QCOMPARE(cost, 123 * 400.0);
        QCOMPARE(stock.stockValue, shelf);
        QCOMPARE(shelf, 177 * 500.0);
        QCOMPARE(Figures::criticalItemCells(batch)[2], QStringLiteral("300 tab = 3 box"));
    }
};

QTEST_MAIN(PackSalesTest)
#include "pack_sales_test.moc"
