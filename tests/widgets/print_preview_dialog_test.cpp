// The receipt preview at a counter: it opens with its Print button in sight on the commonest
// screens, keeps a toolbar of its own under the application's style sheet, and prints from the
// keyboard.
#include "config/app_theme.h"
#include "platform/gui/print_preview_dialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

class PrintPreviewDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { AppTheme::lightTheme(); }

    // At the size it opens with, on this screen (the test screen is smaller than any counter PC's).
    void printButtonIsInSightAtOpening()
    {
        QWidget window;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFileName(m_dir.filePath(QStringLiteral("receipt.pdf")));
        PrintPreviewDialog dialog(&printer, &window);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(dialog.width() <= available.width() && dialog.height() <= available.height());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        QVERIFY(dialog.printAction());
        QWidget* print = dialog.toolBar()->widgetForAction(dialog.printAction());
        QVERIFY(print && print->isVisible());
        const QRect inDialog(print->mapTo(&dialog, QPoint(0, 0)), print->size());
        QVERIFY2(dialog.rect().contains(inDialog), qPrintable(QStringLiteral("%1 px wide").arg(dialog.width())));
        QCOMPARE(print->accessibleName(), QStringLiteral("Print"));
        QVERIFY(dialog.toolBar()->widgetForAction(dialog.pageSetupAction())->isVisible());

        // The zoom field shows its whole text: the application's padding does not reach it.
        auto* zoom = dialog.toolBar()->findChild<QComboBox*>();
        QVERIFY(zoom);
        QVERIFY2(zoom->fontMetrics().horizontalAdvance(zoom->currentText()) <= zoom->lineEdit()->width(),
                 qPrintable(zoom->currentText()));
    }

    void enterAndCtrlPPrint_data()
    {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<bool>("inZoomField");
        QTest::addColumn<int>("prints");
        QTest::newRow("Enter") << QKeyCombination(Qt::Key_Return) << false << 1;
        QTest::newRow("keypad Enter") << QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter) << false << 1;
        QTest::newRow("Ctrl+P") << QKeyCombination(Qt::ControlModifier, Qt::Key_P) << false << 1;
        QTest::newRow("Ctrl+P in the zoom field") << QKeyCombination(Qt::ControlModifier, Qt::Key_P) << true << 1;
        QTest::newRow("Enter in the zoom field applies the zoom") << QKeyCombination(Qt::Key_Return) << true << 0;
    }
    void enterAndCtrlPPrint()
    {
        QFETCH(QKeyCombination, key);
        QFETCH(bool, inZoomField);
        QFETCH(int, prints);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFileName(m_dir.filePath(QStringLiteral("receipt.pdf")));
        PrintPreviewDialog dialog(&printer);
        // The print dialog that Print opens is Qt's own; what is tested is that Print is asked for.
        QObject::disconnect(dialog.printAction(), nullptr, &dialog, nullptr);
        QSignalSpy printed(dialog.printAction(), &QAction::triggered);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QWidget* target = &dialog;
        if (inZoomField) {
            target = dialog.toolBar()->findChild<QComboBox*>()->lineEdit();
            target->setFocus();
        }
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        QCOMPARE(printed.size(), prints);
    }
};

QTEST_MAIN(PrintPreviewDialogTest)
#include "print_preview_dialog_test.moc"
