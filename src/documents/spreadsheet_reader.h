#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// One cell as read from a CSV file or a workbook sheet.
struct SheetCell {
    // What a person sees: the text, a number in plain decimal ("1500", "12.5"), a date-formatted
    // number as "yyyy-MM-dd" (with " HH:mm:ss" when it has a time), a formula's cached result.
    QString text;
    // A workbook's numeric cell (dates included) as stored; CSV cells are text only.
    std::optional<double> number;
    bool isDate = false;

    bool isEmpty() const { return !number && text.isEmpty(); }
    bool operator==(const SheetCell&) const = default;
};

// One row, numbered as the spreadsheet shows it (the first row is 1). A workbook row leaves no
// gap in `cells` for missing cells: they are empty cells.
struct SheetRow {
    qint64 number = 0;
    QList<SheetCell> cells;

    bool isEmpty() const;
    // The cell at a column, or an empty cell past the row's end.
    const SheetCell& cell(int column) const;
    QStringList texts() const;
};

// What was found out about a file when it was opened.
struct SpreadsheetInfo {
    enum class Format { Csv, Xlsx };
    Format format = Format::Csv;
    QStringList sheets;    // workbook sheets in order; empty for CSV
    QString sheet;         // the sheet being read
    char delimiter = ',';  // CSV: the delimiter in use
    QString encoding;      // CSV: "UTF-8" or "Windows-1252"
    bool date1904 = false; // workbook: serial dates count from 1904
};

// Which sheet or delimiter to read; unset means the first sheet and the detected delimiter.
struct SpreadsheetOptions {
    QString sheet;
    std::optional<char> delimiter;
};

// Rows of a CSV file or of one workbook sheet, read one at a time so that a file of any length is
// read in a little memory. Reading happens on the calling thread; no Qt object is involved beyond
// the file, so a reader can run on any thread (one thread at a time).
class SpreadsheetReader {
public:
    virtual ~SpreadsheetReader() = default;

    const SpreadsheetInfo& info() const { return m_info; }
    // The next row; false after the last. A CSV file gives its empty lines as empty rows, a
    // workbook leaves out the rows it does not store.
    // Throws ImportError when the file turns out to be broken.
    virtual bool next(SheetRow& row) = 0;
    // How far reading has come, in bytes of the file (or of the sheet, unpacked).
    virtual qint64 position() const = 0;
    virtual qint64 size() const = 0;

    // Opens a CSV file or an XLSX workbook (by its first bytes, not its name). Throws ImportError
    // when the file is missing, unreadable, or neither.
    static std::unique_ptr<SpreadsheetReader> open(const QString& path,
                                                   const SpreadsheetOptions& options = {});

protected:
    SpreadsheetInfo m_info;
};
