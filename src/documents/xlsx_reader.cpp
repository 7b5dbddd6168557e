#include "documents/xlsx_reader.h"

#include "documents/import_error.h"
#include "documents/spreadsheet_dates.h"
#include "util/formatting.h"

#include <QDir>
#include <QLocale>
#include <cmath>

namespace {

constexpr qint64 smallPartLimit = 64LL * 1024 * 1024;       // workbook, relationships, styles
constexpr qint64 sharedStringsLimit = 1024LL * 1024 * 1024; // unpacked
constexpr int maxColumns = 16384;                           // XFD, the last column a sheet can have

// A part named by a relationship: relative to the folder of the part that names it, or absolute.
QString resolvePart(const QString& base, const QString& target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    const qsizetype slash = base.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : base.left(slash + 1);
    return QDir::cleanPath(folder + target);
}

// The relationships part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
QString relationshipsOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct Relationship {
    QString type; // the last segment of the type URI: "officeDocument", "worksheet", ...
    QString target;
};

QHash<QString, Relationship> readRelationships(const QByteArray& xml)
{
    QHash<QString, Relationship> out;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement ||
            reader.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        const QString type = a.value(QLatin1String("Type")).toString();
        out.insert(a.value(QLatin1String("Id")).toString(), {type.mid(type.lastIndexOf(QLatin1Char('/')) + 1),
                                                             a.value(QLatin1String("Target")).toString()});
    }
    return out;
}

// Characters XML cannot carry are written "_xHHHH_" (a carriage return is "_x000D_").
QString unescaped(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x') &&
            text[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The text of an <si> or <is> element the reader stands on: its <t> runs joined, phonetic
// guides (<rPh>) left out. Leaves the reader on the element's end.
QString richText(QXmlStreamReader& reader)
{
    QString text;
    int phonetic = 0;
    for (int depth = 1; depth > 0 && !reader.atEnd();) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (reader.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (reader.name() == QLatin1String("t") && phonetic == 0) {
                text += reader.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (reader.name() == QLatin1String("rPh"))
                --phonetic;
            break;
        default:
            break;
        }
    }
    return text;
}

// "AB12" -> 27 (zero-based); -1 when the reference has no letters.
int columnOf(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        const char16_t ch = reference[i].unicode();
        int value;
        if (ch >= u'A' && ch <= u'Z')
            value = ch - u'A' + 1;
        else if (ch >= u'a' && ch <= u'z')
            value = ch - u'a' + 1;
        else
            break;
        column = column * 26 + value;
        if (column > maxColumns)
            return maxColumns; // past the last column: caught by the caller
    }
    return i == 0 ? -1 : column - 1;
}

// A number as a person reads it: whole numbers without a fraction, others as the shortest
// decimal that reads back the same.
QString plainNumber(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = Fmt::shortestDouble(value);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

} // namespace

XlsxReader::XlsxReader(const QString& path, const QString& sheet) : m_path(path)
{
    m_zip = std::make_unique<ZipArchive>(path);
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    if (m_zip->contains(QStringLiteral("_rels/.rels"))) {
        const auto root = readRelationships(m_zip->read(QStringLiteral("_rels/.rels"), smallPartLimit));
        for (const Relationship& r : root) {
            if (r.type == QLatin1String("officeDocument"))
                workbookPart = resolvePart(QString(), r.target);
        }
    }
    if (!m_zip->contains(workbookPart))
        throw ImportError(QStringLiteral("The file is not an Excel workbook (no ") + workbookPart +
                          QLatin1Char(')'));

    const QList<Sheet> sheets = readWorkbook(workbookPart);
    if (sheets.isEmpty())
        throw ImportError(QStringLiteral("The workbook has no sheets"));
    m_info.format = SpreadsheetInfo::Format::Xlsx;
    m_info.date1904 = m_date1904;
    for (const Sheet& s : sheets)
        m_info.sheets << s.name;
    const Sheet* chosen = &sheets.first();
    if (!sheet.isEmpty()) {
        chosen = nullptr;
        for (const Sheet& s : sheets) {
            if (s.name == sheet)
                chosen = &s;
        }
        if (!chosen)
            throw ImportError(QStringLiteral("The workbook has no sheet named ") + sheet);
    }
    m_info.sheet = chosen->name;
    m_sheet = m_zip->open(chosen->part);
    m_size = std::max<qint64>(0, m_sheet->unpackedSize());
    m_xml.setDevice(m_sheet.get());
}

XlsxReader::~XlsxReader() = default;

void XlsxReader::broken(const QString& what) const
{
    throw ImportError(QStringLiteral("The workbook is damaged: ") + what);
}

QList<XlsxReader::Sheet> XlsxReader::readWorkbook(const QString& workbookPart)
{
    QHash<QString, Relationship> relationships;
    const QString relsPart = relationshipsOf(workbookPart);
    if (m_zip->contains(relsPart))
        relationships = readRelationships(m_zip->read(relsPart, smallPartLimit));

    QList<Sheet> sheets;
    QXmlStreamReader reader(m_zip->read(workbookPart, smallPartLimit));
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        if (reader.name() == QLatin1String("workbookPr")) {
            const auto flag = a.value(QLatin1String("date1904"));
            m_date1904 = flag == QLatin1String("1") || flag == QLatin1String("true");
        } else if (reader.name() == QLatin1String("sheet")) {
            // r:id, whatever prefix the relationships namespace has (it differs in Strict files).
            QString id;
            for (const QXmlStreamAttribute& attribute : a) {
                if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
                    id = attribute.value().toString();
            }
            const Relationship r = relationships.value(id);
            if (r.type == QLatin1String("worksheet") && !r.target.isEmpty())
                sheets.append(
                    {a.value(QLatin1String("name")).toString(), resolvePart(workbookPart, r.target)});
        }
    }
    if (reader.hasError())
        broken(reader.errorString());

    for (const Relationship& r : std::as_const(relationships)) {
        if (r.type == QLatin1String("sharedStrings"))
            readSharedStrings(resolvePart(workbookPart, r.target));
        else if (r.type == QLatin1String("styles"))
            readStyles(resolvePart(workbookPart, r.target));
    }
    return sheets;
}

void XlsxReader::readSharedStrings(const QString& part)
{
    if (!m_zip->contains(part))
        return;
    const auto stream = m_zip->open(part);
    if (stream->unpackedSize() > sharedStringsLimit)
        throw ImportError(QStringLiteral("The workbook's text table is too large"));
    QXmlStreamReader reader(stream.get());
    qint64 characters = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("si"))
            continue;
        if (m_sharedStrings.size() >= ImportLimits::sharedTexts)
            throw ImportError(QStringLiteral("The workbook's table of texts holds more than %1 texts")
                                  .arg(QLocale(QLocale::English).toString(ImportLimits::sharedTexts)));
        QString text = unescaped(richText(reader));
        ImportLimits::checkCellLength(text.size(), 0);
        characters += text.size();
        if (characters > ImportLimits::sharedCharacters)
            throw ImportError(QStringLiteral("The workbook's table of texts holds more than %1 characters")
                                  .arg(QLocale(QLocale::English).toString(ImportLimits::sharedCharacters)));
        m_sharedStrings.append(std::move(text));
    }
    if (stream->failed())
        broken(stream->errorString());
    if (reader.hasError())
        broken(reader.errorString());
}

void XlsxReader::readStyles(const QString& part)
{
    if (!m_zip->contains(part))
        return;
    QHash<int, QString> formats; // custom number formats by id
    QXmlStreamReader reader(m_zip->read(part, smallPartLimit));
    bool inCellXfs = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        if (reader.name() == QLatin1String("numFmt")) {
            formats.insert(a.value(QLatin1String("numFmtId")).toInt(),
                           a.value(QLatin1String("formatCode")).toString());
        } else if (reader.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (inCellXfs && reader.name() == QLatin1String("xf")) {
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            m_dateStyles.append(SheetDates::isDateFormat(id, formats.value(id)));
        }
    }
    if (reader.hasError())
        broken(reader.errorString());
}

QXmlStreamReader::TokenType XlsxReader::readToken()
{
    const auto token = m_xml.readNext();
    m_position = m_sheet->position();
    if (m_sheet->failed())
        broken(m_sheet->errorString());
    if (m_xml.hasError())
        broken(m_xml.errorString());
    return token;
}

SheetCell XlsxReader::cellValue(QStringView type, QStringView style, const QString& value) const
{
    SheetCell cell;
    if (type == QLatin1String("s")) {
        bool ok = false;
        const qsizetype index = value.trimmed().toLongLong(&ok);
        if (ok && index >= 0 && index < m_sharedStrings.size())
            cell.text = m_sharedStrings[index];
    } else if (type == QLatin1String("b")) {
        cell.text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("d") ||
               type == QLatin1String("inlineStr")) {
        cell.text = unescaped(value); // a formula's text result, an error such as #N/A, an ISO date
        cell.isDate = type == QLatin1String("d");
    } else if (!value.isEmpty()) {
        bool ok = false;
        const double number = QLocale::c().toDouble(value.trimmed(), &ok);
        if (!ok) {
            cell.text = value;
            return cell;
        }
        cell.number = number;
        const int styleIndex = style.isEmpty() ? 0 : style.toInt();
        const auto moment = styleIndex >= 0 && styleIndex < m_dateStyles.size() && m_dateStyles[styleIndex]
                                ? SheetDates::fromSerial(number, m_date1904)
                                : std::nullopt;
        if (moment) {
            cell.isDate = true;
            cell.text = moment->time() == QTime(0, 0)
                            ? moment->toString(QStringLiteral("yyyy-MM-dd"))
                            : moment->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        } else {
            cell.text = plainNumber(number);
        }
    }
    return cell;
}

void XlsxReader::readCell(SheetRow& row, int& nextColumn)
{
    const QXmlStreamAttributes a = m_xml.attributes();
    int column = columnOf(a.value(QLatin1String("r")));
    if (column < 0)
        column = nextColumn;
    if (column >= maxColumns)
        broken(QStringLiteral("a cell lies past the last column"));
    const QString type = a.value(QLatin1String("t")).toString();
    const QString style = a.value(QLatin1String("s")).toString();

    QString value;
    for (int depth = 1; depth > 0;) {
        const auto token = readToken();
        if (token == QXmlStreamReader::StartElement) {
            if (m_xml.name() == QLatin1String("v")) {
                value = m_xml.readElementText();
            } else if (m_xml.name() == QLatin1String("is")) {
                value = richText(m_xml);
            } else {
                ++depth; // <f> and anything else: the cached value is what counts
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::EndDocument) {
            broken(QStringLiteral("the sheet ends inside a cell"));
        }
    }
    SheetCell cell = cellValue(type, style, value);
    nextColumn = column + 1;
    if (!m_limits.keeps(column, cell, row.number))
        return;
    if (!cell.isEmpty()) {
        if (row.cells.size() <= column)
            row.cells.resize(column + 1);
        row.cells[column] = std::move(cell);
    }
}

bool XlsxReader::next(SheetRow& row)
{
    while (!m_sheetDone) {
        const auto token = readToken();
        if (token == QXmlStreamReader::EndDocument) {
            m_sheetDone = true;
            m_position = m_size;
            break;
        }
        if (token != QXmlStreamReader::StartElement || m_xml.name() != QLatin1String("row"))
            continue;
        bool ok = false;
        const qint64 number = m_xml.attributes().value(QLatin1String("r")).toLongLong(&ok);
        row.number = ok && number > m_lastRow ? number : m_lastRow + 1;
        m_lastRow = row.number;
        row.cells.clear();
        int nextColumn = 0;
        for (;;) {
            const auto inner = readToken();
            if (inner == QXmlStreamReader::StartElement && m_xml.name() == QLatin1String("c"))
                readCell(row, nextColumn);
            else if (inner == QXmlStreamReader::StartElement)
                m_xml.skipCurrentElement(); // errors surface at the next token
            else if (inner == QXmlStreamReader::EndElement && m_xml.name() == QLatin1String("row")) {
                m_limits.count(row);
                return true;
            } else if (inner == QXmlStreamReader::EndDocument)
                broken(QStringLiteral("the sheet ends inside a row"));
        }
    }
    return false;
}
