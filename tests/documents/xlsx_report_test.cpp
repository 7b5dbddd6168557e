/*
 * Checks the workbooks that XlsxReport writes by reading their bytes back with the test reader. In
 * the default layout a workbook has an empty "Sheet1" first and the report second, with the header
 * as row 0 and the records from row 1. The tests cover the kind of each cell, text that looks like
 * a formula, the clean-up of sheet names and the progress reports.
 */
#include "documents/xlsx_report.h"
#include "support/document_readers.h"

#include <QTest>

namespace {

// If the workbook does not have its two sheets, the caller gets an empty one, and its check of the
// row count fails before a cell is touched.
Readers::XlsxSheet reportSheet(const QList<Readers::XlsxSheet>& sheets)
{
    return sheets.size() == 2 ? sheets[1] : Readers::XlsxSheet{};
}

} // namespace

class XlsxReportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sheetsHeaderAndCellKinds()
    {
        XlsxReport report(QStringLiteral("Stock Report"),
                          {"Drug Name", "Batch", "Quantity", "Value (UGX)", "Expiry Date", "Status"});
        report.addRow({QStringLiteral("Paracetamol 500mg"), QStringLiteral("B001"), qint64(40), 12500.5,
                       QStringLiteral("31/12/2026"), QStringLiteral("OK")});
        // The zero is a plain int here and a qint64 in the row above; both must arrive as whole
        // numbers. The empty batch must leave its cell empty.
        report.addRow({QStringLiteral("Ibuprofen"), QStringLiteral(""), 0, 0.25, QStringLiteral("01/01/2025"),
                       QStringLiteral("Out of Stock | Expiring")});
        QString error;
        const auto sheets = Readers::readXlsx(report.toBytes(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[0].name, QStringLiteral("Sheet1"));
        QVERIFY(sheets[0].rows.isEmpty());
        const Readers::XlsxSheet sheet = sheets[1];
        QCOMPARE(sheet.name, QStringLiteral("Stock Report"));
        QCOMPARE(sheet.rows.size(), 3);

        const QStringList header{"Drug Name", "Batch", "Quantity", "Value (UGX)", "Expiry Date", "Status"};
        for (int c = 0; c < header.size(); ++c) {
            // The reader names types the way Python does: str, int, float, and NoneType for an
            // empty cell.
            QCOMPARE(sheet.rows[0][c].type, QStringLiteral("str"));
            QCOMPARE(sheet.rows[0][c].value.toString(), header[c]);
        }
        const auto& first = sheet.rows[1];
        QCOMPARE(first[0].type, QStringLiteral("str"));
        QCOMPARE(first[0].value.toString(), QStringLiteral("Paracetamol 500mg"));
        QCOMPARE(first[2].type, QStringLiteral("int"));
        QCOMPARE(first[2].value.toLongLong(), 40);
        QCOMPARE(first[3].type, QStringLiteral("float"));
        QCOMPARE(first[3].value.toDouble(), 12500.5);
        QCOMPARE(first[5].value.toString(), QStringLiteral("OK"));
        const auto& second = sheet.rows[2];
        QCOMPARE(second[1].type, QStringLiteral("NoneType")); // an empty text leaves the cell empty
        QCOMPARE(second[2].type, QStringLiteral("int"));
        QCOMPARE(second[2].value.toLongLong(), 0);
        QCOMPARE(second[3].value.toDouble(), 0.25);
        QCOMPARE(second[5].value.toString(), QStringLiteral("Out of Stock | Expiring"));
    }

    // Drug and customer names are typed by staff: whatever they look like, they stay text.
    void formulaLookingTextStaysText()
    {
        // The list mixes formula starts, numbers that would lose their form ("0123", "1e5"),
        // markup that has to be escaped, and white space. The last entry holds a control character
        // that XML 1.0 does not allow.
        const QStringList texts{"=SUM(A1)",
                                "+1",
                                "-2",
                                "@x",
                                "=HYPERLINK(\"http://x\",\"y\")",
                                "0123",
                                "1e5",
                                "<b>&amp;</b>",
                                QString("tab\there\nnew line"),
                                QString("bell\x07") + "!"};
        XlsxReport report(QStringLiteral("Best Sellers"), {"Drug Name"});
        for (const QString& text : texts)
            report.addRow({text});
        QString error;
        const Readers::XlsxSheet sheet = reportSheet(Readers::readXlsx(report.toBytes(), &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // One row more than the texts, for the header.
        QCOMPARE(sheet.rows.size(), texts.size() + 1);
        // The loop stops before the last text: its control character cannot be stored as it is, so
        // for that one only the cell type is checked below.
        for (int i = 0; i < texts.size() - 1; ++i) {
            QCOMPARE(sheet.rows[i + 1][0].dataType, QStringLiteral("s"));
            QCOMPARE(sheet.rows[i + 1][0].value.toString(), texts[i]);
        }
        QCOMPARE(sheet.rows.last()[0].dataType,
                 QStringLiteral("s")); // a control character keeps the file readable
    }

    void noRecordsWritesTheHeaderOnly()
    {
        XlsxReport report(QStringLiteral("Sales Report"),
                          {"Receipt #", "Date", "Customer", "Payment", "Amount (UGX)"});
        const auto sheets = Readers::readXlsx(report.toBytes());
        QCOMPARE(sheets.size(), 2);
        QVERIFY(sheets[0].rows.isEmpty());
        // Without records the header row is still written, with its five columns.
        QCOMPARE(sheets[1].rows.size(), 1);
        QCOMPARE(sheets[1].rows[0].size(), 5);
        QCOMPARE(sheets[1].rows[0][4].value.toString(), QStringLiteral("Amount (UGX)"));
    }

    void oddSheetNamesAreMadeSafe_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ampersand is fine") << "Profit & Loss"
                                           << "Profit & Loss";
        // Each forbidden character becomes one underscore: the four at the end stand for ], *, ?
        // and the backslash.
        QTest::newRow("forbidden characters") << "Q1/Q2: [draft]*?\\"
                                              << "Q1_Q2_ _draft____";
        // Excel allows 31 characters in a sheet name, and the expected text has exactly 31.
        QTest::newRow("too long") << "Sales Report for the whole of the year 2025"
                                  << "Sales Report for the whole of t";
        QTest::newRow("apostrophes at the ends") << "'Sales'"
                                                 << "Sales";
        QTest::newRow("empty") << ""
                               << "Report";
        // Apostrophes are removed from the ends. Here nothing is left, so the name falls back to
        // the one used for an empty title.
        QTest::newRow("only forbidden apostrophes") << "'''"
                                                    << "Report";
        // Excel ignores case when it compares sheet names, so "sheet1" would clash with the
        // "Sheet1" already in the workbook.
        QTest::newRow("same as the first sheet") << "sheet1"
                                                 << "sheet1 (2)";
        QTest::newRow("reserved by Excel") << "History"
                                           << "History (2)";
        // The emoji takes two QChars. Counted as one character it makes 31 with the 30 letters, so
        // it stays and the x is dropped; a limit on QChars would split it in half.
        QTest::newRow("emoji kept whole") << QString(30, 'a') + "💊x" << QString(30, 'a') + "💊";
    }

    void oddSheetNamesAreMadeSafe()
    {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        // The name is checked twice: straight from the function and then in a finished workbook,
        // which must still be readable with it.
        QCOMPARE(XlsxReport::safeSheetName(given), expected);
        XlsxReport report(given, {"Name"}, {{QStringLiteral("x")}});
        const auto sheets = Readers::readXlsx(report.toBytes());
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[0].name, QStringLiteral("Sheet1"));
        QCOMPARE(sheets[1].name, expected);
    }

    void progressReachesTheTotal()
    {
        XlsxReport report(QStringLiteral("Sales Report"), {"n"});
        for (int i = 0; i < 250; ++i)
            report.addRow({qint64(i)});
        // Starting at -1 allows a first report of 0. If the callback were never called, the value
        // would stay -1 and the last check would fail.
        qint64 last = -1;
        bool increasing = true;
        report.toBytes([&](qint64 done, qint64 total) {
            // Progress has to rise with each call, so a repeated value fails too. The total counts
            // the 250 records without the header.
            increasing = increasing && done > last && total == 250;
            last = done;
        });
        QVERIFY(increasing);
        QCOMPARE(last, 250);
    }
};

QTEST_GUILESS_MAIN(XlsxReportTest)
#include "xlsx_report_test.moc"
