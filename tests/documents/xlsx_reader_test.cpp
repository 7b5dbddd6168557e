#include "documents/import_error.h"
#include "documents/spreadsheet_reader.h"
#include "documents/xlsx_reader.h"
#include "documents/xlsx_report.h"
#include "support/workbook_fixture.h"

#include <QTemporaryDir>
#include <QTest>

using WorkbookFixture::Options;

namespace {

QList<SheetRow> readAll(SpreadsheetReader& reader)
{
    QList<SheetRow> rows;
    SheetRow row;
    while (reader.next(row))
        rows.append(row);
    return rows;
}

} // namespace

class XlsxReaderTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString save(const QByteArray& bytes)
    {
        static int n = 0;
        return WorkbookFixture::save(m_dir.path(), QStringLiteral("book%1.xlsx").arg(++n), bytes);
    }

private Q_SLOTS:
    // Every way a cell holds its value: shared strings (rich text and phonetic runs too), inline
    // strings, numbers, numbers stored as text, formulas with cached number and text results, a
    // formula never calculated, booleans, errors, cells without a reference, gaps between cells.
    void cellKinds()
    {
        Options o;
        o.sharedStrings = {
            "Name", "1500",
            "<si><r><t>Para</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">cetamol </t></r>"
            "<rPh><t>ignored</t></rPh></si>"};
        o.sheets = {{"Stock", R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>
<row r="3"><c r="A3" t="s"><v>2</v></c><c r="C3" t="s"><v>1</v></c><c r="D3"><v>12.5</v></c>
  <c r="E3"><f>D3*2</f><v>25</v></c><c r="F3" t="str"><f>A3&amp;"!"</f><v>Paracetamol !</v></c>
  <c r="G3"><f>1/0</f></c><c r="H3" t="b"><v>1</v></c><c r="I3" t="e"><v>#DIV/0!</v></c>
  <c r="J3" t="inlineStr"><is><t>inline</t></is></c><c><v>7</v></c></row>)"}};
        XlsxReader reader(save(WorkbookFixture::build(o)));
        const auto rows = readAll(reader);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].number, 1);
        QCOMPARE(rows[1].number, 3);
        const SheetRow& r = rows[1];
        QCOMPARE(r.texts(), (QStringList{"Paracetamol ", "", "1500", "12.5", "25", "Paracetamol !", "",
                                         "TRUE", "#DIV/0!", "inline", "7"}));
        QVERIFY(!r.cell(2).number); // a number stored as text stays text here
        QCOMPARE(r.cell(3).number, std::optional<double>(12.5));
        QCOMPARE(r.cell(4).number, std::optional<double>(25));
        QVERIFY(r.cell(6).isEmpty());
        QCOMPARE(reader.info().sheets, QStringList{"Stock"});
    }

    void dates_data()
    {
        QTest::addColumn<QString>("format"); // cellXfs entry of style 1
        QTest::addColumn<QString>("customFormats");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("built-in date") << "<xf numFmtId=\"14\"/>"
                                       << "" << false << "46022"
                                       << "2025-12-31";
        QTest::newRow("custom dd/mm/yyyy hh:mm")
            << "<xf numFmtId=\"164\"/>"
            << "<numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy hh:mm\"/>" << false << "46022.5"
            << "2025-12-31 12:00:00";
        QTest::newRow("1904 system") << "<xf numFmtId=\"14\"/>"
                                     << "" << true << "44560"
                                     << "2025-12-31";
        QTest::newRow("not a date format")
            << "<xf numFmtId=\"164\"/>"
            << "<numFmt numFmtId=\"164\" formatCode=\"#,##0.00&quot;d&quot;\"/>" << false << "46022"
            << "46022";
    }
    void dates()
    {
        QFETCH(QString, format);
        QFETCH(QString, customFormats);
        QFETCH(bool, date1904);
        QFETCH(QString, value);
        QFETCH(QString, text);
        Options o;
        o.cellFormats << format;
        o.customFormats = customFormats;
        o.date1904 = date1904;
        o.sheets = {{"S", QStringLiteral(R"(<row r="1"><c r="A1" s="1"><v>%1</v></c></row>)").arg(value)}};
        XlsxReader reader(save(WorkbookFixture::build(o)));
        SheetRow row;
        QVERIFY(reader.next(row));
        QCOMPARE(row.cell(0).text, text);
        QCOMPARE(row.cell(0).isDate, text != value);
        QCOMPARE(reader.info().date1904, date1904);
    }

    void chosenSheet()
    {
        Options o;
        o.sheets = {{"Empty", ""}, {"Drugs & more", R"(<row r="2"><c r="B2"><v>1</v></c></row>)"}};
        const QString path = save(WorkbookFixture::build(o));
        QCOMPARE(readAll(*SpreadsheetReader::open(path)).size(), 0); // the first sheet by default
        const auto reader = SpreadsheetReader::open(path, {.sheet = QStringLiteral("Drugs & more")});
        QCOMPARE(reader->info().sheets, (QStringList{"Empty", "Drugs & more"}));
        const auto rows = readAll(*reader);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].texts(), (QStringList{"", "1"}));
        QVERIFY_THROWS_EXCEPTION(ImportError,
                                 SpreadsheetReader::open(path, {.sheet = QStringLiteral("Nope")}));
    }

    // The application's own workbooks read back as written.
    void readsOwnReports()
    {
        XlsxReport report(QStringLiteral("Stock"), {"Name", "Qty", "Price", "Expiry"});
        report.setLayout(XlsxReport::Layout::SingleSheet);
        report.setDateColumn(3);
        report.addRow({QStringLiteral("=cmd|' /C calc'!A0"), qint64(12), 1500.25, 46022.0});
        report.addRow({QString(40000, QChar(u'x')), qint64(0), 0.1, 46022.5}); // cut at the cell limit
        const auto reader = SpreadsheetReader::open(save(report.toBytes()));
        QCOMPARE(reader->info().format, SpreadsheetInfo::Format::Xlsx);
        QCOMPARE(reader->info().sheets, QStringList{"Stock"});
        const auto rows = readAll(*reader);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].texts(), (QStringList{"=cmd|' /C calc'!A0", "12", "1500.25", "2025-12-31"}));
        QCOMPARE(rows[2].cell(0).text.size(), 32767);
        QCOMPARE(rows[2].cell(3).text, QStringLiteral("2025-12-31 12:00:00"));
        QCOMPARE(reader->position(), reader->size());
    }

    void brokenFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a zip") << QByteArray("PK\x03\x04garbage", 11);
        QTest::newRow("old binary workbook") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        QTest::newRow("zip without a workbook") << WorkbookFixture::zip({{"hello.txt", "hi"}});
        Options o;
        o.sheets = {{"S", "<row r=\"1\"><c r=\"A1\"><v>1</v></c>"}}; // the row never ends
        QTest::newRow("sheet cut short") << WorkbookFixture::build(o);
        o.sheets = {{"S", "<row r=\"1\"><c r=\"ZZZZ1\"><v>1</v></c></row>"}};
        QTest::newRow("cell past the last column") << WorkbookFixture::build(o);
    }
    void brokenFiles()
    {
        QFETCH(QByteArray, bytes);
        const QString path = save(bytes);
        QVERIFY_THROWS_EXCEPTION(ImportError, {
            const auto reader = SpreadsheetReader::open(path);
            readAll(*reader);
        });
    }
};

QTEST_GUILESS_MAIN(XlsxReaderTest)
#include "xlsx_reader_test.moc"
