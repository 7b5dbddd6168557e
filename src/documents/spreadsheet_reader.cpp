#include "documents/spreadsheet_reader.h"

#include "documents/csv_reader.h"
#include "documents/import_error.h"
#include "documents/xlsx_reader.h"

#include <QFile>
#include <QFileInfo>

bool SheetRow::isEmpty() const
{
    for (const SheetCell& c : cells) {
        if (c.number || !c.text.trimmed().isEmpty())
            return false;
    }
    return true;
}

const SheetCell& SheetRow::cell(int column) const
{
    static const SheetCell empty;
    return column >= 0 && column < cells.size() ? cells[column] : empty;
}

QStringList SheetRow::texts() const
{
    QStringList out;
    out.reserve(cells.size());
    for (const SheetCell& c : cells)
        out << c.text;
    return out;
}

std::unique_ptr<SpreadsheetReader> SpreadsheetReader::open(const QString& path,
                                                           const SpreadsheetOptions& options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("Cannot open ") + QFileInfo(path).fileName() + QStringLiteral(": ") +
                          file.errorString());
    const QByteArray start = file.read(4);
    file.close();
    // A workbook is a zip archive; an old binary workbook (.xls) is neither that nor text.
    if (start.startsWith("PK\x03\x04"))
        return std::make_unique<XlsxReader>(path, options.sheet);
    if (start.startsWith("\xD0\xCF\x11\xE0"))
        throw ImportError(
            QStringLiteral("Old Excel files (.xls) cannot be read: save the file as .xlsx or .csv"));
    return std::make_unique<CsvReader>(path, options.delimiter);
}
