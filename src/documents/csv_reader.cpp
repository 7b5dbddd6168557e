#include "documents/csv_reader.h"

#include "documents/import_error.h"

#include <csv.h>

namespace {

constexpr qint64 chunkSize = 256 * 1024;
const QByteArray utf8Bom("\xEF\xBB\xBF", 3);

// Spaces are data: a field " 12" stays " 12", as a spreadsheet would keep it.
int noSpaces(unsigned char)
{
    return 0;
}

// The characters Windows-1252 puts at 0x80 to 0x9F, where Latin-1 has control characters; the five
// unassigned bytes keep their control characters, as Windows itself maps them.
constexpr char16_t windows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Every row end is reported (so row numbers match the lines a spreadsheet shows) and spaces kept.
void startParser(csv_parser* parser, char delimiter)
{
    if (csv_init(parser, CSV_REPALL_NL) != 0)
        throw ImportError(QStringLiteral("Cannot start the CSV parser"));
    csv_set_delim(parser, static_cast<unsigned char>(delimiter));
    csv_set_space_func(parser, noSpaces);
}

class Parser final {
public:
    explicit Parser(char delimiter) { startParser(&m_parser, delimiter); }
    ~Parser() { csv_free(&m_parser); }
    Q_DISABLE_COPY_MOVE(Parser)
    csv_parser* get() { return &m_parser; }

private:
    csv_parser m_parser{};
};

// Counts the fields of the first row that holds any text.
struct FieldCounter {
    int fields = 0;
    bool anyText = false;
    bool done = false;
};

} // namespace

CsvReader::CsvReader(const QString& path, std::optional<char> delimiter) : m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("Cannot open ") + path + QStringLiteral(": ") +
                          m_file.errorString());
    m_size = m_file.size();

    const QByteArray start = m_file.peek(3);
    const bool bom = start == utf8Bom;
    m_utf8 = bom || readsAsUtf8();
    if (bom)
        m_file.seek(3);
    m_position = m_file.pos();

    m_info.format = SpreadsheetInfo::Format::Csv;
    m_info.encoding = m_utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
    m_info.delimiter = delimiter ? *delimiter : detectDelimiter(m_file.peek(chunkSize));

    auto parser = std::make_unique<csv_parser>();
    startParser(parser.get(), m_info.delimiter);
    m_parser = std::move(parser); // freed by the destructor only once started
}

CsvReader::~CsvReader()
{
    if (m_parser)
        csv_free(m_parser.get());
}

void CsvReader::Utf8Evidence::feed(QByteArrayView chunk)
{
    for (const char ch : chunk) {
        const auto byte = static_cast<unsigned char>(ch);
        if (pending > 0) {
            if ((byte & 0xC0) == 0x80) {
                if (--pending == 0)
                    ++characters;
                continue;
            }
            ++brokenBytes; // a character cut short
            pending = 0;
        }
        if (byte < 0x80)
            continue;
        if (byte >= 0xC2 && byte <= 0xDF)
            pending = 1;
        else if (byte >= 0xE0 && byte <= 0xEF)
            pending = 2;
        else if (byte >= 0xF0 && byte <= 0xF4)
            pending = 3;
        else
            ++brokenBytes; // a lone continuation byte, or one UTF-8 never uses
    }
}

void CsvReader::Utf8Evidence::finish()
{
    if (pending > 0)
        ++brokenBytes;
    pending = 0;
}

bool CsvReader::readsAsUtf8()
{
    Utf8Evidence evidence;
    while (!m_file.atEnd()) {
        const QByteArray chunk = m_file.read(chunkSize);
        if (chunk.isEmpty())
            break;
        evidence.feed(chunk);
    }
    evidence.finish();
    m_file.seek(0);
    return evidence.isUtf8();
}

char CsvReader::detectDelimiter(const QByteArray& head)
{
    char best = ',';
    int bestFields = 0;
    for (const char candidate : {',', ';', '\t'}) {
        Parser parser(candidate);
        FieldCounter counter;
        auto onField = [](void* bytes, size_t length, void* data) {
            auto* c = static_cast<FieldCounter*>(data);
            if (c->done)
                return;
            ++c->fields;
            c->anyText = c->anyText || (bytes && length > 0);
        };
        auto onRowEnd = [](int, void* data) {
            auto* c = static_cast<FieldCounter*>(data);
            if (c->done)
                return;
            if (c->anyText)
                c->done = true;
            else
                c->fields = 0;
        };
        csv_parse(parser.get(), head.constData(), size_t(head.size()), onField, onRowEnd, &counter);
        if (!counter.done)
            csv_fini(parser.get(), onField, onRowEnd, &counter);
        if (counter.anyText && counter.fields > bestFields) {
            best = candidate;
            bestFields = counter.fields;
        }
    }
    return best;
}

QString CsvReader::fromWindows1252(const char* bytes, qsizetype length)
{
    QString text(length, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out[i] = (byte >= 0x80 && byte <= 0x9F) ? QChar(windows1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

void CsvReader::onField(void* bytes, size_t length, void* self)
{
    auto* reader = static_cast<CsvReader*>(self);
    if (reader->m_refusal)
        return;
    const auto* data = static_cast<const char*>(bytes);
    SheetCell cell;
    if (data && length > 0)
        cell.text = reader->m_utf8 ? QString::fromUtf8(data, qsizetype(length))
                                   : fromWindows1252(data, qsizetype(length));
    // Nothing may be thrown through the parser, which is C: the refusal waits for its return.
    try {
        if (reader->m_limits.keeps(int(reader->m_fields.size()), cell, reader->m_rowNumber + 1))
            reader->m_fields.append(std::move(cell));
    } catch (const ImportError&) {
        reader->m_refusal = std::current_exception();
    }
}

void CsvReader::onRowEnd(int terminator, void* self)
{
    auto* reader = static_cast<CsvReader*>(self);
    // CR LF is one line break: the LF right after a CR-ended row ends nothing.
    const bool secondHalf =
        terminator == '\n' && reader->m_lastTerminator == '\r' && reader->m_fields.isEmpty();
    reader->m_lastTerminator = terminator;
    if (secondHalf) {
        reader->m_lastTerminator = 0;
        return;
    }
    SheetRow row;
    row.number = ++reader->m_rowNumber;
    row.cells = std::exchange(reader->m_fields, {});
    reader->m_ready.push_back(std::move(row));
}

bool CsvReader::next(SheetRow& row)
{
    while (m_ready.empty() && !m_finished) {
        const QByteArray chunk = m_file.read(chunkSize);
        if (chunk.isEmpty()) {
            if (m_file.error() != QFileDevice::NoError)
                throw ImportError(QStringLiteral("Cannot read ") + m_file.fileName() + QStringLiteral(": ") +
                                  m_file.errorString());
            csv_fini(m_parser.get(), onField, onRowEnd, this);
            m_finished = true;
            break;
        }
        m_position += chunk.size();
        if (csv_parse(m_parser.get(), chunk.constData(), size_t(chunk.size()), onField, onRowEnd, this) !=
            size_t(chunk.size()))
            throw ImportError(QStringLiteral("Cannot read the CSV file: ") +
                              QString::fromUtf8(csv_strerror(csv_error(m_parser.get()))));
        if (m_refusal)
            std::rethrow_exception(m_refusal);
        // A field still being gathered: a UTF-8 character is at most four bytes.
        if (m_parser->entry_pos > size_t(4 * ImportLimits::cellCharacters))
            ImportLimits::checkCellLength(ImportLimits::cellCharacters + 1, m_rowNumber + 1);
    }
    if (m_refusal)
        std::rethrow_exception(m_refusal);
    if (m_ready.empty())
        return false;
    row = std::move(m_ready.front());
    m_ready.pop_front();
    m_limits.count(row);
    return true;
}
