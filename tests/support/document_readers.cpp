/*
 * Hands documents to command-line tools and turns their output into values that tests can compare.
 * Bytes are first put in a temporary file that lives as long as the call, then `run` starts the
 * tool and returns its text. Page images for the QR and barcode readers are made by pdftoppm and
 * read by zbarimg. A failing tool mostly shows as an empty result, and only readXlsx passes the
 * reason on.
 */
#include "support/document_readers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace Readers {
namespace {

// Returns an empty string on failure, whether the program did not start, ran past two minutes,
// crashed or ended with a non-zero code. `error` is written only then, so a caller can tell a
// failure from an empty answer.
QString run(const QString& program, const QStringList& arguments, QString* error = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        if (error)
            *error =
                program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Keeps the bytes in a file for the command-line tools.
class TempFile {
public:
    TempFile(const QByteArray& bytes, const QString& suffix)
    {
        m_path = m_dir.filePath(QStringLiteral("document") + suffix);
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    const QString& path() const { return m_path; }

private:
    // The folder and its file are deleted with this object, so it must stay in scope until the
    // tool has finished.
    QTemporaryDir m_dir;
    QString m_path;
};

QString pdfInfo(const QByteArray& pdf)
{
    TempFile file(pdf, QStringLiteral(".pdf"));
    return run(QStringLiteral("pdfinfo"), {file.path()});
}

// Prints one JSON list of sheets. Formulas come out as their text, such as "=A1+B1", since the
// workbook is loaded without asking for computed values. Rows with no value at all are dropped,
// while empty cells inside a kept row stay, so columns keep their positions. A value JSON cannot
// hold, such as a date, ends the script with an error.
const char* XlsxScript = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    rows = []
    for row in ws.iter_rows():
        cells = [{"type": type(c.value).__name__, "dataType": c.data_type, "value": c.value} for c in row]
        if any(c["value"] is not None for c in cells):
            rows.append(cells)
    out.append({"name": ws.title, "rows": rows})
print(json.dumps(out))
)PY";

} // namespace

QString pdfText(const QByteArray& pdf)
{
    TempFile file(pdf, QStringLiteral(".pdf"));
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file.path(), QStringLiteral("-")});
}

int pdfPageCount(const QByteArray& pdf)
{
    // "Pages:          3" gives 3. A failed pdfinfo leaves no text to match and gives -1, which no
    // real document has.
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(pdfInfo(pdf));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QSizeF pdfPageSize(const QByteArray& pdf)
{
    // "Page size:      595.28 x 841.89 pts (A4)" gives 595.28 by 841.89; without such a line the
    // size is invalid.
    const auto match =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(pdfInfo(pdf));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

QRectF pdfWordBox(const QByteArray& pdf, const QString& word)
{
    TempFile file(pdf, QStringLiteral(".pdf"));
    const QString html = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                              QStringLiteral("-l"), QStringLiteral("1"), file.path(), QStringLiteral("-")});
    static const QRegularExpression box(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = box.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The whole word has to match: "Tot" does not find "Total". A phrase with a space is never
        // found, as each word has its own element.
        if (m.captured(5) == word)
            return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    }
    return {};
}

void pdfToPng(const QByteArray& pdf, const QString& prefix, int dpi)
{
    TempFile file(pdf, QStringLiteral(".pdf"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), file.path(), prefix});
}

namespace {

// The symbols of one kind ("qrcode", "code128") that zbarimg reads off a page image, one a line.
QStringList symbolsIn(const QString& image, const char* symbology)
{
    // `run` would throw the output away on a non-zero exit code, so the process is handled here.
    QProcess zbar;
    // zbarimg ends with 4 when it finds no symbol: that is an answer, not a failure.
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                QStringLiteral("-S%1.enable").arg(QLatin1String(symbology)), image});
    zbar.waitForFinished(120000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

QStringList qrCodes(const QByteArray& pdf, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    pdfToPng(pdf, prefix, dpi);
    QStringList out;
    // pdftoppm numbers the files and pads the numbers to equal width, as in page-01 to page-10, so
    // sorting by name keeps the page order.
    for (const QString& page :
         QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name))
        out << symbolsIn(dir.filePath(page), "qrcode");
    return out;
}

QStringList barcodesIn(const QByteArray& pdf)
{
    TempFile file(pdf, QStringLiteral(".pdf"));
    // The image goes beside the temporary PDF and is deleted with it. With -singlefile no page
    // number is added, so the name is exactly page.png.
    const QString image = QFileInfo(file.path()).absolutePath() + QStringLiteral("/page");
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("300"),
                                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                     QStringLiteral("1"), QStringLiteral("-singlefile"), file.path(), image});
    return symbolsIn(image + QStringLiteral(".png"), "code128");
}

bool inOrder(const QString& text, const QStringList& needles, QString* missing)
{
    qsizetype from = 0;
    for (const QString& needle : needles) {
        const qsizetype at = text.indexOf(needle, from);
        if (at < 0) {
            if (missing)
                *missing = needle;
            return false;
        }
        // The search goes on after the end of the match, so one occurrence cannot serve two
        // needles: in "a b a", {"b", "a"} is found, but {"b", "b"} fails with "b" as the missing
        // one.
        from = at + needle.size();
    }
    return true;
}

QList<XlsxSheet> readXlsx(const QString& path, QString* error)
{
    // After -c, the path reaches the script as sys.argv[1]. If the script fails, the text is
    // empty, the parse gives no array and the list comes back empty, with the reason in `error`.
    const QString json = run(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"), QString::fromUtf8(XlsxScript), path}, error);
    QList<XlsxSheet> sheets;
    for (const QJsonValue& sheetValue : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonObject sheetObject = sheetValue.toObject();
        XlsxSheet sheet{sheetObject.value(QStringLiteral("name")).toString(), {}};
        for (const QJsonValue& rowValue : sheetObject.value(QStringLiteral("rows")).toArray()) {
            QList<XlsxCellValue> row;
            for (const QJsonValue& cellValue : rowValue.toArray()) {
                const QJsonObject cell = cellValue.toObject();
                // The Python type name travels beside the value because a JSON number no longer
                // tells an int from a float.
                row.append({cell.value(QStringLiteral("type")).toString(),
                            cell.value(QStringLiteral("dataType")).toString(),
                            cell.value(QStringLiteral("value")).toVariant()});
            }
            sheet.rows.append(row);
        }
        sheets.append(sheet);
    }
    return sheets;
}

QList<XlsxSheet> readXlsx(const QByteArray& bytes, QString* error)
{
    // openpyxl refuses a file name whose extension it does not know, so the suffix is needed.
    TempFile file(bytes, QStringLiteral(".xlsx"));
    return readXlsx(file.path(), error);
}

} // namespace Readers
