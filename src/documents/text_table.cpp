#include "documents/text_table.h"

TextTable::TextTable(int columns) : m_columns(columns) {}

void TextTable::append(const QStringList& cells)
{
    qsizetype length = 0;
    for (int c = 0; c < m_columns && c < cells.size(); ++c)
        length += cells[c].size();
    // A row stays in one block; a row longer than a block gets a block of its own.
    if (m_blocks.empty() || m_blocks.back().size() + length > std::max(blockChars, length)) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(blockChars, length));
    }
    QString& block = m_blocks.back();
    m_rows.push_back({quint32(m_blocks.size() - 1), quint32(block.size())});
    quint32 end = 0;
    for (int c = 0; c < m_columns; ++c) {
        if (c < cells.size()) {
            block += cells[c];
            end += quint32(cells[c].size());
        }
        m_ends.push_back(end);
    }
}

QStringView TextTable::cell(qsizetype row, int column) const
{
    if (column < 0 || column >= m_columns)
        return {};
    const RowStart& start = m_rows[size_t(row)];
    const size_t first = size_t(row) * size_t(m_columns);
    const quint32 from = column == 0 ? 0 : m_ends[first + size_t(column) - 1];
    const quint32 to = m_ends[first + size_t(column)];
    return QStringView(m_blocks[start.block]).mid(qsizetype(start.offset + from), qsizetype(to - from));
}

QStringList TextTable::row(qsizetype row) const
{
    QStringList cells;
    cells.reserve(m_columns);
    for (int c = 0; c < m_columns; ++c)
        cells.append(cell(row, c).toString());
    return cells;
}

TextTable TextTable::fromRows(int columns, const QList<QStringList>& rows)
{
    TextTable table(columns);
    for (const QStringList& row : rows)
        table.append(row);
    return table;
}
