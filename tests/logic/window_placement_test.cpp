// The window's first place on a screen: whole on the screen, maximised where 1280x800 does not fit.
#include "logic/window_placement.h"

#include <QTest>

// Feeds a table of available screen areas and one fixed frame size to
// WindowPlacement::firstPlacement and checks the rules on its result: the maximised flag is as
// listed, the geometry lies inside the area, and a window that is not maximised has the preferred
// size and the area's centre.
class WindowPlacementTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstPlacement_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << true;
        QTest::newRow("1366x768") << QRect(0, 0, 1366, 768) << true;
        QTest::newRow("1280x800 exactly: no room for the frame") << QRect(0, 0, 1280, 800) << true;
        QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080) << false;
        // The area starts at x 1920 and y 32, so a placement worked out from 0,0 would fall
        // outside it.
        QTest::newRow("1920x1080, panel at the top, second screen") << QRect(1920, 32, 1920, 1048) << false;
    }
    void firstPlacement()
    {
        QFETCH(QRect, available);
        QFETCH(bool, maximised);
        const QSize frame(2, 22);
        const WindowPlacement::Placement placed = WindowPlacement::firstPlacement(available, frame);
        QCOMPARE(placed.maximised, maximised);
        QVERIFY(available.contains(placed.geometry));
        if (!maximised) {
            QCOMPARE(placed.geometry.size(), WindowPlacement::preferredSize);
            QCOMPARE(placed.geometry.center(), available.center());
        }
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
