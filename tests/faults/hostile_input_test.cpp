// Hostile and random input against the parsing, validation and export layers: no crash, no hang,
// and the results the rules promise. Runs: QUORVEL_FUZZ_RUNS (default 2000); a soak run: 200000.
#include "database/validation.h"
#include "documents/csv_reader.h"
#include "documents/csv_writer.h"
#include "documents/spreadsheet_reader.h"
#include "documents/xlsx_report.h"
#include "logic/cart.h"
#include "support/document_readers.h"
#include "support/test_environment.h"
#include "util/formatting.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

int runs()
{
    const int n = qEnvironmentVariableIntValue("QUORVEL_FUZZ_RUNS");
    return n > 0 ? n : 2000;
}

// Texts that break naive code: formulas, quotes, right-to-left marks, emoji, control characters,
// SQL, very long runs, lone surrogates.
QString hostileText(QRandomGenerator& random)
{
    static const QStringList pieces{"=SUM(A1:A9)",
                                    "+1",
                                    "-2",
                                    "@cmd",
                                    "'; DROP TABLE users; --",
                                    "\"quoted\"",
                                    "\u202Eevil\u202C",
                                    "مرحبا",
                                    "שלום",
                                    "😀",
                                    "👩‍⚕️",
                                    "\t",
                                    "\n",
                                    "\r\n",
                                    QString(QChar(0)),
                                    "%s%n",
                                    "../../etc/passwd",
                                    "1,000",
                                    "1.2.3",
                                    "1e309",
                                    "NaN",
                                    "-0",
                                    "  ",
                                    "",
                                    QString(QChar(0xD800)),
                                    "é",
                                    "ﬁ",
                                    "0x1F",
                                    "∞"};
    QString out;
    const int parts = random.bounded(6);
    for (int i = 0; i < parts; ++i)
        out += pieces[random.bounded(pieces.size())];
    if (random.bounded(20) == 0)
        out += QString(random.bounded(40000), QChar('A' + random.bounded(26)));
    for (int i = random.bounded(4); i > 0; --i)
        out += QChar(char16_t(random.bounded(0x20, 0xFFFF)));
    return out;
}

// What a workbook reader gives back of a text cell: the text as UTF-8 (a lone surrogate cannot be
// written and becomes "?"), without NUL characters (XML cannot hold them), cut at the cell's limit
// on a character boundary, with the other control characters but tab and line feed in the
// workbook's escaped form, which the reader leaves as it is.
QString asReadBack(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    utf8.removeIf([](char c) { return c == '\0'; });
    if (utf8.size() > XlsxReport::MaxTextBytes) {
        qsizetype cut = XlsxReport::MaxTextBytes;
        while (cut > 0 && (uchar(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.truncate(cut);
    }
    QString out;
    for (QChar ch : QString::fromUtf8(utf8)) {
        if (ch.unicode() < 0x20 && ch != QLatin1Char('\t') && ch != QLatin1Char('\n'))
            out += QStringLiteral("_x%1_").arg(
                QString::number(ch.unicode(), 16).toUpper().rightJustified(4, '0'));
        else
            out += ch;
    }
    return out;
}

} // namespace

class HostileInputTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void validationNeverCrashesAndNamesEveryBadField()
    {
        QRandomGenerator random(1);
        for (int i = 0; i < runs(); ++i) {
            const UsersCompanion user{.username = hostileText(random),
                                      .password = hostileText(random),
                                      .fullName = hostileText(random),
                                      .email = hostileText(random),
                                      .phone = hostileText(random),
                                      .role = hostileText(random)};
            QString error;
            try {
                Validation::check(user, true);
            } catch (const ValidationError& e) {
                error = e.text();
            }
            const bool usernameBad = user.username->size() < 3 || user.username->size() > 50 ||
                                     !Validation::isPlainText(*user.username);
            QCOMPARE(error.contains("• username: "), usernameBad);
            const bool phoneBad =
                user.phone->size() < 10 || user.phone->size() > 20 || !Validation::isPlainText(*user.phone);
            QCOMPARE(error.contains("• phone: "), phoneBad);
            QVERIFY(!error.contains("• password: ")); // no length rule, never shown
        }
    }

    void discountParsingAcceptsOnlyPlainNumbers()
    {
        QRandomGenerator random(2);
        for (int i = 0; i < runs(); ++i) {
            const QString text = hostileText(random);
            const auto value = Checkout::parseDiscount(text);
            if (value)
                QVERIFY2(std::isfinite(*value), qPrintable(text));
        }
        QCOMPARE(Checkout::parseDiscount("500"), std::optional<double>(500));
        QCOMPARE(Checkout::parseDiscount("12.5"), std::optional<double>(12.5));
        QCOMPARE(Checkout::parseDiscount("1,000"), std::optional<double>(1000));
        QVERIFY(!Checkout::parseDiscount("1,00"));
        QVERIFY(!Checkout::parseDiscount("1e309"));
    }

    void moneyTextsStayWellFormed()
    {
        QRandomGenerator random(3);
        for (int i = 0; i < runs(); ++i) {
            const double value = (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(16));
            QCOMPARE(Fmt::shortestDouble(value).toDouble(), value);
            const QString grouped = Fmt::grouped2(value);
            QVERIFY2(QRegularExpression("^-?\\d{1,3}(,\\d{3})*(\\.\\d{1,2})?$").match(grouped).hasMatch(),
                     qPrintable(grouped));
        }
    }

    // Whatever the texts, the workbook opens and holds them as text cells, formulas included.
    void workbookKeepsHostileTextAsText()
    {
        QRandomGenerator random(4);
        QList<XlsxRow> rows;
        QStringList expected;
        const int count = qMin(runs(), 300);
        for (int i = 0; i < count; ++i) {
            QString text = hostileText(random);
            rows.append({text, qint64(i), 1.5});
            expected << text;
        }
        rows.append({QStringLiteral("=1+1"), qint64(-1), 0.25});
        XlsxReport report(hostileText(random) + "/\\?*[]:", {"Text", "Count", "Amount"}, rows);
        const QByteArray bytes = report.toBytes();
        QVERIFY(!bytes.isEmpty());
        QString error;
        const auto book = Readers::readXlsx(bytes, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(book.size(), 2);
        QCOMPARE(book.first().name, QStringLiteral("Sheet1"));
        const auto& sheet = book.last().rows;
        QCOMPARE(sheet.size(), rows.size() + 1);
        for (const auto& row : sheet)
            QVERIFY(row.first().dataType != QLatin1String("f"));
        for (qsizetype i = 0; i < expected.size(); ++i)
            QVERIFY2(sheet[i + 1].first().value.toString() == asReadBack(expected[i]),
                     qPrintable(QStringLiteral("row %1").arg(i + 1)));
        QCOMPARE(sheet.last().first().value.toString(), QStringLiteral("=1+1"));
        QCOMPARE(sheet.last().first().type, QStringLiteral("str"));
    }

    // Texts written to a CSV file and read back are what was written (as UTF-8 carries them),
    // and no field of the file starts a formula when a spreadsheet opens it. The same texts in a
    // workbook read back through the import's reader.
    void catalogueFilesGiveBackHostileText()
    {
        QRandomGenerator random(5);
        QTemporaryDir dir;
        QList<QStringList> csvRows;
        QList<XlsxRow> workbookRows;
        QStringList expected;
        const int count = qMin(runs(), 300);
        for (int i = 0; i < count; ++i) {
            QString text = hostileText(random);
            if (i == 0)
                text = QStringLiteral("=cmd|' /C calc'!A0");
            expected << QString::fromUtf8(text.toUtf8());
            csvRows.append({CsvFile::guard(text), QString::number(i)});
            workbookRows.append({text, qint64(i)});
        }
        const QByteArray csv = CsvFile::bytes({"Text", "Count"}, csvRows);
        const QString csvPath = dir.filePath("texts.csv");
        QFile file(csvPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(csv);
        file.close();
        XlsxReport report(QStringLiteral("Texts"), {"Text", "Count"}, workbookRows);
        report.setLayout(XlsxReport::Layout::SingleSheet);
        const QString xlsxPath = dir.filePath("texts.xlsx");
        QFile book(xlsxPath);
        QVERIFY(book.open(QIODevice::WriteOnly));
        book.write(report.toBytes());
        book.close();

        for (const QString& path : {csvPath, xlsxPath}) {
            const auto reader = SpreadsheetReader::open(path);
            const bool isCsv = reader->info().format == SpreadsheetInfo::Format::Csv;
            SheetRow row;
            QVERIFY(reader->next(row)); // header
            for (int i = 0; i < count; ++i) {
                QVERIFY(reader->next(row));
                const QString& raw = row.cell(0).text;
                if (isCsv) // what a spreadsheet sees first in the field
                    QVERIFY2(!QRegularExpression("^[=+\\-@\t\r]").match(raw).hasMatch(), qPrintable(raw));
                const QString text = isCsv ? CsvFile::unguard(raw) : raw;
                // A workbook cannot hold a NUL: the writer drops it and keeps the rest; long texts stop at
                // the cell limit.
                const QString want = isCsv ? expected[i] : QString(expected[i]).remove(QChar(0));
                if (!isCsv && want.toUtf8().size() > XlsxReport::MaxTextBytes)
                    continue;
                QCOMPARE(text, want);
                QCOMPARE(row.cell(1).text, QString::number(i));
            }
        }
    }
};

QTEST_GUILESS_MAIN(HostileInputTest)
#include "hostile_input_test.moc"
