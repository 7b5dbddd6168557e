/*
 * Runs the workbook and PDF exports from the request to the saved file or print job, with fakes in
 * place of the file dialog and the print service. A test first tells the fake how to answer, then
 * calls the export and checks the returned path, what the fake recorded and what can be read back.
 * Failed exports have to throw and also leave one console line. Console lines reach the tests
 * through a sink that is installed before each test and removed after it.
 */
#include "documents/export_error.h"
#include "documents/export_names.h"
#include "documents/report_export.h"
#include "documents/table_report_document.h"
#include "support/document_readers.h"
#include "support/fakes.h"
#include "util/console.h"
#include "util/futures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList Header{"Receipt #", "Date", "Customer", "Payment", "Amount (UGX)"};

// The amounts are numbers, not text, and the second has a fraction so that a value cut to a whole
// number would show up.
QList<XlsxRow> twoSales()
{
    return {{QStringLiteral("RCP1"), QStringLiteral("14/01/2025"), QStringLiteral("Walk-in"),
             QStringLiteral("Cash"), 1500.0},
            {QStringLiteral("RCP2"), QStringLiteral("14/01/2025"), QStringLiteral("Jane"),
             QStringLiteral("Card"), 2250.5}};
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives empty bytes, which then fail the caller's check on the
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ReportExportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test and each data row, so console lines of one run are not
    // counted in the next.
    void init()
    {
        m_console.clear();
        // The sink holds a pointer to this test object, so it must not stay installed beyond the
        // object's life.
        Console::setSink([this](const QString& line) { m_console.append(line); });
    }
    // Runs after a failed test too, so the sink does not stay behind.
    void cleanup() { Console::setSink({}); }

    void exportNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        const QDate day(2025, 1, 14);
        // Puts the names in a fixed order: sheet, dialog title, file name, PDF title, job name.
        // The expected lists below must keep to it.
        const auto fields = [&day](ReportKind kind) {
            const ExportNames n = ExportNames::of(kind, day);
            return QStringList{n.sheetName, n.saveDialogTitle, n.fileName, n.pdfTitle, n.jobName};
        };
        // The day is written year first without separators, 14 January 2025 giving 20250114. The
        // job name is the file name without its extension.
        QTest::newRow("sales") << fields(ReportKind::SalesOverview)
                               << QStringList{"Sales Report", "Save Excel Report",
                                              "Sales Report_20250114.xlsx", "Sales Report",
                                              "Sales Report_20250114"};
        // The sheet and the titles keep the ampersand and spaces; the file and job names have
        // neither.
        QTest::newRow("profit and loss")
            << fields(ReportKind::ProfitLoss)
            << QStringList{"Profit & Loss", "Save Profit & Loss Report", "ProfitLoss_20250114.xlsx",
                           "Profit & Loss Report", "ProfitLoss_20250114"};
        // The PDF title differs from the sheet name here, so one cannot be used for the other.
        QTest::newRow("stock") << fields(ReportKind::StockAnalysis)
                               << QStringList{"Stock Report", "Save Stock Report",
                                              "StockReport_20250114.xlsx", "Stock Analysis Report",
                                              "StockReport_20250114"};
        QTest::newRow("best sellers")
            << fields(ReportKind::BestSellers)
            << QStringList{"Best Sellers", "Save Best Sellers Report", "BestSellers_20250114.xlsx",
                           "Best Sellers Report", "BestSellers_20250114"};
        // Two entries instead of five, which works because the test merely compares lists. The
        // period line drops the times, so 23:59:59 stays on 05/01/2025, while the generated line
        // keeps hours and minutes with a leading zero: 09:05.
        QTest::newRow("lines")
            << QStringList{ExportNames::periodLine(QDateTime(QDate(2024, 12, 31), QTime(18, 0)),
                                                   QDateTime(QDate(2025, 1, 5), QTime(23, 59, 59))),
                           ExportNames::generatedLine(QDateTime(QDate(2025, 1, 14), QTime(9, 5)))}
            << QStringList{"Period: 31/12/2024 - 05/01/2025", "Generated: 14/01/2025 09:05"};
    }

    void exportNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        QCOMPARE(names, expected);
    }

    void cancelledDialogWritesNothing()
    {
        QTemporaryDir dir;
        FakeFileDialogs dialogs;
        // Set before the export, as the fake answers the next dialog with it.
        dialogs.setNextCancel();
        const auto saved = ReportExport::exportWorkbook(
            dialogs, QStringLiteral("Sales Report"), QStringLiteral("Save Excel Report"),
            QStringLiteral("Sales Report_20250114.xlsx"), Header, twoSales());
        // Cancelling is an ordinary outcome: an empty result, with no exception and, as checked
        // below, no console line.
        QVERIFY(!saved);
        // The dialog is shown once. Checking the size first also keeps the index 0 below in range.
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.calls[0].kind, QStringLiteral("save"));
        QCOMPARE(dialogs.calls[0].title, QStringLiteral("Save Excel Report"));
        QCOMPARE(dialogs.calls[0].proposedName, QStringLiteral("Sales Report_20250114.xlsx"));
        // Checks just the file pattern, leaving the wording of the filter open.
        QVERIFY(dialogs.calls[0].filter.contains(QStringLiteral("(*.xlsx)")));
        QVERIFY(QDir(dir.path()).isEmpty());
        QVERIFY(m_console.isEmpty());
    }

    // The bytes land exactly at the path the dialog gave, replacing what was there; no extension
    // is added behind the user's back.
    void bytesLandAtTheChosenPath_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("proposed name") << "Sales Report_20250114.xlsx";
        QTest::newRow("name without extension") << "january";
    }

    void bytesLandAtTheChosenPath()
    {
        QFETCH(QString, fileName);
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        {
            // The scope closes the old file before the export replaces it.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(100000, 'x')); // longer than the workbook: a leftover tail would corrupt it
        }
        FakeFileDialogs dialogs;
        dialogs.setNextFileName(path);
        const auto saved = ReportExport::exportWorkbook(
            dialogs, QStringLiteral("Sales Report"), QStringLiteral("Save Excel Report"),
            QStringLiteral("Sales Report_20250114.xlsx"), Header, twoSales());
        // value_or turns an empty result into an empty string, so an export wrongly taken as
        // cancelled fails the comparison.
        QCOMPARE(saved.value_or(QString()), path);
        // Exactly one file under the chosen name: no second one such as january.xlsx, and no
        // temporary file left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{fileName});
        // An xlsx workbook is a ZIP archive, and those begin with the letters PK.
        QVERIFY(contentOf(path).startsWith("PK"));

        QString error;
        const auto sheets = Readers::readXlsx(contentOf(path), &error); // openpyxl insists on the extension
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The records are on the second of the two sheets, index 1, which carries the given sheet
        // name.
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[1].name, QStringLiteral("Sales Report"));
        // The heading row plus two sales makes three rows, so rows[2] is the second sale and its
        // cell 4 the amount.
        QCOMPARE(sheets[1].rows.size(), 3);
        QCOMPARE(sheets[1].rows[2][4].value.toDouble(), 2250.5);
        QVERIFY(m_console.isEmpty());
    }

    void writeFailureIsReportedAndLogged()
    {
        QTemporaryDir dir;
        FakeFileDialogs dialogs;
        // The parent folder does not exist, so the file cannot be opened for writing. This forces
        // a failure without changing permissions.
        dialogs.setNextFileName(dir.filePath(QStringLiteral("missing folder/report.xlsx")));
        QVERIFY_THROWS_EXCEPTION(ExportError,
                                 ReportExport::exportWorkbook(dialogs, QStringLiteral("Sales Report"),
                                                              QStringLiteral("Save Excel Report"),
                                                              QStringLiteral("x.xlsx"), Header, twoSales()));
        QCOMPARE(m_console.size(), 1);
        // Just the prefix is compared, because the reason after it can vary with the system.
        QVERIFY2(m_console[0].startsWith(QStringLiteral("Error exporting Excel: ")),
                 qPrintable(m_console[0]));
        // The whole failure has to fit on one console line.
        QVERIFY(!m_console[0].contains(QLatin1Char('\n')));
        // The missing folder must not be created on the way, nor a partial file left.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void asyncExportBuildsOffTheUiThread()
    {
        QTemporaryDir dir;
        FakeFileDialogs dialogs;
        const QString path = dir.filePath(QStringLiteral("BestSellers_20250114.xlsx"));
        dialogs.setNextFileName(path);
        XlsxReport report(QStringLiteral("Best Sellers"),
                          {"Rank", "Drug Name", "Units Sold", "Revenue (UGX)"});
        // Ranks and units are whole numbers and revenue is a double. Row 1 has 99 units and
        // 20,000; row 20 has 80 units and 1,000.
        for (int i = 1; i <= 20; ++i)
            report.addRow({qint64(i), QStringLiteral("Drug %1").arg(i), qint64(100 - i), 1000.0 * (21 - i)});
        // Passed to both asynchronous exports, so it is declared here to outlive the two waits.
        QObject screen;
        // Waits for the future, so the file is complete before it is read below.
        const auto saved = Futures::waitFor(ReportExport::exportWorkbookAsync(
            dialogs, &screen, report, QStringLiteral("Save Best Sellers Report"),
            QStringLiteral("BestSellers_20250114.xlsx")));
        QCOMPARE(saved.value_or(QString()), path);
        // Can be read by path because this name ends in .xlsx, unlike one of the names in the test
        // above.
        const auto sheets = Readers::readXlsx(path);
        QCOMPARE(sheets.size(), 2);
        // One heading row and 20 drugs, so the last drug is at index 20.
        QCOMPARE(sheets[1].rows.size(), 21);
        QCOMPARE(sheets[1].rows[20][1].value.toString(), QStringLiteral("Drug 20"));

        // The same report is exported again. A cancelled dialog must still finish the future, with
        // an empty result, or this wait would not end.
        dialogs.setNextCancel();
        QVERIFY(!Futures::waitFor(ReportExport::exportWorkbookAsync(
            dialogs, &screen, report, QStringLiteral("t"), QStringLiteral("p.xlsx"))));
    }

    void pdfGoesToThePrintServiceUnderItsJobName()
    {
        FakePrintService printer;
        // Shared ownership lets the same document go to both the successful and the failing
        // export.
        auto document = std::make_shared<TableReportDocument>(
            QStringLiteral("Best Sellers Report"), QStringLiteral("Period: 15/12/2024 - 14/01/2025"),
            QStringList{"Rank", "Drug Name", "Units Sold", "Revenue (UGX)"}, QList<QStringList>{});
        Futures::waitFor(ReportExport::exportPdf(printer, QStringLiteral("BestSellers_20250114"), document));
        QCOMPARE(printer.jobs.size(), 1);
        QCOMPARE(printer.jobs[0].name, QStringLiteral("BestSellers_20250114"));
        // The fake keeps the PDF it was handed, so the text is checked in what would have been
        // printed.
        QVERIFY(Readers::inOrder(
            Readers::pdfText(printer.jobs[0].pdf),
            {"Best Sellers Report", "Period: 15/12/2024 - 14/01/2025", "Rank", "Revenue (UGX)"}));
        QVERIFY(m_console.isEmpty());

        printer.failNext(QStringLiteral("printer on fire"));
        bool failed = false;
        // Catches any standard exception: what counts is that the failure comes out of the future,
        // not its exact type.
        try {
            Futures::waitFor(
                ReportExport::exportPdf(printer, QStringLiteral("BestSellers_20250114"), document));
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        // Compares the whole list. The successful export before it logged nothing, so the one line
        // belongs to the failure and ends with the printer's own message.
        QCOMPARE(m_console, QStringList{QStringLiteral("Error exporting PDF: printer on fire")});
    }

private:
    // Filled by the sink from init() and emptied at the start of each test.
    QStringList m_console;
};

QTEST_MAIN(ReportExportTest)
#include "report_export_test.moc"
