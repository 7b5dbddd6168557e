#include "documents/csv_writer.h"

#include <csv.h>

namespace CsvFile {
namespace {

bool startsFormula(QChar ch)
{
    return ch == QLatin1Char('=') || ch == QLatin1Char('+') || ch == QLatin1Char('-') ||
           ch == QLatin1Char('@') || ch == QLatin1Char('\t') || ch == QLatin1Char('\r');
}

void appendField(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // A quoted field needs at most twice its bytes (every quote doubled) and the two quotes.
    const qsizetype start = out.size();
    out.resize(start + utf8.size() * 2 + 2);
    const size_t written =
        csv_write(out.data() + start, size_t(out.size() - start), utf8.constData(), size_t(utf8.size()));
    out.resize(start + qsizetype(written));
}

void appendRow(QByteArray& out, const QStringList& fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        appendField(out, fields[i]);
    }
    out += "\r\n";
}

} // namespace

QByteArray bytes(const QStringList& header, const QList<QStringList>& rows)
{
    QByteArray out("\xEF\xBB\xBF");
    appendRow(out, header);
    for (const QStringList& row : rows)
        appendRow(out, row);
    return out;
}

QString guard(const QString& text)
{
    if (!text.isEmpty() && (startsFormula(text.front()) || text.front() == QLatin1Char('\'')))
        return QLatin1Char('\'') + text;
    return text;
}

QString unguard(const QString& text)
{
    if (text.size() >= 2 && text.front() == QLatin1Char('\'') &&
        (startsFormula(text[1]) || text[1] == QLatin1Char('\'')))
        return text.mid(1);
    return text;
}

} // namespace CsvFile
