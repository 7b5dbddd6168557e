// Files built to eat the memory of whoever reads them end in a sentence that names the limit they
// pass; what stays inside the limits is read as before.
#include "documents/import_error.h"
#include "documents/spreadsheet_reader.h"
#include "support/workbook_fixture.h"

#include <QTemporaryDir>
#include <QTest>

using WorkbookFixture::Options;

namespace {

// The refusal reading the whole file ends in, or an empty text when it is read to the end.
QString refusalOf(const QString& path)
{
    // Opening sits inside the try as well as the reading, so a limit met by either one comes back
    // as text. An exception of another type is not caught and fails the test.
    try {
        const auto reader = SpreadsheetReader::open(path);
        SheetRow row;
        // The rows themselves are not looked at: getting to the end or throwing is the whole
        // result.
        while (reader->next(row)) {
        }
    } catch (const ImportError& refusal) {
        return QString::fromUtf8(refusal.what());
    }
    return {};
}

// Each entry of sharedStrings is raw XML, not plain text. With empty rowsXml the sheet has no
// rows, so the table of texts is the only large part.
QByteArray workbook(const QString& rowsXml, const QStringList& sharedStrings = {})
{
    Options o;
    o.sheets = {{QStringLiteral("S"), rowsXml}};
    o.sharedStrings = sharedStrings;
    return WorkbookFixture::build(o);
}

// For column GR and two rows this gives cells GR1 and GR2, each in its own row. An empty value
// leaves the cell element in place with nothing in it.
QString rowsWithOneCellAt(const QString& column, int rows, const QString& value = QStringLiteral("<v>1</v>"))
{
    QString xml;
    for (int r = 1; r <= rows; ++r)
        xml += QStringLiteral("<row r=\"%1\"><c r=\"%2\">%3</c></row>")
                   .arg(QString::number(r), column + QString::number(r), value);
    return xml;
}

} // namespace

// The files go into one temporary folder, which QTemporaryDir removes together with the test
// object.
class ImportLimitsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Qt Test runs this whole function before the first row is tried, so the bytes of all rows are
    // in memory together.
    void hostileFilesAreRefusedByTheirLimit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal"); // empty: read to the end

        QTest::newRow("workbook: a cell in the last column but two on every row")
            << "xfc.xlsx" << workbook(rowsWithOneCellAt(QStringLiteral("XFC"), 50))
            << "This sheet has cells beyond column 200 (row 1): a catalogue is read from its first 200 "
               "columns only";
        // GR is 7 x 26 + 18 = 200, the last column allowed.
        QTest::newRow("workbook: column 200 is read")
            << "gr.xlsx" << workbook(rowsWithOneCellAt(QStringLiteral("GR"), 50)) << QString();
        QTest::newRow("workbook: empty cells far out are left out")
            << "empty.xlsx" << workbook(rowsWithOneCellAt(QStringLiteral("XFC"), 50, {})) << QString();
        QTest::newRow("workbook: a table of a million and one texts")
            << "texts.xlsx" << workbook({}, {QStringLiteral("<si/>").repeated(1'000'001)})
            << "The workbook's table of texts holds more than 1,000,000 texts";
        // Each text has 1,000,000 characters and there are only 17 of them, so it is their sum
        // that passes 16,000,000.
        QTest::newRow("workbook: a table of texts of 17 million characters")
            << "chars.xlsx"
            << workbook({},
                        QStringList(17, QStringLiteral("<si><t>%1</t></si>").arg(QString(1'000'000, u'x'))))
            << "The workbook's table of texts holds more than 16,000,000 characters";

        // 200 commas put the x in field 201, and the heading line counts as row 1.
        QTest::newRow("CSV: a field in column 201")
            << "wide.csv" << QByteArray("Name\n" + QByteArray(200, ',') + "x\n")
            << "This file has cells beyond column 200 (row 2): a catalogue is read from its first 200 "
               "columns only";
        QTest::newRow("CSV: trailing empty fields are left out")
            << "commas.csv" << QByteArray("Name\nx" + QByteArray(100'000, ',') + "\n") << QString();
        QTest::newRow("CSV: a quoted field that never ends")
            << "open.csv" << QByteArray("Name\n\"" + QByteArray(5'000'000, 'x'))
            << "Row 2 has a cell of more than 1,000,000 characters";
        QTest::newRow("CSV: a hundred thousand and one rows")
            << "rows.csv" << QByteArray("a\n").repeated(100'001)
            << "This file has more than 100,000 rows: import it in parts of fewer rows";
        // Each field stays one short of the cell limit, while 25 x 999,999 = 24,999,975 passes the
        // limit for the file.
        QTest::newRow("CSV: 25 million characters")
            << "text.csv" << QByteArray(QByteArray(999'999, 'x') + '\n').repeated(25)
            << "This file holds more than 24,000,000 characters of text: import it in parts of fewer rows";
    }
    void hostileFilesAreRefusedByTheirLimit()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        // A null and an empty QString compare equal, so a file read to its end matches an empty
        // refusal.
        QCOMPARE(refusalOf(WorkbookFixture::save(m_dir.path(), name, bytes)), refusal);
    }
};

QTEST_GUILESS_MAIN(ImportLimitsTest)
#include "import_limits_test.moc"
