#include "documents/csv_reader.h"
#include "documents/import_error.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QList<QStringList> readAll(const QString& path, SpreadsheetInfo* info = nullptr,
                           QList<qint64>* numbers = nullptr)
{
    CsvReader reader(path);
    if (info)
        *info = reader.info();
    QList<QStringList> rows;
    SheetRow row;
    while (reader.next(row)) {
        rows.append(row.texts());
        if (numbers)
            numbers->append(row.number);
    }
    return rows;
}

} // namespace

class CsvReaderTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString write(const QByteArray& bytes)
    {
        static int n = 0;
        const QString path = m_dir.filePath(QStringLiteral("file%1.csv").arg(++n));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

private Q_SLOTS:
    void delimitersAndQuoting_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<char>("delimiter");
        QTest::addColumn<QList<QStringList>>("rows");

        QTest::newRow("comma") << QByteArray("Name,Qty\nPanadol,12\n") << ','
                               << QList<QStringList>{{"Name", "Qty"}, {"Panadol", "12"}};
        QTest::newRow("semicolon with decimal commas")
            << QByteArray("Name;Price;Qty\r\nPanadol;12,5;3\r\n") << ';'
            << QList<QStringList>{{"Name", "Price", "Qty"}, {"Panadol", "12,5", "3"}};
        QTest::newRow("tab") << QByteArray("Name\tBatch\nA b\tB 1\n") << '\t'
                             << QList<QStringList>{{"Name", "Batch"}, {"A b", "B 1"}};
        QTest::newRow("quoted delimiter, quote and line break")
            << QByteArray("Name,Note\n\"Amoxil, 500mg\",\"say \"\"hi\"\"\nsecond line\"\n") << ','
            << QList<QStringList>{{"Name", "Note"}, {"Amoxil, 500mg", "say \"hi\"\nsecond line"}};
        QTest::newRow("quoted header with a comma, semicolon file")
            << QByteArray("\"Price, UGX\";Qty\n1;2\n") << ';'
            << QList<QStringList>{{"Price, UGX", "Qty"}, {"1", "2"}};
        QTest::newRow("spaces kept, empty fields, no final line break")
            << QByteArray(" a ,,\"\"\nb,c") << ',' << QList<QStringList>{{" a ", "", ""}, {"b", "c"}};
        QTest::newRow("old Mac line ends")
            << QByteArray("a,b\rc,d\r") << ',' << QList<QStringList>{{"a", "b"}, {"c", "d"}};
    }
    void delimitersAndQuoting()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(char, delimiter);
        QFETCH(QList<QStringList>, rows);
        SpreadsheetInfo info;
        QCOMPARE(readAll(write(bytes), &info), rows);
        QCOMPARE(info.delimiter, delimiter);
        QCOMPARE(info.format, SpreadsheetInfo::Format::Csv);
    }

    // Row numbers are the lines a spreadsheet shows: empty lines count, CR LF is one break, a
    // quoted line break does not start a row.
    void rowNumbersCountEmptyLines()
    {
        QList<qint64> numbers;
        const auto rows = readAll(write("Name\r\n\r\n\"x\r\ny\"\r\n,\r\nlast\r\n"), nullptr, &numbers);
        QCOMPARE(numbers, (QList<qint64>{1, 2, 3, 4, 5}));
        QCOMPARE(rows[1], QStringList{});
        QCOMPARE(rows[2], QStringList{"x\r\ny"});
        QCOMPARE(rows[3], (QStringList{"", ""}));
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBFName\nCaf\xC3\xA9 \xE2\x82\xAC") << "UTF-8"
                                        << QString::fromUtf8("Café €");
        QTest::newRow("UTF-8 without BOM")
            << QByteArray("Name\n\xD0\x90\xD1\x81\xD0\xBF\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBD") << "UTF-8"
            << QString::fromUtf8("Аспирин");
        QTest::newRow("Windows-1252") << QByteArray("Name\nCaf\xE9 \x80 \x93"
                                                    "dash\x94 \x81")
                                      << "Windows-1252" << QString::fromUtf8("Café € “dash” \u0081");
        // One broken byte does not turn every accent of a UTF-8 file into two wrong letters: the file
        // stays UTF-8 and only the broken byte reads as U+FFFD (the import refuses that row).
        QTest::newRow("UTF-8 with one broken byte") << QByteArray("Name\nIbuprof\xC3\xA8ne \xE9") << "UTF-8"
                                                    << QString::fromUtf8("Ibuprofène \uFFFD");
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, text);
        SpreadsheetInfo info;
        const auto rows = readAll(write(bytes), &info);
        QCOMPARE(info.encoding, encoding);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0], QStringList{"Name"}); // the BOM is not part of the first header
        QCOMPARE(rows[1], QStringList{text});
    }

    // Large fields and large files stream through in pieces: a 100,000-character cell and a cell
    // that straddles the reader's chunks come out whole.
    void longCellsAndManyRows()
    {
        const QByteArray longCell(100000, 'x');
        QByteArray bytes = "Name,Note\n\"" + longCell + "\",end\n";
        for (int i = 0; i < 30000; ++i)
            bytes += "Drug " + QByteArray::number(i) + ",\"line\nbreak\"\n";
        CsvReader reader(write(bytes));
        SheetRow row;
        QVERIFY(reader.next(row));
        QVERIFY(reader.next(row));
        QCOMPARE(row.cells[0].text.size(), 100000);
        QCOMPARE(row.cells[1].text, QStringLiteral("end"));
        int count = 0;
        while (reader.next(row)) {
            QCOMPARE(row.cells.size(), 2);
            QCOMPARE(row.cells[1].text, QStringLiteral("line\nbreak"));
            ++count;
        }
        QCOMPARE(count, 30000);
        QCOMPARE(reader.position(), reader.size());
    }

    void chosenDelimiterWins()
    {
        CsvReader reader(write("a;b,c\n"), ',');
        SheetRow row;
        QVERIFY(reader.next(row));
        QCOMPARE(row.texts(), (QStringList{"a;b", "c"}));
    }

    void missingFileIsAnImportError()
    {
        QVERIFY_THROWS_EXCEPTION(ImportError, CsvReader(m_dir.filePath("nope.csv")));
    }
};

QTEST_GUILESS_MAIN(CsvReaderTest)
#include "csv_reader_test.moc"
