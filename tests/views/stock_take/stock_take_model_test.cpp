// Counts typed into the stock take: base units, or for a batch with packs any mix of its units,
// always stored in base units and read back with their pack equivalent.
#include "views/stock_take/stock_take_model.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// 234 tablets on the shelf, in strips of 10 and boxes of 100; and 12 plain bottles.
QList<DrugListRow> shelf()
{
    Drug tablets;
    tablets.id = 1;
    tablets.name = QStringLiteral("Amoxil");
    tablets.batchNumber = QStringLiteral("AMX-1");
    tablets.quantity = 234;
    tablets.unit = QStringLiteral("tablet");
    tablets.pack1Name = QStringLiteral("strip");
    tablets.pack1Size = 10;
    tablets.pack1Price = 4500.0;
    tablets.pack2Name = QStringLiteral("box");
    tablets.pack2Size = 100;
    tablets.pack2Price = 40000.0;
    Drug bottles;
    bottles.id = 2;
    bottles.name = QStringLiteral("Cough syrup");
    bottles.batchNumber = QStringLiteral("CS-1");
    bottles.quantity = 12;
    bottles.unit = QStringLiteral("bottle");
    return {DrugListRow::of(tablets), DrugListRow::of(bottles)};
}

} // namespace

class StockTakeModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsAreTypedInAnyMixOfUnits_data()
    {
        QTest::addColumn<qint64>("drugId");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("stored"); // -1: refused
        QTest::addColumn<QString>("shown"); // the count's tooltip, or the message when refused
        QTest::newRow("a mix") << qint64(1) << "2 boxes + 3 strips + 4 tablets" << qint64(234)
                               << "234 tab = 2 box 3 strip 4 tab";
        QTest::newRow("short names") << qint64(1) << "2 box 3 strip 4" << qint64(234)
                                     << "234 tab = 2 box 3 strip 4 tab";
        QTest::newRow("a figure counts tablets")
            << qint64(1) << "57" << qint64(57) << "57 tab = 5 strip 7 tab";
        QTest::newRow("a unit the batch lacks")
            << qint64(1) << "2 crates" << qint64(-1)
            << "Amoxil (batch AMX-1): \"crates\" is not a unit of this drug: use tab, strip, box";
        QTest::newRow("a drug without packs") << qint64(2) << "11" << qint64(11) << "";
        QTest::newRow("a pack on a drug without packs")
            << qint64(2) << "1 box" << qint64(-1)
            << "Cough syrup (batch CS-1): Enter a whole number of units";
    }
    void countsAreTypedInAnyMixOfUnits()
    {
        QFETCH(qint64, drugId);
        QFETCH(QString, typed);
        QFETCH(qint64, stored);
        QFETCH(QString, shown);
        StockTakeModel model;
        model.setDrugs(shelf());
        model.setCounts({});
        QSignalSpy edited(&model, &StockTakeModel::countEdited);
        QSignalSpy refused(&model, &StockTakeModel::countRefused);
        const QModelIndex cell = model.index(model.rowOf(drugId), StockTakeModel::Counted);
        QCOMPARE(model.setData(cell, typed), stored >= 0);
        if (stored < 0) {
            QVERIFY(edited.isEmpty());
            QCOMPARE(refused.value(0).value(0).toString(), shown);
            return;
        }
        const auto count = edited.value(0).value(1).value<std::optional<StockCount>>();
        QCOMPARE(count ? count->counted : -1, stored);
        model.setCounts({*count});
        QCOMPARE(model.data(cell, Qt::ToolTipRole).toString(), shown);
    }
};

QTEST_MAIN(StockTakeModelTest)
#include "stock_take_model_test.moc"
