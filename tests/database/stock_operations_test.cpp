// Goods in and goods out: deliveries, adjustments, the expiry write-off, the stock take, the drug
// editor's movements, the stock card's agreement rule and the movements report's figures.
#include "database/operations_sales.h"
#include "database/operations_stock.h"
#include "database/stock_queries.h"
#include "database/stock_rules.h"
#include "support/drug_fixtures.h"
#include "support/test_environment.h"
#include "util/clock.h"

#include <QTest>

using DrugFixtures::DrugSpec;

namespace {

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

// What a movement says, without its id and date.
struct Moved {
    qint64 drugId;
    QString type;
    qint64 quantity;
    qint64 previous;
    qint64 next;
    QString reason;
    qint64 userId;
    bool operator==(const Moved&) const = default;
};

QList<Moved> moved(const QList<StockMovement>& rows)
{
    QList<Moved> out;
    for (const StockMovement& m : rows)
        out.append({m.drugId, m.movementType, m.quantity, m.previousStock, m.newStock, m.reason.value_or("-"),
                    m.userId});
    return out;
}

// Every row of drugs and stock_movements, to prove that a refused step stored nothing.
struct Snapshot {
    QList<Drug> drugs;
    QList<StockMovement> movements;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(TestEnvironment& env)
{
    return {TestEnvironment::wait(env.db().run([](Connection& c) { return Ops::getAllDrugs(c); })),
            movements(env)};
}

// The delivery step of the failure table: which line breaks.
enum class Fault { EmptyReference, ZeroQuantity, DeletedBatch, DuplicateNewBatch, NewBatchWithoutNumber };

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(StockAdjustment::Mode)
Q_DECLARE_METATYPE(StockAgreement::Kind)

class StockOperationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        m_user = userId(*m_env, "stockmanager");
    }
    void cleanup()
    {
        m_env.reset();
        Clock::setFixed(std::nullopt);
    }

    void aThreeLineDeliveryIsStoredExactly()
    {
        TestEnvironment& env = *m_env;
        const Drug amoxil =
            DrugFixtures::addDrug(env, {.name = "Amoxil", .quantity = 40, .barcode = "600123"});
        const Drug panadol = DrugFixtures::addDrug(env, {.name = "Panadol", .quantity = 0});
        const QDateTime expiry(QDate(2028, 6, 30), QTime(0, 0));
        DeliveryDraft delivery{"INV-2207",
                               {{amoxil.id, 20, std::nullopt},
                                {panadol.id, 100, std::nullopt},
                                {amoxil.id, 60, DeliveryLine::NewBatch{"AMX-NEW", expiry, 1100, 1700}}}};

        const DeliveryReceipt receipt = TestEnvironment::wait(receiveDelivery(env.db(), delivery, m_user));

        QCOMPARE(receipt.units, 180);
        QCOMPARE(receipt.newBatches, 1);
        QCOMPARE(receipt.batchIds.size(), 3);
        QCOMPARE(receipt.batchIds.mid(0, 2), (QList<qint64>{amoxil.id, panadol.id}));
        QCOMPARE(env.count("drugs"), 3);
        QCOMPARE(drugRow(env, amoxil.id).quantity, 60);
        QCOMPARE(drugRow(env, panadol.id).quantity, 100);

        // The new batch copies the drug and carries its own number, expiry, prices and stock.
        const Drug created = drugRow(env, receipt.batchIds[2]);
        Drug expected = amoxil;
        expected.id = created.id;
        expected.batchNumber = "AMX-NEW";
        expected.expiryDate = expiry;
        expected.buyingPrice = 1100;
        expected.sellingPrice = 1700;
        expected.quantity = 60;
        expected.createdAt = created.createdAt;
        expected.updatedAt = created.updatedAt;
        QCOMPARE(created, expected);

        const QString reason = StockRules::Reason::delivery("INV-2207");
        QCOMPARE(moved(movements(env)), (QList<Moved>{{amoxil.id, "IN", 20, 40, 60, reason, m_user},
                                                      {panadol.id, "IN", 100, 0, 100, reason, m_user},
                                                      {created.id, "IN", 60, 0, 60, reason, m_user}}));
    }

    void aFailingLineUndoesTheWholeDelivery_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty reference") << Fault::EmptyReference << "Enter the delivery's reference";
        QTest::newRow("zero quantity") << Fault::ZeroQuantity << "Line 3: the quantity must be more than 0";
        QTest::newRow("batch deleted meanwhile")
            << Fault::DeletedBatch << "Line 3: the batch was deleted meanwhile";
        QTest::newRow("new batch number taken")
            << Fault::DuplicateNewBatch << "Line 3: Amoxil already has a batch B-Amoxil";
        QTest::newRow("new batch without number")
            << Fault::NewBatchWithoutNumber << "Line 3: enter the new batch's number";
    }

    void aFailingLineUndoesTheWholeDelivery()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, message);
        TestEnvironment& env = *m_env;
        const Drug amoxil = DrugFixtures::addDrug(env, {.name = "Amoxil", .quantity = 40});
        const Drug panadol = DrugFixtures::addDrug(env, {.name = "Panadol", .quantity = 7});
        const Drug doomed = DrugFixtures::addDrug(env, {.name = "Zinnat", .quantity = 3});
        const QDateTime expiry(QDate(2028, 6, 30), QTime(0, 0));
        DeliveryDraft delivery{"DN-15",
                               {{amoxil.id, 20, std::nullopt},
                                {panadol.id, 5, DeliveryLine::NewBatch{"PAN-2", expiry, 50, 80}},
                                {doomed.id, 9, std::nullopt}}};
        switch (fault) {
        case Fault::EmptyReference:
            delivery.reference = "   ";
            break;
        case Fault::ZeroQuantity:
            delivery.lines[2].quantity = 0;
            break;
        case Fault::DeletedBatch:
            TestEnvironment::wait(env.db().deleteDrug(doomed.id));
            break;
        case Fault::DuplicateNewBatch:
            delivery.lines[2] = {amoxil.id, 9, DeliveryLine::NewBatch{amoxil.batchNumber, expiry, 50, 80}};
            break;
        case Fault::NewBatchWithoutNumber:
            delivery.lines[2] = {amoxil.id, 9, DeliveryLine::NewBatch{"", expiry, 50, 80}};
            break;
        }
        const Snapshot before = snapshot(env);

        try {
            TestEnvironment::wait(receiveDelivery(env.db(), delivery, m_user));
            QFAIL("the delivery was stored");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.text().startsWith(message), qPrintable(e.text()));
        }
        QCOMPARE(snapshot(env), before);
    }

    void adjustmentsStoreTheSignedChange_data()
    {
        QTest::addColumn<StockAdjustment::Mode>("mode");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<qint64>("newStock");
        QTest::addColumn<qint64>("change");
        QTest::newRow("damaged") << StockAdjustment::Mode::Subtract << qint64(5) << "Damaged" << qint64(45)
                                 << qint64(-5);
        QTest::newRow("all returned") << StockAdjustment::Mode::Subtract << qint64(50)
                                      << "Returned to supplier" << qint64(0) << qint64(-50);
        QTest::newRow("set higher") << StockAdjustment::Mode::SetTo << qint64(62) << "Count correction"
                                    << qint64(62) << qint64(12);
        QTest::newRow("set to zero") << StockAdjustment::Mode::SetTo << qint64(0) << "Found a leaking crate"
                                     << qint64(0) << qint64(-50);
    }

    void adjustmentsStoreTheSignedChange()
    {
        QFETCH(StockAdjustment::Mode, mode);
        QFETCH(qint64, quantity);
        QFETCH(QString, reason);
        QFETCH(qint64, newStock);
        QFETCH(qint64, change);
        TestEnvironment& env = *m_env;
        const Drug drug = DrugFixtures::addDrug(env, {.name = "Amoxil", .quantity = 50});

        const StockMovement stored =
            TestEnvironment::wait(adjustStock(env.db(), {drug.id, mode, quantity, reason}, m_user));

        QCOMPARE(drugRow(env, drug.id).quantity, newStock);
        QCOMPARE(moved(movements(env)),
                 (QList<Moved>{{drug.id, "ADJUSTMENT", change, 50, newStock, reason, m_user}}));
        QCOMPARE(stored, movements(env).first());
    }

    void refusedAdjustmentsStoreNothing_data()
    {
        QTest::addColumn<StockAdjustment::Mode>("mode");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("message");
        QTest::newRow("negative stock")
            << StockAdjustment::Mode::Subtract << qint64(51) << "Damaged" << false
            << "Only 50 units are in stock: taking 51 away would leave negative stock";
        QTest::newRow("nothing taken") << StockAdjustment::Mode::Subtract << qint64(0) << "Damaged" << false
                                       << "The quantity must be more than 0";
        QTest::newRow("negative taken") << StockAdjustment::Mode::Subtract << qint64(-3) << "Damaged" << false
                                        << "The quantity must be more than 0";
        QTest::newRow("set below zero") << StockAdjustment::Mode::SetTo << qint64(-1) << "Count correction"
                                        << false << "The stock cannot be set below 0";
        QTest::newRow("set to the same") << StockAdjustment::Mode::SetTo << qint64(50) << "Count correction"
                                         << false << "The stock is already 50: there is nothing to adjust";
        QTest::newRow("blank reason") << StockAdjustment::Mode::Subtract << qint64(2) << "  " << false
                                      << "Enter the reason for the adjustment";
        QTest::newRow("deleted meanwhile") << StockAdjustment::Mode::Subtract << qint64(2) << "Damaged"
                                           << true << "This batch was deleted meanwhile";
    }

    void refusedAdjustmentsStoreNothing()
    {
        QFETCH(StockAdjustment::Mode, mode);
        QFETCH(qint64, quantity);
        QFETCH(QString, reason);
        QFETCH(bool, deleted);
        QFETCH(QString, message);
        TestEnvironment& env = *m_env;
        const Drug drug = DrugFixtures::addDrug(env, {.name = "Amoxil", .quantity = 50});
        if (deleted)
            TestEnvironment::wait(env.db().deleteDrug(drug.id));
        const Snapshot before = snapshot(env);
        try {
            TestEnvironment::wait(adjustStock(env.db(), {drug.id, mode, quantity, reason}, m_user));
            QFAIL("the adjustment was stored");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.text(), message);
        }
        QCOMPARE(snapshot(env), before);
    }

    void expiredBatchesAreWrittenOffTogether()
    {
        TestEnvironment& env = *m_env;
        const QDateTime now(QDate(2025, 3, 10), QTime(9, 0));
        Clock::setFixed(now);
        const Drug a = DrugFixtures::addDrug(
            env, {.name = "Amoxil", .quantity = 12, .expiry = now.addDays(-3), .buyingPrice = 250});
        const Drug b = DrugFixtures::addDrug(
            env, {.name = "Cipro", .quantity = 5, .expiry = now.addSecs(-60), .buyingPrice = 1000});
        const Drug empty =
            DrugFixtures::addDrug(env, {.name = "Zinnat", .quantity = 0, .expiry = now.addDays(-40)});
        const Drug fresh =
            DrugFixtures::addDrug(env, {.name = "Flagyl", .quantity = 9, .expiry = now.addDays(2)});

        const WriteOffSummary summary =
            TestEnvironment::wait(writeOffExpired(env.db(), {a.id, b.id, empty.id}, m_user));

        QCOMPARE(summary, (WriteOffSummary{2, 17, 12 * 250.0 + 5 * 1000.0}));
        QCOMPARE(drugRow(env, a.id).quantity, 0);
        QCOMPARE(drugRow(env, b.id).quantity, 0);
        QCOMPARE(moved(movements(env)), (QList<Moved>{{a.id, "ADJUSTMENT", -12, 12, 0, "Expired", m_user},
                                                      {b.id, "ADJUSTMENT", -5, 5, 0, "Expired", m_user}}));

        // A batch that has not expired refuses the whole step.
        const Drug c =
            DrugFixtures::addDrug(env, {.name = "Augmentin", .quantity = 4, .expiry = now.addDays(-1)});
        const Snapshot before = snapshot(env);
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 TestEnvironment::wait(writeOffExpired(env.db(), {c.id, fresh.id}, m_user)));
        QCOMPARE(snapshot(env), before);
    }

    void aStockTakePostsOnlyTheBatchesThatDiffer()
    {
        TestEnvironment& env = *m_env;
        Clock::setFixed(QDateTime(QDate(2025, 4, 2), QTime(18, 30)));
        const Drug same = DrugFixtures::addDrug(env, {.name = "Amoxil", .quantity = 30, .buyingPrice = 200});
        const Drug fewer = DrugFixtures::addDrug(env, {.name = "Cipro", .quantity = 20, .buyingPrice = 500});
        const Drug more = DrugFixtures::addDrug(env, {.name = "Flagyl", .quantity = 8, .buyingPrice = 100});
        const Drug uncounted = DrugFixtures::addDrug(env, {.name = "Zinnat", .quantity = 5});
        for (const StockCount& count :
             {StockCount{same.id, 30, 30}, StockCount{fewer.id, 17, 20}, StockCount{more.id, 11, 8}})
            TestEnvironment::wait(saveStockTakeCount(env.db(), count));
        // A correction of a count replaces it.
        TestEnvironment::wait(saveStockTakeCount(env.db(), {fewer.id, 16, 20}));
        // Two of the counted units are sold before the counts are posted: they stay sold.
        SaleDraft sale;
        sale.sale = SalesCompanion{.receiptNumber = "RCP1",
                                   .totalAmount = 1500.0,
                                   .finalAmount = 1500.0,
                                   .paymentMethod = "Cash",
                                   .cashierId = m_user};
        sale.items = {SaleItemsCompanion{.drugId = fewer.id,
                                         .drugName = fewer.name,
                                         .batchNumber = fewer.batchNumber,
                                         .quantity = 2,
                                         .unitPrice = 750.0,
                                         .totalPrice = 1500.0}};
        TestEnvironment::wait(recordSale(env.db(), sale));
        const qint64 before = env.count("stock_movements");

        const StockTakePosting posting = TestEnvironment::wait(postStockTake(env.db(), m_user));

        QCOMPARE(posting.adjustments, 2);
        QCOMPARE(posting.lines, (QList<VarianceLine>{{same.id, "Amoxil", same.batchNumber, 30, 30, 200},
                                                     {fewer.id, "Cipro", fewer.batchNumber, 20, 16, 500},
                                                     {more.id, "Flagyl", more.batchNumber, 8, 11, 100}}));
        QCOMPARE(drugRow(env, same.id).quantity, 30);
        QCOMPARE(drugRow(env, fewer.id).quantity, 14); // 20 - 2 sold - 4 missing
        QCOMPARE(drugRow(env, more.id).quantity, 11);
        QCOMPARE(drugRow(env, uncounted.id).quantity, 5);
        const QList<StockMovement> all = movements(env);
        QCOMPARE(all.size(), before + 2);
        QCOMPARE(moved(all.mid(before)),
                 (QList<Moved>{{fewer.id, "ADJUSTMENT", -4, 18, 14, "Stock take 02/04/2025", m_user},
                               {more.id, "ADJUSTMENT", 3, 8, 11, "Stock take 02/04/2025", m_user}}));
        QVERIFY(TestEnvironment::wait(env.db().run([](Connection& c) {
                    return Ops::getStockTakeCounts(c);
                })).isEmpty());
        QCOMPARE(env.count("settings"), 7); // the seeded rows, and no count left behind
    }

    void stockTakeCountsAreRowsOfTheSettingsTable()
    {
        TestEnvironment& env = *m_env;
        TestEnvironment::wait(saveStockTakeCount(env.db(), {12, 40, 38}));
        QCOMPARE(env.scalar("SELECT value FROM settings WHERE \"key\" = 'stock_take_count_12'").toString(),
                 "40;38");
        // A key that only looks like the prefix is not a count, and a damaged value is passed over.
        env.exec("INSERT INTO settings (\"key\", value, type) VALUES ('stockXtakeXcountX9', '1;1', "
                 "'stock_count'), "
                 "('stock_take_count_13', 'lots', 'stock_count')");
        QCOMPARE(
            TestEnvironment::wait(env.db().run([](Connection& c) { return Ops::getStockTakeCounts(c); })),
            (QList<StockCount>{{12, 40, 38}}));
        TestEnvironment::wait(removeStockTakeCount(env.db(), 12));
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM settings WHERE \"key\" = 'stock_take_count_12'").toInt(),
                 0);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, TestEnvironment::wait(postStockTake(env.db(), m_user)));
    }

    void theEditorWritesItsMovementInTheSameTransaction()
    {
        TestEnvironment& env = *m_env;
        DrugsCompanion added;
        added.name = "Amoxil";
        added.categoryId = 1;
        added.batchNumber = "AMX-1";
        added.buyingPrice = 100.0;
        added.sellingPrice = 150.0;
        added.quantity = 40;
        added.expiryDate = QDateTime(QDate(2027, 1, 1), QTime(0, 0));
        added.supplier = "Acme";
        const Drug drug = TestEnvironment::wait(addDrug(env.db(), added, m_user));
        DrugsCompanion empty = added;
        empty.batchNumber = "AMX-2";
        empty.quantity = 0;
        const Drug none = TestEnvironment::wait(addDrug(env.db(), empty, m_user));
        QCOMPARE(moved(movements(env)), (QList<Moved>{{drug.id, "IN", 40, 0, 40, "Opening stock", m_user}}));

        int drugDeliveries = 0, movementDeliveries = 0;
        QObject owner;
        env.db().watchAllDrugs().listen(&owner, [&](const QList<Drug>&) { ++drugDeliveries; });
        LiveQuery<StockMovement>(env.db().liveQueries(), "SELECT * FROM stock_movements", {},
                                 {"stock_movements"})
            .listen(&owner, [&](const QList<StockMovement>&) { ++movementDeliveries; });
        QTRY_VERIFY(drugDeliveries == 1 && movementDeliveries == 1);

        DrugsCompanion edit = added;
        edit.quantity = 55;
        QVERIFY(TestEnvironment::wait(editDrug(env.db(), edit, drug.id, m_user)));
        QCOMPARE(drugRow(env, drug.id).quantity, 55);
        QCOMPARE(moved(movements(env)).last(),
                 (Moved{drug.id, "ADJUSTMENT", 15, 40, 55, "Edited in drug editor", m_user}));
        // One commit, one announcement of both tables.
        QTRY_VERIFY(drugDeliveries == 2 && movementDeliveries == 2);

        // The same quantity, or none at all, writes no movement; a refused edit writes neither.
        edit.quantity = 55;
        QVERIFY(TestEnvironment::wait(editDrug(env.db(), edit, drug.id, m_user)));
        DrugsCompanion withoutQuantity = edit;
        withoutQuantity.quantity.reset();
        QVERIFY(TestEnvironment::wait(editDrug(env.db(), withoutQuantity, none.id, m_user)));
        const Snapshot before = snapshot(env);
        edit.quantity = 70;
        edit.supplier = "A"; // shorter than the validation layer allows
        QVERIFY_THROWS_EXCEPTION(ValidationError,
                                 TestEnvironment::wait(editDrug(env.db(), edit, drug.id, m_user)));
        QCOMPARE(snapshot(env).movements, before.movements);
        QCOMPARE(drugRow(env, drug.id).quantity, 55);
        QCOMPARE(movements(env).size(), 2);
    }

    void theStockCardSaysWhetherTheQuantityAgrees_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<StockAgreement::Kind>("kind");
        QTest::addColumn<qint64>("difference");
        QTest::addColumn<QList<int>>("gaps");
        QTest::newRow("no movements, no stock")
            << "none-0" << StockAgreement::Kind::Agrees << qint64(0) << QList<int>{};
        QTest::newRow("no movements, stock")
            << "none-7" << StockAgreement::Kind::NoMovements << qint64(7) << QList<int>{};
        QTest::newRow("movements explain it")
            << "moved" << StockAgreement::Kind::Agrees << qint64(0) << QList<int>{};
        QTest::newRow("changed after the last")
            << "changed" << StockAgreement::Kind::Differs << qint64(-4) << QList<int>{};
        QTest::newRow("changed between two")
            << "gap" << StockAgreement::Kind::Agrees << qint64(0) << QList<int>{1};
    }

    void theStockCardSaysWhetherTheQuantityAgrees()
    {
        QFETCH(QString, setUp);
        QFETCH(StockAgreement::Kind, kind);
        QFETCH(qint64, difference);
        QFETCH(QList<int>, gaps);
        TestEnvironment& env = *m_env;
        const qint64 opening = setUp == "none-7" ? 7 : setUp == "none-0" ? 0 : 30;
        const Drug drug = DrugFixtures::addDrug(env, {.name = "Amoxil", .quantity = opening});
        if (setUp == "moved" || setUp == "changed" || setUp == "gap") {
            env.exec("INSERT INTO stock_movements (drug_id, movement_type, quantity, previous_stock, "
                     "new_stock, reason, "
                     "user_id, movement_date) VALUES (?, 'IN', 30, 0, 30, 'Opening stock', ?, 1700000000)",
                     {drug.id, m_user});
            if (setUp == "gap")
                env.exec("UPDATE drugs SET quantity = 25 WHERE id = ?", {drug.id});
            TestEnvironment::wait(
                adjustStock(env.db(), {drug.id, StockAdjustment::Mode::Subtract, 5, "Damaged"}, m_user));
            if (setUp == "changed")
                env.exec("UPDATE drugs SET quantity = 21 WHERE id = ?", {drug.id});
        }

        const StockCard card = TestEnvironment::wait(StockQueries(env.db()).getStockCard(drug.id));
        const StockAgreement agreement = stockAgreement(card);
        QCOMPARE(agreement.kind, kind);
        QCOMPARE(agreement.difference, difference);
        QCOMPARE(agreement.quantity, card.drug->quantity);
        QCOMPARE(stockCardGaps(card), gaps);
        QCOMPARE(card.category, std::optional<QString>("Antibiotics"));
        if (kind == StockAgreement::Kind::Differs)
            QCOMPARE(agreement.since, card.lines.last().movement.movementDate);
        for (const MovementLine& line : card.lines)
            QCOMPARE(line.userName, QStringLiteral("Ravia Stock Manager"));
    }

    void theMovementsReportAgreesWithAnIndependentSum_data()
    {
        QTest::addColumn<MovementFilter>("filter");
        QTest::addColumn<QString>("where"); // the same filter written by hand
        QTest::newRow("everything") << MovementFilter{} << "";
        QTest::newRow("adjustments") << MovementFilter{.type = "ADJUSTMENT"}
                                     << "AND m.movement_type = 'ADJUSTMENT'";
        QTest::newRow("second category") << MovementFilter{.categoryId = 2} << "AND d.category_id = 2";
        QTest::newRow("admin's") << MovementFilter{.userId = 1} << "AND m.user_id = 1";
    }

    void theMovementsReportAgreesWithAnIndependentSum()
    {
        QFETCH(MovementFilter, filter);
        QFETCH(QString, where);
        TestEnvironment& env = *m_env;
        const Drug a = DrugFixtures::addDrug(
            env, {.name = "Amoxil", .quantity = 0, .categoryId = 1, .buyingPrice = 120});
        const Drug b = DrugFixtures::addDrug(
            env, {.name = "Panadol", .quantity = 0, .categoryId = 2, .buyingPrice = 35.5});
        const Drug gone =
            DrugFixtures::addDrug(env, {.name = "Zinnat", .quantity = 0, .categoryId = 2, .buyingPrice = 9});
        const qint64 admin = userId(env, "admin");
        // A year of movements by two users, some outside the period.
        for (int i = 0; i < 60; ++i) {
            const Drug& drug = i % 3 == 0 ? a : i % 3 == 1 ? b : gone;
            const QString type = i % 4 == 0 ? "OUT" : i % 4 == 3 ? "ADJUSTMENT" : "IN";
            const qint64 quantity = type == "ADJUSTMENT" ? (i % 2 ? -3 : 2) : 1 + i % 7;
            env.exec(
                "INSERT INTO stock_movements (drug_id, movement_type, quantity, previous_stock, new_stock, "
                "user_id, movement_date) VALUES (?, ?, ?, 0, 0, ?, ?)",
                {drug.id, type, quantity, i % 5 ? m_user : admin, qint64(1700000000) + i * 7 * 86400});
        }
        TestEnvironment::wait(env.db().deleteDrug(gone.id));
        const QDateTime start = QDateTime::fromSecsSinceEpoch(1700000000 + 30 * 86400);
        const QDateTime end = QDateTime::fromSecsSinceEpoch(1700000000 + 300 * 86400);

        const MovementsReport report = TestEnvironment::wait(
            env.db().run([=](Connection& c) { return Ops::movementsReport(c, start, end, filter, 5); }));

        auto sum = [&](const QString& expression, const QString& type) {
            return env.scalar(
                "SELECT COALESCE(" + expression +
                    ", 0) FROM stock_movements m LEFT JOIN drugs d ON "
                    "d.id = m.drug_id WHERE m.movement_date BETWEEN ? AND ? AND m.movement_type = '" +
                    type + "' " + where,
                {start.toSecsSinceEpoch(), end.toSecsSinceEpoch()});
        };
        const QString value = "SUM(m.quantity * COALESCE(d.buying_price, 0))";
        QCOMPARE(report.totals.unitsIn, sum("SUM(m.quantity)", "IN").toLongLong());
        QCOMPARE(report.totals.unitsOut, sum("SUM(m.quantity)", "OUT").toLongLong());
        QCOMPARE(report.totals.unitsAdjusted, sum("SUM(m.quantity)", "ADJUSTMENT").toLongLong());
        QCOMPARE(report.totals.valueIn, sum(value, "IN").toDouble());
        QCOMPARE(report.totals.valueOut, sum(value, "OUT").toDouble());
        QCOMPARE(report.totals.valueAdjusted, sum(value, "ADJUSTMENT").toDouble());
        const qint64 count = sum("COUNT(*)", "IN").toLongLong() + sum("COUNT(*)", "OUT").toLongLong() +
                             sum("COUNT(*)", "ADJUSTMENT").toLongLong();
        QCOMPARE(report.totals.movements, count);
        QVERIFY(count > 5);

        // The newest five, newest first; the export's list is the whole period in date order.
        QCOMPARE(report.latest.size(), 5);
        const QList<MovementLine> all =
            TestEnvironment::wait(StockQueries(env.db()).getMovementsBetween(start, end, filter));
        QCOMPARE(all.size(), count);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(report.latest[i], all[all.size() - 1 - i]);
        for (const MovementLine& line : all) {
            QVERIFY(line.movement.movementDate >= start && line.movement.movementDate <= end);
            QCOMPARE(line.drugExists(), line.movement.drugId != gone.id);
            QCOMPARE(line.buyingPrice, line.movement.drugId == a.id ? 120 : line.drugExists() ? 35.5 : 0.0);
        }
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    qint64 m_user = 0;
};

QTEST_MAIN(StockOperationsTest)
#include "stock_operations_test.moc"
