// The print and preview service: the preview paints the pages it shows and no others, and a
// document too long to preview is written page by page into the file the user chooses.
#include "documents/page_metrics.h"
#include "documents/receipt_document.h"
#include "documents/table_report_document.h"
#include "platform/gui/document_preview_dialog.h"
#include "platform/gui/qt_print_service.h"
#include "support/document_readers.h"
#include "support/fakes.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Numbers the rows from 1, so that the first and last row can be looked for in the output, and the
// row count sets how many pages the report fills.
std::shared_ptr<const TableReportDocument> report(int rows)
{
    QList<QStringList> cells;
    for (int i = 1; i <= rows; ++i)
        cells.append({QStringLiteral("RCP%1").arg(i), QStringLiteral("01/02/2025"), QStringLiteral("Walk-in"),
                      QStringLiteral("Cash"), QStringLiteral("UGX %1").arg(i * 100)});
    return std::make_shared<const TableReportDocument>(
        QStringLiteral("Sales Report"), QStringLiteral("Period: x"),
        QStringList{"Receipt #", "Date", "Customer", "Payment", "Amount"}, cells);
}

// The visibility test passes over a dialog that was closed but not yet deleted.
DocumentPreviewDialog* shownPreview()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* preview = qobject_cast<DocumentPreviewDialog*>(w); preview && preview->isVisible())
            return preview;
    return nullptr;
}

} // namespace

// Some tests go through QtPrintService, which shows a preview or, above its page limit, asks for a
// file name and writes a PDF; others build DocumentPreviewDialog themselves to send it keys. The
// file dialogs are fakes that record their calls and give an answer set beforehand, so that answer
// must be set before printAndPreview is called.
class QtPrintServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void previewPaintsOnlyThePagesShown()
    {
        FakeFileDialogs dialogs;
        QtPrintService service(dialogs);
        const auto document = report(1500);
        QFuture<void> done = service.printAndPreview(QStringLiteral("Sales Report_20250201"), document);
        DocumentPreviewDialog* preview = nullptr;
        // Waits for the image as well as the window, because the page is painted after the dialog
        // has appeared.
        QVERIFY(QTest::qWaitFor(
            [&] { return (preview = shownPreview()) && !preview->currentImage().isNull(); }, 20000));
        QCOMPARE(preview->windowTitle(), QStringLiteral("Sales Report_20250201"));
        // The preview knows its page count without painting the pages, so it is compared with the
        // PDF the document really makes.
        QCOMPARE(preview->pageCount(), Readers::pdfPageCount(document->pdfBytes()));
        // With few pages a count of two painted ones would prove little.
        QVERIFY(preview->pageCount() > 20);
        QTRY_VERIFY(!preview->isPainting());  // everything asked for is delivered
        QCOMPARE(preview->paintedPages(), 2); // the page shown and the one after it
        // Pages count from 0, so this is the last one. It has no page after it to paint ahead,
        // which is why the count below rises by one and not by two.
        preview->showPage(preview->pageCount() - 1);
        QVERIFY(QTest::qWaitFor([&] { return !preview->currentImage().isNull(); }, 20000));
        QCOMPARE(preview->paintedPages(), 3); // and now the last one
        // The future stays open as long as the preview does; rejecting the dialog is what finishes
        // it.
        QVERIFY(!done.isFinished());
        preview->reject();
        QVERIFY(QTest::qWaitFor([&] { return done.isFinished(); }, 5000));
        QVERIFY(dialogs.calls.isEmpty());
    }

    void longDocumentsAreSavedStraightToAFile()
    {
        QTemporaryDir dir;
        FakeFileDialogs dialogs;
        QString offered;
        // The last argument lowers the page limit to 5, so that 600 rows are too long to preview.
        // The callback records the path of the finished file instead of offering it to a user.
        QtPrintService service(
            dialogs, [&](QWidget*, const QString& path) { offered = path; }, 5);
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        dialogs.setNextFileName(path);
        const auto document = report(600); // more than five pages
        QFuture<void> done = service.printAndPreview(QStringLiteral("Sales Report_20250201"), document);
        QVERIFY(QTest::qWaitFor([&] { return done.isFinished(); }, 30000));
        QCOMPARE(offered, path);
        QCOMPARE(dialogs.calls.size(), 1);
        // The proposed name is the job's name with .pdf added.
        QCOMPARE(dialogs.calls[0].proposedName, QStringLiteral("Sales Report_20250201.pdf"));
        QVERIFY(dialogs.calls[0].filter.contains(QStringLiteral("*.pdf")));
        QVERIFY(shownPreview() == nullptr);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        // The file is written page by page, so its page count is compared with that of the PDF
        // made in memory, and the text is searched for the first and the last row.
        QCOMPARE(Readers::pdfPageCount(pdf), Readers::pdfPageCount(document->pdfBytes()));
        const QString text = Readers::pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("RCP1")) && text.contains(QStringLiteral("RCP600")));
    }

    void cancellingTheSaveDialogWritesNothing()
    {
        FakeFileDialogs dialogs;
        bool offered = false;
        QtPrintService service(
            dialogs, [&](QWidget*, const QString&) { offered = true; }, 5);
        dialogs.setNextCancel();
        QFuture<void> done = service.printAndPreview(QStringLiteral("Long"), report(600));
        // Cancelling must still finish the future, or a caller that waits for it would wait for
        // good.
        QVERIFY(QTest::qWaitFor([&] { return done.isFinished(); }, 30000));
        QCOMPARE(dialogs.calls.size(), 1);
        QVERIFY(!offered);
    }

    // At the counter the receipt preview prints from the keyboard.
    void enterAndCtrlPPrint_data()
    {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<bool>("inPageField");
        // How often the print action must run; 0 means that the key is used up by the page field.
        QTest::addColumn<int>("prints");
        QTest::newRow("Enter") << QKeyCombination(Qt::Key_Return) << false << 1;
        QTest::newRow("keypad Enter") << QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter) << false << 1;
        QTest::newRow("Ctrl+P") << QKeyCombination(Qt::ControlModifier, Qt::Key_P) << false << 1;
        QTest::newRow("Ctrl+P in the page field")
            << QKeyCombination(Qt::ControlModifier, Qt::Key_P) << true << 1;
        QTest::newRow("Enter in the page field turns the page")
            << QKeyCombination(Qt::Key_Return) << true << 0;
    }
    void enterAndCtrlPPrint()
    {
        QFETCH(QKeyCombination, key);
        QFETCH(bool, inPageField);
        QFETCH(int, prints);
        const auto document = report(600);
        const PageMetrics metrics(document->pageLayout(), PrintableDocument::pdfResolution);
        // The pages are laid out for the same metrics that the dialog is given, so that what it
        // paints fits its page size.
        std::shared_ptr<const DocumentPages> pages = document->layOut(metrics);
        int printed = 0;
        DocumentPreviewDialog::Actions actions;
        actions.print = [&printed](QWidget*) { ++printed; };
        DocumentPreviewDialog preview(QStringLiteral("Receipt_RCP1"), document, pages, metrics, actions);
        preview.show();
        // Key events and focus need an active window, so the preview is activated and waited for
        // before any key is sent.
        QApplication::setActiveWindow(&preview);
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        auto* print = preview.findChild<QWidget*>(QStringLiteral("previewPrint"));
        QVERIFY(print && print->isVisible());
        // In sight at the size the preview opens with, and the preview within the screen.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(preview.width() <= available.width() && preview.height() <= available.height());
        // The button's position is relative to its own parent, so it is mapped into the preview
        // before the two rectangles are compared.
        QVERIFY(preview.rect().contains(QRect(print->mapTo(&preview, QPoint(0, 0)), print->size())));
        QVERIFY(print->toolTip().contains(QStringLiteral("Ctrl+P")));
        // The keys go where the focus is: on "Print..." when the preview opens.
        QTRY_COMPARE(QApplication::focusWidget(), print);
        QWidget* target = QApplication::focusWidget();
        if (inPageField) {
            auto* field = preview.findChild<QSpinBox*>(QStringLiteral("previewPage"));
            field->setFocus();
            QVERIFY(QTest::qWaitFor([&] { return field->hasFocus(); }));
            // The selected number is replaced by the typed 3; without the selection the digit
            // would be added to the number already there.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_3);
            target = QApplication::focusWidget();
        }
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        QCOMPARE(printed, prints);
        // The field shows pages from 1 and currentPage counts from 0, so a typed 3 is page 2. This
        // also shows that Enter turned the page and was not simply lost.
        if (inPageField && prints == 0)
            QCOMPARE(preview.currentPage(), 2);
    }

    // A roll receipt opens at a readable size, the whole width of the slip in sight rather than its
    // header blown up to the window's width; the zoom keys change it.
    void aRollReceiptOpensAtReadableSize()
    {
        ReceiptData data;
        data.lines = {{QStringLiteral("Paracetamol 500mg"), 2, 500, 1000}};
        data.subtotal = data.total = 1000;
        const auto document = std::make_shared<const ReceiptDocument>(data, ReceiptPaper::Roll80);
        const PageMetrics metrics(document->pageLayout(), PrintableDocument::pdfResolution);
        DocumentPreviewDialog preview(QStringLiteral("Receipt_Preview"), document, document->layOut(metrics),
                                      metrics, {});
        // The window is far wider than the paper on an ordinary screen, so a receipt stretched to
        // the window's width would break the upper limit below.
        preview.resize(900, 700);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QTRY_VERIFY(!preview.currentImage().isNull());
        // At most half as large again as the paper itself on this screen.
        const double paperPixels = 80 / 25.4 * preview.logicalDpiX();
        // The image is measured in device pixels; dividing by the ratio makes it comparable with
        // the logical pixels above. At a ratio of 2, an image 604 wide counts as 302.
        const int shown = preview.currentImage().width() / int(preview.currentImage().devicePixelRatio());
        QVERIFY2(shown <= paperPixels * 1.5 + 1 && shown >= paperPixels * 0.9,
                 qPrintable(QStringLiteral("%1 px for %2").arg(shown).arg(paperPixels)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::ControlModifier);
        QTRY_VERIFY(preview.currentImage().width() / int(preview.currentImage().devicePixelRatio()) > shown);
        // The first step back undoes the zoom in, and the second goes below the size the preview
        // opened with.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Minus, Qt::ControlModifier);
        QTRY_VERIFY(preview.currentImage().width() / int(preview.currentImage().devicePixelRatio()) < shown);
    }
};

QTEST_MAIN(QtPrintServiceTest)
#include "qt_print_service_test.moc"
