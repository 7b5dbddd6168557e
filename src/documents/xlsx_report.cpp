#include "documents/xlsx_report.h"

#include "documents/export_error.h"
#include "util/formatting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    return Fmt::shortestDouble(std::get<double>(cell)).size();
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

struct XlsxReportWriter::Book {
    QByteArray tempDir;
    std::unique_ptr<Workbook> workbook;
    lxw_worksheet* sheet = nullptr;
    lxw_format* bold = nullptr;
    lxw_format* dateFormat = nullptr;
    lxw_format* dateTimeFormat = nullptr;
    int dateColumn = -1;
    int columns = 0;
    QList<qsizetype> widths;
    bool widthsSet = false;
    lxw_error failure = LXW_NO_ERROR;

    void check(lxw_error error)
    {
        if (error != LXW_NO_ERROR && failure == LXW_NO_ERROR)
            failure = error;
    }
    // Column widths from the header and the first rows, so the sheet opens readable.
    void setWidths()
    {
        if (widthsSet)
            return;
        widthsSet = true;
        if (dateColumn >= 0 && dateColumn < columns)
            widths[dateColumn] = std::max<qsizetype>(widths[dateColumn], 19); // dd/mm/yyyy hh:mm:ss
        for (int c = 0; c < columns; ++c)
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                                 double(std::clamp<qsizetype>(widths[c] + 2, 8, 60)), nullptr);
    }
};

XlsxReportWriter::XlsxReportWriter(const QString& path, const QString& sheetName, const QStringList& header,
                                   Options options)
    : m_book(std::make_unique<Book>())
{
    Book& b = *m_book;
    b.tempDir = QFile::encodeName(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    b.workbook = std::make_unique<Workbook>(path, b.tempDir);
    if (!b.workbook->get())
        throw ExportError(QStringLiteral("Cannot create the workbook"));
    if (options.blankFirstSheet && !workbook_add_worksheet(b.workbook->get(), "Sheet1"))
        throw ExportError(QStringLiteral("Cannot add the worksheet Sheet1"));
    const QByteArray name = XlsxReport::safeSheetName(sheetName).toUtf8();
    b.sheet = workbook_add_worksheet(b.workbook->get(), name.constData());
    if (!b.sheet)
        throw ExportError(QStringLiteral("Cannot add the worksheet ") + QString::fromUtf8(name));
    b.columns = int(header.size());
    b.widths.resize(b.columns);
    for (int c = 0; c < b.columns; ++c)
        b.widths[c] = header[c].size();
    worksheet_freeze_panes(b.sheet, 1, 0);
    b.bold = workbook_add_format(b.workbook->get());
    format_set_bold(b.bold);
    b.dateColumn = options.dateColumn;
    b.dateFormat = workbook_add_format(b.workbook->get());
    format_set_num_format(b.dateFormat, "dd/mm/yyyy");
    b.dateTimeFormat = workbook_add_format(b.workbook->get());
    format_set_num_format(b.dateTimeFormat, "dd/mm/yyyy hh:mm:ss");
    for (int c = 0; c < b.columns; ++c)
        b.check(worksheet_write_string(b.sheet, 0, lxw_col_t(c), cellText(header[c]).constData(), b.bold));
}

XlsxReportWriter::~XlsxReportWriter() = default;

void XlsxReportWriter::addRow(const XlsxRow& row)
{
    Book& b = *m_book;
    if (m_rows >= XlsxReport::MaxRows)
        throw ExportError(QStringLiteral("The report has more than %1 rows; a worksheet holds no more")
                              .arg(XlsxReport::MaxRows));
    if (m_rows < 1000) {
        for (int c = 0; c < std::min<int>(b.columns, int(row.size())); ++c)
            b.widths[c] = std::max(b.widths[c], displayLength(row[c]));
    }
    const lxw_row_t sheetRow = lxw_row_t(++m_rows);
    for (int c = 0; c < int(row.size()); ++c) {
        const XlsxCell& cell = row[c];
        if (const auto* text = std::get_if<QString>(&cell)) {
            // worksheet_write_string only ever makes a text cell, whatever the text looks like.
            if (!text->isEmpty())
                b.check(worksheet_write_string(b.sheet, sheetRow, lxw_col_t(c), cellText(*text).constData(),
                                               nullptr));
        } else if (const auto* count = std::get_if<qint64>(&cell)) {
            b.check(worksheet_write_number(b.sheet, sheetRow, lxw_col_t(c), double(*count), nullptr));
        } else {
            const double value = std::get<double>(cell);
            lxw_format* format = nullptr;
            if (c == b.dateColumn)
                format = value == std::floor(value) ? b.dateFormat : b.dateTimeFormat;
            // A spreadsheet has no NaN or infinity; write the figure as text rather than a broken file.
            if (std::isfinite(value))
                b.check(worksheet_write_number(b.sheet, sheetRow, lxw_col_t(c), value, format));
            else
                b.check(worksheet_write_string(b.sheet, sheetRow, lxw_col_t(c),
                                               Fmt::shortestDouble(value).toUtf8().constData(), nullptr));
        }
    }
    if (b.failure != LXW_NO_ERROR)
        throw ExportError(QStringLiteral("Cannot write the workbook: ") + writerError(b.failure));
}

void XlsxReportWriter::finish()
{
    Book& b = *m_book;
    b.setWidths();
    if (b.failure != LXW_NO_ERROR)
        throw ExportError(QStringLiteral("Cannot write the workbook: ") + writerError(b.failure));
    if (const lxw_error error = b.workbook->close(); error != LXW_NO_ERROR)
        throw ExportError(QStringLiteral("Cannot save the workbook: ") + writerError(error));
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
    {
        XlsxReportWriter writer(path, m_sheetName, m_header,
                                {m_layout == Layout::BlankFirstSheet, m_dateColumn});
        const qint64 step = std::max<qint64>(1, total / 100);
        for (qint64 r = 0; r < total; ++r) {
            writer.addRow(m_rows[r]);
            if (progress && (r + 1) % step == 0 && r + 1 < total)
                progress(r + 1, total);
        }
        writer.finish();
    }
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
