// The switch answers the mouse and the keyboard alike, and a disabled one stays as it is.
#include "widgets/toggle_switch.h"

#include <QSignalSpy>
#include <QTest>

class ToggleSwitchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Both rows run the same body, so the two ways of flipping are held to the same result and the
    // same signal.
    void flipsByMouseAndKeyboard_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("click") << false;
        QTest::newRow("space") << true;
    }
    void flipsByMouseAndKeyboard()
    {
        QFETCH(bool, keyboard);
        ToggleSwitch toggle;
        toggle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toggle));
        QSignalSpy toggled(&toggle, &ToggleSwitch::toggled);
        // Flips twice from the unchecked start, first on and then off, so a switch that can only
        // be turned on fails.
        for (bool expected : {true, false}) {
            if (keyboard)
                QTest::keyClick(&toggle, Qt::Key_Space);
            else
                QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.rect().center());
            QCOMPARE(toggle.isChecked(), expected);
            // takeFirst() removes the emission it reads, so the second round looks at its own
            // signal.
            QCOMPARE(toggled.takeFirst().at(0).toBool(), expected);
        }
    }

    void disabledIgnoresClicks()
    {
        ToggleSwitch toggle;
        toggle.setEnabled(false);
        toggle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toggle));
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.rect().center());
        // The switch starts unchecked, so a click that got through would show here as checked.
        QVERIFY(!toggle.isChecked());
    }
};

QTEST_MAIN(ToggleSwitchTest)
#include "toggle_switch_test.moc"
