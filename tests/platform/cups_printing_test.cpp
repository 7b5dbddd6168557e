// Receipts on a real CUPS: a private scheduler with queues made as an installer makes them (a
// generic A4 queue, a roll queue that takes custom sizes, drivers that list fixed roll sizes only,
// a queue that refuses jobs and a stopped one), each job checked by what cups-pdf produced.
#include "documents/receipt_document.h"
#include "platform/gui/document_preview_dialog.h"
#include "platform/gui/qt_print_service.h"
#include "services/settings_service.h"
#include "services/unprinted_receipts.h"
#include "support/cups_server.h"
#include "support/document_readers.h"
#include "support/fakes.h"
#include "support/test_environment.h"
#include "util/futures.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "views/sales/checkout_panel.h"
#include "views/sales/drug_search_model.h"
#include "views/sales/drug_search_panel.h"
#include "views/sales/sales_page.h"
#include "views/sales/sales_screen.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

constexpr double pointsPerMm = 72 / 25.4;

// Keeps the totals in step with the lines: 4 lines of 2 at 1500 give a subtotal and total of
// 12000. The number that ends each name lets checkOutput look for the last line and so see that
// the receipt's end was printed.
ReceiptData receiptData(int lines)
{
    ReceiptData data;
    data.sale = ReceiptData::StoredSale{QStringLiteral("RCP1767520800000"),
                                        QDateTime(QDate(2027, 1, 4), QTime(9, 30))};
    data.paymentMethod = QStringLiteral("Cash");
    data.cashierName = QStringLiteral("Grace Namuli");
    for (int i = 1; i <= lines; ++i) {
        data.lines.append({QStringLiteral("Amoxicillin 500mg caps %1").arg(i), 2, 1500, 3000});
        data.subtotal += 3000;
    }
    data.total = data.subtotal;
    return data;
}

std::shared_ptr<const ReceiptDocument> receipt(ReceiptPaper paper, int lines)
{
    return std::make_shared<const ReceiptDocument>(receiptData(lines), paper);
}

// Looks among the application's top-level windows, because printAndPreview hands back a future and
// not the dialog. The result is null while no preview is visible, so the tests poll it.
DocumentPreviewDialog* shownPreview()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* preview = qobject_cast<DocumentPreviewDialog*>(w); preview && preview->isVisible())
            return preview;
    return nullptr;
}

// The failure of a job's future, or an empty text when it succeeded.
QString failureOf(QFuture<void> future)
{
    try {
        // Waiting rethrows the exception of a failed job. Just this function's own copy of the
        // future is moved from, so a test can still use the job's futures afterwards.
        Futures::waitFor(std::move(future));
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

} // namespace

// One scheduler and one print service serve all the tests that print here: initTestCase makes the
// queues, a test sends a receipt to a queue by its name, and checkOutput takes what that queue
// produced. The queues differ in driver or state, and the expected results rest on those
// differences, so a change to a queue must be matched in the rows and tests that name it.
class CupsPrintingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_cups = std::make_unique<CupsServer>();
        if (!m_cups->unavailable().isEmpty()) {
            // Without a scheduler the tests are skipped on an ordinary machine, but with CI set
            // they fail, so that a build server cannot pass them by not running them.
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL(qPrintable(QStringLiteral("No private CUPS: ") + m_cups->unavailable()));
            QSKIP(qPrintable(QStringLiteral("No private CUPS: ") + m_cups->unavailable()));
        }
        const QString generic = CupsServer::genericDriver();
        m_cups->addQueue(QStringLiteral("A4"), generic);
        // A roll queue that takes any size, set up with a custom default page.
        m_cups->addQueue(QStringLiteral("RollCustom"), generic, {QStringLiteral("PageSize=Custom.80x200mm")});
        // Two widths, each in a short and a very long size, so that a wrong choice of width and a
        // wrong choice of length both show in the output's page size.
        m_cups->addQueue(QStringLiteral("RollFixed"),
                         m_cups->fixedRollDriver(QStringLiteral("RollFixed"),
                                                 {{80, 297}, {80, 3276}, {58, 297}, {58, 3276}}));
        // No 58 mm size is listed here, which is what noPaperOfTheWidthSendsNothing needs.
        m_cups->addQueue(QStringLiteral("Roll80Only"),
                         m_cups->fixedRollDriver(QStringLiteral("Roll80Only"), {{80, 297}, {80, 3276}}));
        m_cups->addQueue(QStringLiteral("Refuses"), generic);
        // cupsreject makes the queue turn new jobs away, so the failure comes when the job is
        // handed over. The text after -r is the reason CUPS reports, and the tests expect it word
        // for word.
        m_cups->run(QStringLiteral("cupsreject"),
                    {QStringLiteral("-r"), QStringLiteral("Out of paper roll"), QStringLiteral("Refuses")});
        m_cups->addQueue(QStringLiteral("Stopped"), generic);
        // cupsdisable stops the printing but not the queueing: a job is still accepted and then
        // waits. This gives the case where queued succeeds and finished fails.
        m_cups->run(QStringLiteral("cupsdisable"),
                    {QStringLiteral("-r"), QStringLiteral("Cover open"), QStringLiteral("Stopped")});
        m_service = std::make_unique<QtPrintService>(m_dialogs);
    }
    void cleanupTestCase()
    {
        // The service goes first, while the scheduler it prints to still runs. If the set-up ended
        // early m_service is still empty, and resetting it does nothing.
        m_service.reset();
        m_cups.reset();
    }

    // Straight to the receipt printer: on the receipt's own page where the driver takes custom
    // sizes, else on the nearest roll of its width, at full size from the top.
    void printedOnThePaperTheDriverHas_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<ReceiptPaper>("paper");
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("heightMm"); // 0: the receipt's own height
        QTest::newRow("80 mm, custom sizes") << "RollCustom" << ReceiptPaper::Roll80 << 4 << 0.0;
        // The queue's default page is 80 mm wide, so this row fails if the job falls back to the
        // default instead of asking for the receipt's own size.
        QTest::newRow("58 mm, custom sizes") << "RollCustom" << ReceiptPaper::Roll58 << 4 << 0.0;
        QTest::newRow("80 mm, fixed rolls") << "RollFixed" << ReceiptPaper::Roll80 << 4 << 297.0;
        QTest::newRow("58 mm, fixed rolls") << "RollFixed" << ReceiptPaper::Roll58 << 4 << 297.0;
        // With 60 lines the receipt no longer fits on 297 mm, so the longer roll of the same width
        // has to be chosen.
        QTest::newRow("a long 80 mm receipt, fixed rolls")
            << "RollFixed" << ReceiptPaper::Roll80 << 60 << 3276.0;
        QTest::newRow("A4") << "A4" << ReceiptPaper::A4 << 4 << 297.0;
    }
    void printedOnThePaperTheDriverHas()
    {
        QFETCH(QString, queue);
        QFETCH(ReceiptPaper, paper);
        QFETCH(int, lines);
        QFETCH(double, heightMm);
        const auto document = receipt(paper, lines);
        const PrintJob job = m_service->print(document->jobName(), document, queue);
        // Waits for the job's end before the output is read, since the queue's PDF may not exist
        // until then. Comparing with an empty text shows the reason when the job failed.
        QCOMPARE(failureOf(job.finished), QString());
        checkOutput(queue, *document, heightMm);
    }

    // The preview's Print... proposes the receipt printer and keeps the receipt's paper, whatever
    // page the queue's default is.
    void printedFromThePreview_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<ReceiptPaper>("paper");
        QTest::addColumn<double>("heightMm");
        QTest::newRow("80 mm, custom sizes") << "RollCustom" << ReceiptPaper::Roll80 << 0.0;
        QTest::newRow("58 mm, fixed rolls") << "RollFixed" << ReceiptPaper::Roll58 << 297.0;
    }
    void printedFromThePreview()
    {
        QFETCH(QString, queue);
        QFETCH(ReceiptPaper, paper);
        QFETCH(double, heightMm);
        const auto document = receipt(paper, 4);
        std::optional<PrintJob> sent;
        // The callback gives the test the job that the preview starts. sent stays empty until
        // then, which tells a print that was not sent from one that failed.
        PreviewPrinting printing{queue, [&sent](const PrintJob& job) { sent = job; }};
        QFuture<void> closed = m_service->printAndPreview(document->jobName(), document, printing);
        DocumentPreviewDialog* preview = nullptr;
        // The assignment inside the condition keeps the dialog found by the last poll, for use
        // after the wait.
        QVERIFY(QTest::qWaitFor([&] { return (preview = shownPreview()) != nullptr; }, 20000));
        QString proposed;
        // The system's print dialog, as a person accepts it.
        QTimer accepter;
        connect(&accepter, &QTimer::timeout, this, [&] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                // Read before accepting, so it is the printer the dialog came up with and not one
                // the test chose.
                proposed = dialog->printer()->printerName();
                dialog->accept();
            }
        });
        // The click below returns only when the modal print dialog has closed, so the dialog has
        // to be accepted from within its own event loop. The timer does that every 20 ms; it must
        // be started before the click, or the test would hang there.
        accepter.start(20);
        preview->findChild<QPushButton*>(QStringLiteral("previewPrint"))->click();
        accepter.stop();
        QCOMPARE(proposed, queue);
        QVERIFY(sent);
        QCOMPARE(failureOf(sent->finished), QString());
        // Dismissing the preview is what ends the closed future. Waiting for it keeps this dialog
        // from being found by shownPreview in a later test.
        preview->reject();
        Futures::waitFor(closed);
        checkOutput(queue, *document, heightMm);
    }

    // A job the queue refuses from the preview is told in the preview, where the cashier looks.
    void aRefusedPrintFromThePreviewIsToldThere()
    {
        const auto document = receipt(ReceiptPaper::Roll80, 2);
        std::optional<PrintJob> sent;
        PreviewPrinting printing{QStringLiteral("Refuses"), [&sent](const PrintJob& job) { sent = job; }};
        QFuture<void> closed = m_service->printAndPreview(document->jobName(), document, printing);
        DocumentPreviewDialog* preview = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (preview = shownPreview()) != nullptr; }, 20000));
        QTimer accepter;
        connect(&accepter, &QTimer::timeout, this, [] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
                dialog->accept();
        });
        accepter.start(20);
        preview->findChild<QPushButton*>(QStringLiteral("previewPrint"))->click();
        accepter.stop();
        QVERIFY(sent);
        // The future is checked first, so that a missing message box below can be blamed on the
        // preview and not on a job that did not fail.
        QCOMPARE(failureOf(sent->finished),
                 QStringLiteral("The printer \"Refuses\" is not accepting jobs: Out of paper roll"));
        QMessageBox* box = nullptr;
        // The box may open later than the future fails, as the preview has to be told of the
        // failure through the event loop, hence the wait. It is looked up under the preview, so a
        // box with another parent would not count.
        QVERIFY(QTest::qWaitFor(
            [&] { return (box = preview->findChild<QMessageBox*>("printFailedBox")) != nullptr; }));
        QVERIFY(box->text().contains(QStringLiteral("not accepting jobs")));
        preview->reject();
        Futures::waitFor(closed);
    }

    // A driver that has no roll of the receipt's width gets no job: it would shrink the receipt
    // onto its own paper.
    void noPaperOfTheWidthSendsNothing()
    {
        const auto document = receipt(ReceiptPaper::Roll58, 4);
        const PrintJob job = m_service->print(document->jobName(), document, QStringLiteral("Roll80Only"));
        // Asks queued and not finished: the refusal comes before the job is handed over, not from
        // the printing.
        QCOMPARE(failureOf(job.queued), QStringLiteral("The printer \"Roll80Only\" has no 58 mm paper"));
        // The same driver is asked for both widths. 58 mm is missing while 80 mm is listed, so the
        // refusal is due to the width and not to a paper list that could not be read.
        QCOMPARE(PaperChoice::choose(ReceiptPapers::pageSize(ReceiptPaper::Roll58),
                                     *m_service->papersOf(QStringLiteral("Roll80Only")))
                     .kind,
                 PaperChoice::Kind::Missing);
        QCOMPARE(PaperChoice::choose(ReceiptPapers::pageSize(ReceiptPaper::Roll80),
                                     *m_service->papersOf(QStringLiteral("Roll80Only")))
                     .kind,
                 PaperChoice::Kind::Listed);
        // The future alone would not show whether a shrunk receipt had been printed all the same;
        // the empty output does.
        QVERIFY(m_cups->takeOutput(QStringLiteral("Roll80Only")).isEmpty());
    }

    // What CUPS says of a job it will not print reaches the caller.
    void refusedAndStoppedJobsFail_data()
    {
        QTest::addColumn<QString>("queue");
        // Whether the queue took the job. A stopped printer takes it and fails later, so queued is
        // true there while finished still fails; in the other two rows both futures fail.
        QTest::addColumn<bool>("queued");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not accepting jobs")
            << "Refuses" << false << "The printer \"Refuses\" is not accepting jobs: Out of paper roll";
        // The text given to cupsdisable comes first, followed by the state reason that CUPS itself
        // sets on a stopped printer.
        QTest::newRow("stopped") << "Stopped" << true
                                 << "The printer \"Stopped\" is stopped: Cover open, paused";
        QTest::newRow("no such printer") << "Gone" << false << "The printer \"Gone\" is not available";
    }
    void refusedAndStoppedJobsFail()
    {
        QFETCH(QString, queue);
        QFETCH(bool, queued);
        QFETCH(QString, reason);
        const auto document = receipt(ReceiptPaper::Roll80, 2);
        const PrintJob job = m_service->print(document->jobName(), document, queue);
        // An empty failure text means success, so it has to be empty exactly where the row says
        // the job was queued.
        QCOMPARE(failureOf(job.queued).isEmpty(), queued);
        QCOMPARE(failureOf(job.finished), reason);
    }

    // At the counter: the refused receipt is told in the message bar and noted against the sale.
    void aRefusedReceiptReachesTheMessageBar()
    {
        FakeFileDialogs dialogs;
        // The environment takes over the service, which works with dialogs; dialogs is declared
        // first so that it is destroyed last.
        TestEnvironment env(std::make_unique<QtPrintService>(dialogs));
        env.seed();
        env.signInAs(QStringLiteral("cashier"));
        ReceiptSettings settings = SettingsService::defaultReceipt();
        settings.paper = ReceiptPaper::Roll80;
        // Together with the printer's name this sends the receipt straight to the refusing queue
        // when the sale is completed, with no dialog for the test to answer.
        settings.printWithoutPreview = true;
        settings.printerName = QStringLiteral("Refuses");
        env.context().settings().save(SettingsService::defaultCompany(), SettingsService::defaultSystem(),
                                      settings);
        env.exec("INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
                 "expiry_date, supplier, barcode) VALUES ('Amoxil', 1, 'A1', 500, 1000, 5, 1900000000, "
                 "'Acme', '111')");
        // The last message is kept for the whole program, so text left by earlier code is cleared
        // before the test waits for a new one.
        MessageBar::clearLast();
        Navigator nav(Routes::createScreen);
        nav.resize(1280, 800);
        nav.replace(Routes::sales);
        nav.show();
        auto* screen = qobject_cast<SalesScreen*>(nav.currentScreen());
        // The drugs arrive after the screen is shown, and a barcode entered before that would find
        // nothing.
        QVERIFY(QTest::qWaitFor([screen] { return screen->searchModel()->hasDrugs(); }));
        QLineEdit* search = screen->page()->searchPanel()->searchField();
        search->setText(QStringLiteral("111"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(screen->cart().size(), 1);
        screen->checkoutPanel()->completeButton()->click();
        // The print fails some time after the click has returned, so the test waits for words that
        // belong to the failure message.
        QTRY_VERIFY_WITH_TIMEOUT(
            MessageBar::lastText().contains(QStringLiteral("Reprint from Sales History")), 20000);
        // The number is made when the sale is stored, so the expected message is built from the
        // stored row.
        const QString receiptNumber = env.scalar("SELECT receipt_number FROM sales").toString();
        QCOMPARE(MessageBar::lastText(),
                 QStringLiteral("Receipt #%1 stored, but it did not print: The printer \"Refuses\" is not "
                                "accepting jobs: Out of paper roll. Reprint from Sales History.")
                     .arg(receiptNumber));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        // The cart is emptied although nothing was printed: the sale stands, and just the paper is
        // missing.
        QVERIFY(screen->cart().isEmpty());
        // A new UnprintedReceipts over the same preferences finds the note, so it was stored and
        // does not live in the screen alone.
        const std::optional<UnprintedReceipts::Note> note =
            UnprintedReceipts(env.preferences()).noteFor(receiptNumber);
        QVERIFY(note);
        QVERIFY(note->reason.contains(QStringLiteral("not accepting jobs")));
    }

private:
    // The queue's output: one page of the expected size, the receipt's text, laid out from the top
    // at full size (its words where the receipt's own PDF has them).
    void checkOutput(const QString& queue, const ReceiptDocument& document, double heightMm)
    {
        // A QVERIFY that fails in here leaves this function and not the test that called it, so
        // the tests call it as their last step.
        const QByteArray pdf = m_cups->takeOutput(queue);
        QVERIFY2(!pdf.isEmpty(), qPrintable(queue));
        if (const QString folder = qEnvironmentVariable("QUORVEL_EXPORT_PREVIEW"); !folder.isEmpty())
            Readers::pdfToPng(
                pdf,
                folder + QLatin1Char('/') +
                    QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')),
                100);
        const QSizeF own = document.pageLayout().fullRect(QPageLayout::Point).size();
        const QSizeF size = Readers::pdfPageSize(pdf);
        // The width is compared with the receipt's own in every case, while the height may be the
        // roll's. The 1.5 points of tolerance are about half a millimetre.
        QVERIFY2(qAbs(size.width() - own.width()) < 1.5, qPrintable(QString::number(size.width())));
        // A listed height of 297 mm becomes about 841.9 points; 0 takes the height of the
        // receipt's own page.
        const double expectedHeight = heightMm > 0 ? heightMm * pointsPerMm : own.height();
        QVERIFY2(qAbs(size.height() - expectedHeight) < 1.5, qPrintable(QString::number(size.height())));
        QCOMPARE(Readers::pdfPageCount(pdf), 1);
        const QString text = Readers::pdfText(pdf);
        QVERIFY2(text.contains(document.data().sale->receiptNumber), qPrintable(text));
        QVERIFY(text.contains(document.data().lines.last().name));
        // The receipt number's box stands for the whole layout: a shrunk receipt would change its
        // width, and one that is centred or moved down a longer roll would change its left or
        // bottom edge.
        const QRectF printed = Readers::pdfWordBox(pdf, document.data().sale->receiptNumber);
        const QRectF laidOut = Readers::pdfWordBox(document.pdfBytes(), document.data().sale->receiptNumber);
        QVERIFY(!printed.isNull() && !laidOut.isNull());
        // Renderers set a word's box a little taller or shorter; its baseline, start and width stay.
        QVERIFY2(qAbs(printed.bottom() - laidOut.bottom()) < 0.5 &&
                     qAbs(printed.left() - laidOut.left()) < 0.5 &&
                     qAbs(printed.width() - laidOut.width()) < 0.5,
                 qPrintable(
                     QStringLiteral("page %9x%10 own %11x%12 printed at %1,%2 %3x%4, laid out at %5,%6 %7x%8")
                         .arg(printed.left())
                         .arg(printed.top())
                         .arg(printed.width())
                         .arg(printed.height())
                         .arg(laidOut.left())
                         .arg(laidOut.top())
                         .arg(laidOut.width())
                         .arg(laidOut.height())
                         .arg(size.width())
                         .arg(size.height())
                         .arg(own.width())
                         .arg(own.height())));
    }

    std::unique_ptr<CupsServer> m_cups;
    // Declared before m_service, which is built on it: members are destroyed in reverse order, so
    // the service goes first.
    FakeFileDialogs m_dialogs;
    std::unique_ptr<QtPrintService> m_service;
};

QTEST_MAIN(CupsPrintingTest)
#include "cups_printing_test.moc"
