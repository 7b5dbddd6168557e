#pragma once

#include "documents/import_limits.h"
#include "documents/spreadsheet_reader.h"
#include "documents/zip_archive.h"

#include <QList>
#include <QStringList>
#include <QXmlStreamReader>
#include <memory>

// One sheet of an XLSX workbook, unpacked with libzip and read with Qt's XML stream reader: the
// sheet is streamed row by row while the shared strings and the cell styles are held in memory,
// all within ImportLimits.
// Cells give their text (shared, inline or a formula's cached result), numbers as numbers, and
// numbers in a date format as dates in the workbook's 1900 or 1904 system. Formulas are never
// evaluated; one without a cached result reads as empty.
class XlsxReader final : public SpreadsheetReader {
    Q_DISABLE_COPY_MOVE(XlsxReader)
public:
    // Opens the workbook and the named sheet (the first when empty). Throws ImportError for a file
    // that is not a workbook, a missing sheet or a broken part.
    explicit XlsxReader(const QString& path, const QString& sheet = {});
    ~XlsxReader() override;

    bool next(SheetRow& row) override;
    qint64 position() const override { return m_position; }
    qint64 size() const override { return m_size; }

private:
    struct Sheet {
        QString name;
        QString part;
    };
    QList<Sheet> readWorkbook(const QString& workbookPart);
    void readSharedStrings(const QString& part);
    void readStyles(const QString& part);
    // Reads the next token of the sheet, unpacking more of it when the reader runs dry.
    QXmlStreamReader::TokenType readToken();
    void readCell(SheetRow& row, int& nextColumn);
    SheetCell cellValue(QStringView type, QStringView style, const QString& value) const;
    [[noreturn]] void broken(const QString& what) const;

    std::unique_ptr<ZipArchive> m_zip;
    QString m_path;
    QStringList m_sharedStrings;
    QList<bool> m_dateStyles; // per cell style index: shows a date
    bool m_date1904 = false;

    QXmlStreamReader m_xml;
    std::unique_ptr<ZipArchive::Stream> m_sheet;
    bool m_sheetDone = false;
    qint64 m_position = 0;
    qint64 m_size = 0;
    qint64 m_lastRow = 0;
    ImportLimits m_limits{"sheet"};
};
