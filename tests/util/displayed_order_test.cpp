// Sorting a table column by what its cells mean, not by their characters.
#include "util/displayed_order.h"

#include <QTest>

// Checks DisplayedOrder::compare on pairs of cell texts, with each row of the data table run as a
// test of its own.
class DisplayedOrderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this slot with ordersByMeaning by its _data suffix. In each row the first text
    // must sort ahead of the second.
    void ordersByMeaning_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // By characters "9" comes after "1", so these would be reversed; by value 9500 is below
        // 12000.
        QTest::newRow("amounts by value") << "UGX 9,500"
                                          << "UGX 12,000";
        QTest::newRow("amounts below a thousand") << "UGX 950"
                                                  << "UGX 1,000";
        QTest::newRow("negative amounts") << "UGX -2,000"
                                          << "UGX 150";
        QTest::newRow("counts") << "9"
                                << "10";
        QTest::newRow("grouped counts") << "999"
                                        << "1,204";
        QTest::newRow("decimals") << "2.5"
                                  << "12.0";
        QTest::newRow("percentages") << "9.5%"
                                     << "12.5%";
        // Dates are written day first, so a comparison from the left would put 31 after 01 despite
        // the earlier year.
        QTest::newRow("dates across years") << "31/12/2025"
                                            << "01/01/2026";
        QTest::newRow("dates across months") << "28/02/2026"
                                             << "05/03/2026";
        QTest::newRow("times within a day") << "05/03/2026 09:15"
                                            << "05/03/2026 14:30";
        // By character code, capital "Z" would come before small "a".
        QTest::newRow("text ignores case") << "amoxicillin"
                                           << "Zinc";
        QTest::newRow("numbers inside text") << "Shelf 9"
                                             << "Shelf 10";
        // An empty cell has to come before even a zero amount.
        QTest::newRow("empty cells first") << ""
                                           << "UGX 0";
    }
    void ordersByMeaning()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        // Just the sign is checked, in both directions, so an order that favours its first
        // argument fails. Equal texts must give exactly zero.
        QVERIFY(DisplayedOrder::compare(before, after) < 0);
        QVERIFY(DisplayedOrder::compare(after, before) > 0);
        QCOMPARE(DisplayedOrder::compare(after, after), 0);
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(DisplayedOrderTest)
#include "displayed_order_test.moc"
