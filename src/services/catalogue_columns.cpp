/*
 * Turns a table description into the column order of a catalogue file, and matches the headers of
 * an imported file back to those fields. fields() sets the order that headers() and the guessing
 * follow; guessMapping() then runs guessField() over the headers from left to right to fill a
 * Mapping.
 */
#include "services/catalogue_columns.h"

#include <QRegularExpression>
#include <algorithm>

namespace CatalogueColumns {
namespace {

// Drops bracketed notes, then keeps only letters and digits in lower case: "Buying Price (UGX)"
// and "buying_price" both become "buyingprice".
QString normalised(const QString& header)
{
    static const QRegularExpression note(QStringLiteral(R"(\([^)]*\)|\[[^\]]*\])"));
    QString text = header;
    text.remove(note);
    QString out;
    for (const QChar ch : text.toLower()) {
        if (ch.isLetterOrNumber())
            out += ch;
    }
    return out;
}

} // namespace

QList<int> fields(const TableInfo& table)
{
    QList<int> out;
    for (int i = 0; i < table.columns.size(); ++i)
        if (!table.columns[i].heading.isEmpty())
            out << i;
    std::stable_sort(out.begin(), out.end(),
                     [&](int a, int b) { return table.columns[a].place < table.columns[b].place; });
    return out;
}

QStringList headers(const TableInfo& table)
{
    QStringList out;
    for (int field : fields(table))
        out << table.columns[field].heading;
    return out;
}

void Mapping::set(int field, int fileColumn)
{
    // Removing the entry, rather than storing -1, keeps a cleared mapping equal to one that never
    // had the field, since operator== compares the hashes.
    if (fileColumn < 0)
        m_columns.remove(field);
    else
        m_columns.insert(field, fileColumn);
}

int guessField(const QString& header, const TableInfo& table)
{
    const QString key = normalised(header);
    if (key.isEmpty())
        return -1;
    for (int field : fields(table)) {
        const ColumnInfo& column = table.columns[field];
        // Aliases are compared as they stand, so a table must spell them in normalised form:
        // "batchno", not "Batch No.".
        if (key == normalised(column.heading) || column.aliases.contains(key))
            return field;
    }
    return -1;
}

Mapping guessMapping(const QStringList& headerTexts, const TableInfo& table)
{
    Mapping mapping;
    for (int column = 0; column < headerTexts.size(); ++column) {
        const int field = guessField(headerTexts[column], table);
        // The leftmost match wins: a second "Quantity" column finds its field taken and stays
        // unmapped.
        if (field >= 0 && !mapping.isMapped(field))
            mapping.set(field, column);
    }
    return mapping;
}

} // namespace CatalogueColumns
