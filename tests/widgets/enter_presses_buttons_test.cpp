// Enter presses the focused button anywhere in the window, as Space does.
#include "widgets/enter_presses_buttons.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

// Checks that Return and keypad Enter click a focused, enabled button in a plain window, and that
// a line edit keeps its own Enter. One data-driven test covers push and tool buttons, and a second
// puts a field beside a button. Both build a real window, wait for it to become active, then count
// signals with spies.
class EnterPressesButtonsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so every case below shares the one installation.
    void initTestCase() { EnterPressesButtons::install(); }

    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<bool>("toolButton");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("clicks");
        QTest::newRow("push button") << false << false << true << 1;
        QTest::newRow("push button, keypad Enter") << false << true << true << 1;
        QTest::newRow("tool button") << true << false << true << 1;
        QTest::newRow("disabled") << false << false << false << 0;
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(bool, toolButton);
        QFETCH(bool, keypad);
        QFETCH(bool, enabled);
        QFETCH(int, clicks);
        QWidget window; // a plain window, not a dialog: Qt alone would ignore the key there
        auto* layout = new QVBoxLayout(&window);
        // The cast gives both branches a common type; pointers to the two sibling classes would
        // not convert to each other.
        QAbstractButton* button = toolButton ? static_cast<QAbstractButton*>(new QToolButton(&window))
                                             : new QPushButton(QStringLiteral("Sales History"), &window);
        button->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(button);
        window.show();
        QApplication::setActiveWindow(&window);
        // hasFocus() is true only in the active window, so activation has to come before the focus
        // check.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        // Disabling comes after focusing because a disabled widget cannot take focus, and the
        // check above would then time out.
        button->setEnabled(enabled);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::keyClick(button, keypad ? Qt::Key_Enter : Qt::Key_Return,
                        keypad ? Qt::KeypadModifier : Qt::NoModifier);
        // The exact count also catches a double press: 2 clicks would fail a row that expects 1.
        QCOMPARE(clicked.size(), clicks);
    }

    // A field's Enter stays the field's.
    void enterInAFieldIsLeftAlone()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new QLineEdit(&window);
        auto* button = new QPushButton(QStringLiteral("Search"), &window);
        layout->addWidget(field);
        layout->addWidget(button);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QSignalSpy entered(field, &QLineEdit::returnPressed);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::keyClick(field, Qt::Key_Return);
        // Shows the key reached the field; zero clicks alone would also pass if the key had been
        // swallowed.
        QCOMPARE(entered.size(), 1);
        QCOMPARE(clicked.size(), 0);
    }
};

QTEST_MAIN(EnterPressesButtonsTest)
#include "enter_presses_buttons_test.moc"
