#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <variant>

// One cell of a report row: text, a count (integer cell) or an amount (number cell). Text is
// always written as a text cell, so "=SUM(A1)" or "+1" typed into a drug name stays text and
// never becomes a formula.
using XlsxCell = std::variant<QString, qint64, double>;
using XlsxRow = QList<XlsxCell>;

// Writes a report workbook into a file row by row, with libxlsxwriter in its constant-memory mode:
// memory holds one row, however long the report. The sheets are those of XlsxReport.
class XlsxReportWriter final {
public:
    struct Options {
        bool blankFirstSheet = true; // "Sheet1" empty before the report sheet (the reports' workbooks)
        int dateColumn = -1;         // see XlsxReport::setDateColumn
    };

    // Opens the workbook at the path; throws ExportError when it cannot.
    XlsxReportWriter(const QString& path, const QString& sheetName, const QStringList& header,
                     Options options);
    XlsxReportWriter(const QString& path, const QString& sheetName, const QStringList& header)
        : XlsxReportWriter(path, sheetName, header, Options{})
    {
    }
    ~XlsxReportWriter();
    Q_DISABLE_COPY_MOVE(XlsxReportWriter)

    // Rows in order; throws ExportError past a sheet's last row or when the writer fails.
    void addRow(const XlsxRow& row);
    qint64 rowCount() const { return m_rows; }
    // Writes the file out; throws ExportError when that fails.
    void finish();

private:
    struct Book;
    std::unique_ptr<Book> m_book;
    qint64 m_rows = 0;
};

// A report workbook: an empty first sheet "Sheet1", then the report sheet holding a bold header
// row and one row per record. Serialised with libxlsxwriter in its constant-memory mode, so that
// half a million rows stay quick and small in memory.
class XlsxReport final {
public:
    enum class Layout {
        BlankFirstSheet, // "Sheet1" empty, then the report sheet: the reports' workbooks
        SingleSheet,     // the data sheet alone, so that it is the sheet programs open first
    };

    XlsxReport(QString sheetName, QStringList header, QList<XlsxRow> rows = {});

    void setLayout(Layout layout) { m_layout = layout; }
    // Amounts in this column are serial dates (days since 1900, the time of day as the fraction):
    // they are shown "dd/mm/yyyy", or "dd/mm/yyyy hh:mm:ss" when they have a time.
    void setDateColumn(int column) { m_dateColumn = column; }
    void addRow(XlsxRow row) { m_rows.append(std::move(row)); }
    const QString& sheetName() const { return m_sheetName; }
    const QStringList& header() const { return m_header; }
    const QList<XlsxRow>& rows() const { return m_rows; }

    // The XLSX bytes; throws ExportError when the writer fails. Safe to call off the UI thread.
    // `progress` is called now and then with the rows written so far and the total.
    QByteArray toBytes(const std::function<void(qint64 done, qint64 total)>& progress = {}) const;

    // A sheet name Excel accepts: the characters []:*?/\ and control characters become "_",
    // apostrophes at either end go, at most 31 characters; an empty result becomes "Report" and
    // names Excel keeps for itself ("Sheet1" here, "History") get " (2)".
    static QString safeSheetName(const QString& name);

    // The most records a sheet can hold below its header row.
    static constexpr qint64 MaxRows = 1048575;
    // Excel's limit for one cell's text, in UTF-8 bytes as the writer counts it; longer text is cut.
    static constexpr qsizetype MaxTextBytes = 32767;

private:
    QString m_sheetName;
    QStringList m_header;
    QList<XlsxRow> m_rows;
    Layout m_layout = Layout::BlankFirstSheet;
    int m_dateColumn = -1;
};
