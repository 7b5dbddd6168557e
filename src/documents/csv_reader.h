#pragma once

#include "documents/spreadsheet_reader.h"

#include <QByteArray>
#include <QFile>
#include <deque>
#include <memory>

struct csv_parser;

// A CSV file read with libcsv: fields quoted or not, quotes doubled inside quoted fields, line
// breaks and delimiters inside quotes, any of CRLF, LF or CR between rows. The delimiter is "," ";"
// or tab, detected from the first row unless given. The text is UTF-8 (a byte-order mark is
// dropped) unless the file is not valid UTF-8, which is then read as Windows-1252. Spaces around
// fields are kept: texts stay as typed.
class CsvReader final : public SpreadsheetReader {
    Q_DISABLE_COPY_MOVE(CsvReader)
public:
    // Throws ImportError when the file cannot be opened.
    explicit CsvReader(const QString& path, std::optional<char> delimiter = std::nullopt);
    ~CsvReader() override;

    bool next(SheetRow& row) override;
    qint64 position() const override { return m_position; }
    qint64 size() const override { return m_size; }

    // The delimiter whose first non-empty row splits into the most fields (ties: "," then ";"
    // then tab). `head` is the start of the file, without a byte-order mark.
    static char detectDelimiter(const QByteArray& head);
    // Windows-1252 bytes as text.
    static QString fromWindows1252(const char* bytes, qsizetype length);

private:
    static void onField(void* bytes, size_t length, void* self);
    static void onRowEnd(int terminator, void* self);
    bool isUtf8Throughout();

    QFile m_file;
    std::unique_ptr<csv_parser> m_parser;
    bool m_utf8 = true;
    bool m_finished = false;
    qint64 m_position = 0;
    qint64 m_size = 0;
    qint64 m_rowNumber = 0;
    int m_lastTerminator = 0;
    QList<SheetCell> m_fields;
    std::deque<SheetRow> m_ready;
};
