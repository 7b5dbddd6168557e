#include "config/app_theme.h"
#include "widgets/message_bar.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>

class MessageBarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QMainWindow> m_window;
    QWidget* m_screen = nullptr;

private Q_SLOTS:
    void initTestCase() { AppTheme::lightTheme(); }

    void init()
    {
        MessageBar::clearLast();
        m_window = std::make_unique<QMainWindow>();
        m_screen = new QWidget;
        m_screen->setLayout(new QVBoxLayout);
        m_screen->layout()->addWidget(new QLabel(QStringLiteral("screen")));
        m_window->setCentralWidget(m_screen);
        m_window->resize(1000, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    void colours_data()
    {
        QTest::addColumn<MessageBar::Kind>("kind");
        QTest::addColumn<QRgb>("color");
        QTest::newRow("success") << MessageBar::Kind::Success << QRgb(0xFF4CAF50);
        QTest::newRow("warning") << MessageBar::Kind::Warning << QRgb(0xFFFF9800);
        QTest::newRow("error") << MessageBar::Kind::Error << QRgb(0xFFF44336);
        QTest::newRow("default") << MessageBar::Kind::Default << QRgb(0xFF323232);
    }

    void colours()
    {
        QFETCH(MessageBar::Kind, kind);
        QFETCH(QRgb, color);
        QCOMPARE(MessageBar::color(kind), color);
        MessageBar::show(m_screen, QStringLiteral("Saved"), kind);
        QCOMPARE(MessageBar::lastKind(), kind);
    }

    void showsAtTheBottomAndGoesAway()
    {
        MessageBar::show(m_screen, QStringLiteral("Drug added successfully"), MessageBar::Kind::Success);
        QVERIFY(MessageBar::isShowing(m_screen));
        QCOMPARE(MessageBar::shownText(m_screen), QStringLiteral("Drug added successfully"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Drug added successfully"));
        auto* bar = m_window->findChild<QWidget*>(QStringLiteral("messageBar"));
        QVERIFY(bar && bar->isVisible());
        QVERIFY(bar->geometry().bottom() < m_window->height());
        QVERIFY(bar->geometry().bottom() > m_window->height() - 80);
        QVERIFY(qAbs(bar->geometry().center().x() - m_window->width() / 2) <= 1);
        QVERIFY(
            QTest::qWaitFor([&] { return !MessageBar::isShowing(m_screen); }, MessageBar::durationMs + 2000));
        QVERIFY(QTest::qWaitFor([&] { return !bar->isVisible(); }, 1000));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Drug added successfully"));
    }

    void aNewMessageReplacesTheShownOne()
    {
        MessageBar::show(m_screen, QStringLiteral("First"));
        MessageBar::show(m_screen, QStringLiteral("Error processing sale: disk full"),
                         MessageBar::Kind::Error);
        QCOMPARE(MessageBar::shownText(m_screen), QStringLiteral("Error processing sale: disk full"));
        QCOMPARE(m_window->findChildren<QWidget*>(QStringLiteral("messageBar")).size(), 1);
        m_window->resize(700, 600);
        auto* bar = m_window->findChild<QWidget*>(QStringLiteral("messageBar"));
        QVERIFY(bar->geometry().right() < 700);
        QVERIFY(bar->geometry().bottom() < 600);
    }

    // A dialog of a screen shows its messages on the main window, and the message outlives the
    // dialog that asked for it.
    void dialogsUseTheMainWindow()
    {
        auto* dialog = new QDialog(m_screen);
        auto* field = new QLabel(QStringLiteral("field"), dialog);
        dialog->show();
        MessageBar::show(field, QStringLiteral("Error creating user: taken"), MessageBar::Kind::Error);
        QVERIFY(m_window->findChild<QWidget*>(QStringLiteral("messageBar")));
        QVERIFY(!dialog->findChild<QWidget*>(QStringLiteral("messageBar")));
        delete dialog;
        QVERIFY(MessageBar::isShowing(m_screen));
    }
};

QTEST_MAIN(MessageBarTest)
#include "message_bar_test.moc"
