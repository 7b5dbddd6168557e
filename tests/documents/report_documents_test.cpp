/*
 * Renders table reports and the profit and loss page to PDF in memory and checks what can be read
 * back from them: page size and count, text in reading order, and whether the cells of a record
 * share a line. The long tables check that no record is lost or repeated across pages and that
 * headings, totals and page numbers stand where they belong. One test lays a report out first and
 * writes its pages afterwards, to compare that path with pdfBytes() and to stop it by cancelling.
 * The tests share only constants and small helpers, so they can run in any order.
 */
#include "documents/export_names.h"
#include "documents/page_metrics.h"
#include "documents/profit_loss_document.h"
#include "documents/table_report_document.h"
#include "documents/work_progress.h"
#include "support/document_readers.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTest>

namespace {

// The sales rows and the totals row below have five cells to match, with the amount at index 4.
const QStringList SalesHeader{"Receipt #", "Date", "Customer", "Payment", "Amount"};

// The times of day are passed in but only the dates are printed: "Period: 15/12/2024 -
// 14/01/2025".
QString periodLine()
{
    return ExportNames::periodLine(QDateTime(QDate(2024, 12, 15), QTime(10, 0)),
                                   QDateTime(QDate(2025, 1, 14), QTime(23, 59)));
}

bool isA4(const QByteArray& pdf)
{
    const QSizeF size = Readers::pdfPageSize(pdf);
    return qAbs(size.width() - 595.28) < 1 && qAbs(size.height() - 841.89) < 1;
}

// A line of the text holding all the given pieces, left to right.
bool lineWith(const QString& text, const QStringList& pieces)
{
    // Searching line by line is stricter than one search over the whole text, where the pieces
    // could come from different records.
    const QStringList lines = text.split(QLatin1Char('\n'));
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return Readers::inOrder(line, pieces); });
}

} // namespace

class ReportDocumentsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shortReportOnOnePage()
    {
        TableReportDocument report(QStringLiteral("Sales Report"), periodLine(), SalesHeader,
                                   {{"RCP1", "14/01/2025", "Walk-in", "Cash", "UGX 1,500"},
                                    {"RCP2", "14/01/2025", "Jane Namuli", "Mobile Money", "UGX 12,000"}});
        const QByteArray pdf = report.pdfBytes();
        QVERIFY(isA4(pdf));
        QCOMPARE(Readers::pdfPageCount(pdf), 1);
        const QString text = Readers::pdfText(pdf);
        QString missing;
        QVERIFY2(Readers::inOrder(text,
                                  {"Sales Report", "Period: 15/12/2024 - 14/01/2025", "Receipt #", "Amount",
                                   "RCP1", "UGX 1,500", "RCP2", "UGX 12,000"},
                                  &missing),
                 qPrintable(missing + "\n" + text));
        // Shows that the cells of one record stand side by side, which the ordered search above
        // does not prove.
        QVERIFY(lineWith(text, {"RCP2", "14/01/2025", "Jane Namuli", "Mobile Money", "UGX 12,000"}));
        QVERIFY(text.contains("Page 1 of 1"));
    }

    // The pharmacy's name and address head the first page only; the totals line follows the last
    // record, once, on the last page, even when it has to take that record onto a page of its own.
    void letterheadAndTotals_data()
    {
        QTest::addColumn<int>("records");
        QTest::newRow("one page") << 3;
        QTest::newRow("several pages") << 160;
    }
    void letterheadAndTotals()
    {
        QFETCH(int, records);
        QList<QStringList> rows;
        // Padding to five digits keeps the numbers equally long, so "RCP00001" cannot be found
        // inside another number.
        for (int i = 1; i <= records; ++i)
            rows.append({QStringLiteral("RCP%1").arg(i, 5, 10, QLatin1Char('0')), "14/01/2025", "Walk-in",
                         "Cash", "UGX 1,500"});
        TableReportDocument report(QStringLiteral("Sales Report"), periodLine(), SalesHeader, rows);
        report.setLetterhead(
            {QStringLiteral("Kisenyi Road Chemists"), QStringLiteral("Plot 12 Kisenyi Road\nKampala")});
        // Every row is worth 1,500, so 160 records give UGX 240,000. The empty cells keep the
        // amount in the last column.
        report.setTotals({"Total", "", "", "",
                          QStringLiteral("UGX %1").arg(QLocale(QLocale::English).toString(1500 * records))});
        const QByteArray pdf = report.pdfBytes();
        const int pages = Readers::pdfPageCount(pdf);
        const QString text = Readers::pdfText(pdf);
        QString missing;
        QVERIFY2(Readers::inOrder(text,
                                  {"Kisenyi Road Chemists", "Plot 12 Kisenyi Road", "Kampala", "Sales Report",
                                   "Receipt #", "RCP00001", rows.last()[0], "Total"},
                                  &missing),
                 qPrintable(missing + "\n" + text));
        QCOMPARE(text.count("Kisenyi Road Chemists"), 1);
        QVERIFY(lineWith(text, {"Total", report.totals()[4]}));
        // The extracted text ends each page with a form feed. The empty piece after the last one
        // is dropped, so that the pieces match the page count.
        const QStringList pageTexts = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pageTexts.size(), pages);
        for (int page = 1; page <= pages; ++page)
            QVERIFY(pageTexts[page - 1].contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages)));
        // Both must be on the last page: totals standing there alone would have lost the record
        // they follow.
        QVERIFY(pageTexts.last().contains(report.totals()[4]));
        QVERIFY(pageTexts.last().contains(rows.last()[0]));
    }

    // An empty period must still give a page with title, line and heading row, not an empty
    // document or none at all.
    void noRecordsKeepsTheHeaderRowAndLine()
    {
        TableReportDocument report(
            QStringLiteral("Stock Analysis Report"), QStringLiteral("Generated: 14/01/2025 10:30"),
            {"Drug Name", "Batch", "Quantity", "Value", "Expiry Date", "Status"}, QList<QStringList>{});
        const QByteArray pdf = report.pdfBytes();
        QCOMPARE(Readers::pdfPageCount(pdf), 1);
        QVERIFY(Readers::inOrder(Readers::pdfText(pdf),
                                 {"Stock Analysis Report", "Generated: 14/01/2025 10:30", "Drug Name",
                                  "Batch", "Quantity", "Value", "Expiry Date", "Status"}));
    }

    // Every record reaches the paper, in order, and each page repeats the heading row.
    void longReportFlowsOverPages()
    {
        QList<QStringList> rows;
        QStringList receipts;
        for (int i = 1; i <= 700; ++i) {
            receipts << QStringLiteral("RCP%1").arg(i, 5, 10, QLatin1Char('0'));
            rows.append(
                {receipts.last(), "14/01/2025", i % 2 ? "Walk-in" : "Jane Namuli", "Cash", "UGX 1,500"});
        }
        // A customer name wider than its column wraps instead of being cut off.
        rows[350][2] = QStringLiteral(
            "Nakawunde Nabukenya Margaret of Kisenyi Road Chemists Cooperative Society Limited "
            "Kampala Central Division");
        TableReportDocument report(QStringLiteral("Sales Report"), periodLine(), SalesHeader, rows);
        // Affects only where the amounts stand in their column, so the text checks below are the
        // same as without it.
        report.setColumnAlignment(4, Qt::AlignRight);
        const QByteArray pdf = report.pdfBytes();
        const int pages = Readers::pdfPageCount(pdf);
        // Like the other exact counts, this depends on fonts, margins and row heights and has to
        // be worked out again when one of them changes.
        QCOMPARE(pages, 21); // the shipped fonts lay it out alike on every machine
        QVERIFY(isA4(pdf));

        const QString text = Readers::pdfText(pdf);
        QString missing;
        QVERIFY2(Readers::inOrder(text, receipts, &missing), qPrintable(missing));
        // The ordered search would accept a record printed twice, for example at the end of one
        // page and the start of the next. Counting exactly 700 rules that out.
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("\\bRCP\\d{5}\\b"))), 700);
        QCOMPARE(text.count("Receipt #"), pages);
        // The period line belongs to the first page, while the heading row is on all of them.
        QCOMPARE(text.count("Period: "), 1);
        // Words from the start to the very end of the long name, so a cell cut off after its first
        // line would fail.
        for (const char* word : {"Nakawunde", "Cooperative", "Society", "Limited", "Division"})
            QVERIFY2(text.contains(QLatin1String(word)), word);
        for (int page = 1; page <= pages; ++page)
            QVERIFY(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages)));
    }

    // A long report is written a page at a time: the pages painted alone, in order, make the same
    // document, and the writing stops when it is cancelled.
    void writtenPageByPageAndCancelled()
    {
        auto rows = std::make_shared<TextTable>(5);
        for (int i = 1; i <= 400; ++i)
            rows->append({QStringLiteral("RCP%1").arg(i), "14/01/2025", "Walk-in", "Cash", "UGX 1,500"});
        const TableReportDocument report(QStringLiteral("Sales Report"), periodLine(), SalesHeader, rows);
        // Laid out at the resolution used for PDFs, so the pages can be compared with those of
        // pdfBytes() below.
        const auto pages = report.layOut(PageMetrics(report.pageLayout(), PrintableDocument::pdfResolution));
        QByteArray written;
        {
            // The inner block ends the buffer's life before the bytes it wrote are read.
            QBuffer out(&written);
            out.open(QIODevice::WriteOnly);
            WorkProgress progress;
            report.writePdf(*pages, out, {}, &progress);
            // Progress counts pages, and a finished run must have reported them all.
            QCOMPARE(progress.done(), qint64(pages->pageCount()));
        }
        QCOMPARE(Readers::pdfPageCount(written), pages->pageCount());
        QCOMPARE(Readers::pdfText(written), Readers::pdfText(report.pdfBytes()));

        // Cancelled from the first progress report on: stops at once.
        QByteArray partial;
        QBuffer out(&partial);
        out.open(QIODevice::WriteOnly);
        WorkProgress cancelled;
        // Cancelled before the writing starts, so the outcome does not depend on timing. The stop
        // is reported by an exception and not by a document that ends early.
        cancelled.cancel();
        QVERIFY_THROWS_EXCEPTION(WorkCancelled, report.writePdf(*pages, out, {}, &cancelled));
    }

    // Text the fast glyph path does not handle (other scripts, marks) still comes out.
    void nonLatinTextIsKept()
    {
        TableReportDocument report(QStringLiteral("Best Sellers Report"), periodLine(), {"Rank", "Drug Name"},
                                   {{"1", "Ибупрофен 200"}, {"2", "Café Crème"}, {"3", "e\u0301tude"}});
        const QString text = Readers::pdfText(report.pdfBytes());
        QVERIFY2(Readers::inOrder(text, {"Ибупрофен 200", "Café Crème"}), qPrintable(text));
    }

    void profitAndLossOnOnePage_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        // The figures agree: 10,000 - 500 = 9,500, less 6,667 is 2,833, and 2,833 / 9,500 = 29.8%.
        // They are ready-made text, so the document is checked for printing them, not for the
        // arithmetic.
        QTest::newRow("profit") << QList<QStringList>{
            {"Revenue:", "UGX 10,000"},    {"Discounts:", "UGX -500"},
            {"Net Revenue:", "UGX 9,500"}, {"Cost (at current buying prices):", "UGX 6,667"},
            {"Net Profit:", "UGX 2,833"},  {"Profit Margin:", "29.8%"}};
        // 1,500 - 1,800 = -300, and -300 / 1,500 = -20.0%. The minus sign stands after the
        // currency, and this case has fewer rows than the other.
        QTest::newRow("loss") << QList<QStringList>{{"Revenue:", "UGX 1,500"},
                                                    {"Cost:", "UGX 1,800"},
                                                    {"Net Profit:", "UGX -300"},
                                                    {"Profit Margin:", "-20.0%"}};
    }

    void profitAndLossOnOnePage()
    {
        QFETCH(QList<QStringList>, rows);
        ProfitLossDocument document(QDateTime(QDate(2024, 12, 15), QTime(10, 0)),
                                    QDateTime(QDate(2025, 1, 14), QTime(23, 59)), rows);
        document.setLetterhead(
            {QStringLiteral("Kisenyi Road Chemists"), QStringLiteral("Plot 12 Kisenyi Road")});
        const QByteArray pdf = document.pdfBytes();
        QCOMPARE(Readers::pdfPageCount(pdf), 1);
        QVERIFY(isA4(pdf));
        const QString text = Readers::pdfText(pdf);
        QStringList labels{"Kisenyi Road Chemists", "Plot 12 Kisenyi Road", "Profit & Loss Report",
                           "Period: 15/12/2024 - 14/01/2025"};
        // Adds the labels in the order of the rows, so a document that sorted or dropped rows
        // would fail.
        for (const QStringList& row : rows)
            labels << row[0];
        QVERIFY2(Readers::inOrder(text, labels), qPrintable(text));
        // Each amount must stand on the line of its own label; the right amounts beside the wrong
        // labels would pass the search above.
        for (const QStringList& row : rows)
            QVERIFY2(lineWith(text, row), qPrintable(row.join(' ') + "\n" + text));
        QVERIFY2(text.contains("Page 1 of 1"), qPrintable(text));
    }
};

QTEST_MAIN(ReportDocumentsTest)
#include "report_documents_test.moc"
