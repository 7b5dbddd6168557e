// The pharmacy's own barcodes: the code of an id and back, and their assignment to drugs that
// have none, which never touches a maker's barcode and stores nothing when it is refused.
#include "database/operations_labels.h"
#include "database/shelf_codes.h"
#include "support/drug_fixtures.h"
#include "support/test_environment.h"

#include <QTest>

using DrugFixtures::addDrug;

namespace {

// Every drug's barcode (or "-") in id order, and the activity rows: what a refusal must leave alone.
QString barcodes(TestEnvironment& env)
{
    return env
        .scalar(
            "SELECT group_concat(COALESCE(barcode, '-'), ',') FROM (SELECT barcode FROM drugs ORDER BY id)")
        .toString();
}

} // namespace

class ShelfCodesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codeOfAnId_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("drugId"); // 0: not an internal code
        QTest::newRow("small id") << "QP000042" << qint64(42);
        QTest::newRow("six digits") << "QP123456" << qint64(123456);
        QTest::newRow("longer id") << "QP1234567" << qint64(1234567);
        QTest::newRow("zero-padded too far") << "QP0000042" << qint64(0);
        QTest::newRow("too short") << "QP42" << qint64(0);
        QTest::newRow("id 0") << "QP000000" << qint64(0);
        QTest::newRow("letters") << "QP00004a" << qint64(0);
        QTest::newRow("sign") << "QP-00042" << qint64(0);
        QTest::newRow("lower-case prefix") << "qp000042" << qint64(0);
        QTest::newRow("maker's EAN-13") << "5012345678900" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
    }
    void codeOfAnId()
    {
        QFETCH(QString, code);
        QFETCH(qint64, drugId);
        QCOMPARE(ShelfCodes::drugIdOf(code).value_or(0), drugId);
        if (drugId)
            QCOMPARE(ShelfCodes::codeFor(drugId), code);
    }

    void onlyDrugsWithoutABarcodeReceiveACode()
    {
        TestEnvironment env;
        env.seed();
        const Drug blank = addDrug(env, {.name = "Panadol"});
        const Drug maker = addDrug(env, {.name = "Amoxil", .barcode = QStringLiteral("5012345678900")});
        const Drug spaces = addDrug(env, {.name = "Flagyl", .barcode = QStringLiteral("  ")});
        addDrug(env, {.name = "Cipro"}); // not chosen

        const ShelfCodeAssignment done =
            TestEnvironment::wait(assignShelfCodes(env.db(), {spaces.id, maker.id, blank.id}, 1));
        QCOMPARE(done.changed, (QList<qint64>{spaces.id, blank.id}));
        QCOMPARE(done.drugs.size(), 3);
        QCOMPARE(done.drugs[0].barcode, ShelfCodes::codeFor(spaces.id));
        QCOMPARE(done.drugs[1].barcode, QStringLiteral("5012345678900"));
        QCOMPARE(barcodes(env), QStringList({ShelfCodes::codeFor(blank.id), "5012345678900",
                                             ShelfCodes::codeFor(spaces.id), "-"})
                                    .join(','));
        // Nothing but the barcode moved: the rows are the same otherwise.
        Drug after = *TestEnvironment::wait(env.db().getDrugById(blank.id));
        after.barcode = blank.barcode;
        QCOMPARE(after, blank);
        QCOMPARE(env.scalar("SELECT action || '|' || module || '|' || details FROM activity_logs "
                            "WHERE action = 'Assign Shelf Codes'")
                     .toString(),
                 QStringLiteral("Assign Shelf Codes|Inventory|Flagyl (%1), Panadol (%2)")
                     .arg(ShelfCodes::codeFor(spaces.id), ShelfCodes::codeFor(blank.id)));

        // A second run finds nothing to do and logs nothing.
        QVERIFY(TestEnvironment::wait(assignShelfCodes(env.db(), {blank.id, maker.id}, 1)).changed.isEmpty());
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM activity_logs WHERE action = 'Assign Shelf Codes'").toInt(),
                 1);
    }

    void aRefusedAssignmentStoresNothing_data()
    {
        QTest::addColumn<bool>("collision"); // else: a chosen drug is gone
        QTest::newRow("code already held by another drug") << true;
        QTest::newRow("drug deleted meanwhile") << false;
    }
    void aRefusedAssignmentStoresNothing()
    {
        QFETCH(bool, collision);
        TestEnvironment env;
        env.seed();
        const Drug first = addDrug(env, {.name = "Panadol"});
        const Drug second = addDrug(env, {.name = "Amoxil"});
        // Someone typed the second drug's future code into a third drug's barcode by hand.
        addDrug(env, {.name = "Flagyl",
                      .barcode = collision ? ShelfCodes::codeFor(second.id) : QStringLiteral("123")});
        const qint64 missing = collision ? second.id : 9999;
        const QString before = barcodes(env);
        const QVariant activity = env.scalar("SELECT COUNT(*) FROM activity_logs");

        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 TestEnvironment::wait(assignShelfCodes(env.db(), {first.id, missing}, 1)));
        QCOMPARE(barcodes(env), before);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM activity_logs"), activity);
    }
};

QTEST_MAIN(ShelfCodesTest)
#include "shelf_codes_test.moc"
