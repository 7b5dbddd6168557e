#pragma once

#include "documents/import_limits.h"
#include "documents/spreadsheet_reader.h"

#include <QByteArray>
#include <QFile>
#include <deque>
#include <exception>
#include <memory>

struct csv_parser;

// A CSV file read with libcsv: fields quoted or not, quotes doubled inside quoted fields, line
// breaks and delimiters inside quotes, any of CRLF, LF or CR between rows. The delimiter is "," ";"
// or tab, detected from the first row unless given. The text is UTF-8 (a byte-order mark is
// dropped); a file with bytes above 127 that never form a UTF-8 character is an old Windows export
// and is read as Windows-1252. A UTF-8 file with a few broken bytes stays UTF-8: those bytes read
// as U+FFFD (and the rows that hold them are refused by the import), instead of every accent of
// the file turning into two wrong letters. Spaces around fields are kept: texts stay as typed.
// Read within ImportLimits: a field that never ends is refused while the parser gathers it.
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
    // What the bytes say about their encoding: how many characters of two to four bytes are
    // well-formed UTF-8, and how many bytes are not. Chunks are fed in order.
    struct Utf8Evidence {
        qint64 characters = 0;
        qint64 brokenBytes = 0;
        int pending = 0; // continuation bytes still expected
        void feed(QByteArrayView chunk);
        void finish();
        bool isUtf8() const { return brokenBytes == 0 || characters > 0; }
    };

private:
    static void onField(void* bytes, size_t length, void* self);
    static void onRowEnd(int terminator, void* self);
    bool readsAsUtf8();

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
    ImportLimits m_limits{"file"};
    std::exception_ptr m_refusal; // of a limit, found inside the parser's callbacks
};
