#include "documents/xlsx_report.h"

#include "documents/export_error.h"
#include "util/formatting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <xlsxwriter.h>

namespace {

// Text for a C API that takes NUL-terminated UTF-8, cut at Excel's cell limit on a character
// boundary.
QByteArray cellText(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    // The writer takes C strings and XML cannot hold NUL: a NUL would silently cut off the rest.
    utf8.removeIf([](char c) { return c == '\0'; });
    if (utf8.size() > XlsxReport::MaxTextBytes) {
        qsizetype cut = XlsxReport::MaxTextBytes;
        while (cut > 0 && (uchar(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.truncate(cut);
    }
    return utf8;
}

QString writerError(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// Closes the workbook on every path; libxlsxwriter frees it in workbook_close.
class Workbook final {
public:
    Workbook(const QString& path, const QByteArray& tempDir)
        : m_path(QFile::encodeName(path)), m_tempDir(tempDir)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_tempDir.data();
        options.use_zip64 = LXW_FALSE;
        m_workbook = workbook_new_opt(m_path.constData(), &options);
    }
    ~Workbook()
    {
        if (m_workbook)
            workbook_close(m_workbook);
    }
    Q_DISABLE_COPY_MOVE(Workbook)

    lxw_workbook* get() const { return m_workbook; }
    lxw_error close()
    {
        lxw_workbook* workbook = std::exchange(m_workbook, nullptr);
        return workbook ? workbook_close(workbook) : LXW_NO_ERROR;
    }

private:
    QByteArray m_path;
    QByteArray m_tempDir;
    lxw_workbook* m_workbook = nullptr;
};

qsizetype displayLength(const XlsxCell& cell)
{
    if (const auto* text = std::get_if<QString>(&cell))
        return text->size();
    if (const auto* count = std::get_if<qint64>(&cell))
        return QString::number(*count).size();
    return fmt::shortestDouble(std::get<double>(cell)).size();
}

} // namespace

XlsxReport::XlsxReport(QString sheetName, QStringList header, QList<XlsxRow> rows)
    : m_sheetName(std::move(sheetName)), m_header(std::move(header)), m_rows(std::move(rows))
{
}

QString XlsxReport::safeSheetName(const QString& name)
{
    QString safe;
    safe.reserve(name.size());
    for (QChar ch : name) {
        if (ch.unicode() < 0x20 || ch == QChar(0x7F) || QStringLiteral("[]:*?/\\").contains(ch))
            safe += QLatin1Char('_');
        else
            safe += ch;
    }
    while (safe.startsWith(QLatin1Char('\'')))
        safe.remove(0, 1);
    while (safe.endsWith(QLatin1Char('\'')))
        safe.chop(1);
    // Excel counts characters; a surrogate pair is one of them and must not be split.
    if (const QList<uint> characters = safe.toUcs4(); characters.size() > 31)
        safe = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), 31);
    if (safe.trimmed().isEmpty())
        return QStringLiteral("Report");
    if (safe.compare(QLatin1String("Sheet1"), Qt::CaseInsensitive) == 0 ||
        safe.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        safe = safe.left(27) + QStringLiteral(" (2)");
    return safe;
}

QByteArray XlsxReport::toBytes(const std::function<void(qint64, qint64)>& progress) const
{
    const qint64 total = m_rows.size();
    if (total > MaxRows)
        throw ExportError(
            QStringLiteral("The report has %1 rows; a worksheet holds at most %2").arg(total).arg(MaxRows));

    // libxlsxwriter 1.1.4 cannot write to memory: build the file in a private folder and read it back.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw ExportError(QStringLiteral("Cannot create a temporary folder: ") + dir.errorString());
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    Workbook workbook(path, QFile::encodeName(QDir::toNativeSeparators(dir.path())));
    if (!workbook.get())
        throw ExportError(QStringLiteral("Cannot create the workbook"));

    if (!workbook_add_worksheet(workbook.get(), "Sheet1"))
        throw ExportError(QStringLiteral("Cannot add the worksheet Sheet1"));
    const QByteArray name = safeSheetName(m_sheetName).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), name.constData());
    if (!sheet)
        throw ExportError(QStringLiteral("Cannot add the worksheet ") + QString::fromUtf8(name));

    // Column widths from the header and the first rows, so the sheet opens readable.
    const int columns = int(m_header.size());
    QList<qsizetype> widths(columns, 0);
    for (int c = 0; c < columns; ++c)
        widths[c] = m_header[c].size();
    for (qint64 r = 0; r < std::min<qint64>(total, 1000); ++r)
        for (int c = 0; c < std::min<int>(columns, int(m_rows[r].size())); ++c)
            widths[c] = std::max(widths[c], displayLength(m_rows[r][c]));
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                             double(std::clamp<qsizetype>(widths[c] + 2, 8, 60)), nullptr);
    worksheet_freeze_panes(sheet, 1, 0);

    lxw_format* bold = workbook_add_format(workbook.get());
    format_set_bold(bold);

    lxw_error failure = LXW_NO_ERROR;
    auto check = [&failure](lxw_error error) {
        if (error != LXW_NO_ERROR && failure == LXW_NO_ERROR)
            failure = error;
    };
    for (int c = 0; c < columns; ++c)
        check(worksheet_write_string(sheet, 0, lxw_col_t(c), cellText(m_header[c]).constData(), bold));

    const qint64 step = std::max<qint64>(1, total / 100);
    for (qint64 r = 0; r < total && failure == LXW_NO_ERROR; ++r) {
        const XlsxRow& row = m_rows[r];
        const lxw_row_t sheetRow = lxw_row_t(r + 1);
        for (int c = 0; c < int(row.size()); ++c) {
            const XlsxCell& cell = row[c];
            if (const auto* text = std::get_if<QString>(&cell)) {
                // worksheet_write_string only ever makes a text cell, whatever the text looks like.
                if (!text->isEmpty())
                    check(worksheet_write_string(sheet, sheetRow, lxw_col_t(c), cellText(*text).constData(),
                                                 nullptr));
            } else if (const auto* count = std::get_if<qint64>(&cell)) {
                check(worksheet_write_number(sheet, sheetRow, lxw_col_t(c), double(*count), nullptr));
            } else {
                const double value = std::get<double>(cell);
                // A spreadsheet has no NaN or infinity; write the figure as text rather than a broken file.
                if (std::isfinite(value))
                    check(worksheet_write_number(sheet, sheetRow, lxw_col_t(c), value, nullptr));
                else
                    check(worksheet_write_string(sheet, sheetRow, lxw_col_t(c),
                                                 fmt::shortestDouble(value).toUtf8().constData(), nullptr));
            }
        }
        if (progress && (r + 1) % step == 0 && r + 1 < total)
            progress(r + 1, total);
    }
    if (failure != LXW_NO_ERROR)
        throw ExportError(QStringLiteral("Cannot write the workbook: ") + writerError(failure));
    if (const lxw_error error = workbook.close(); error != LXW_NO_ERROR)
        throw ExportError(QStringLiteral("Cannot save the workbook: ") + writerError(error));
    if (progress)
        progress(total, total);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExportError(QStringLiteral("Cannot read the workbook back: ") + file.errorString());
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        throw ExportError(QStringLiteral("The workbook writer gave no bytes"));
    return bytes;
}
