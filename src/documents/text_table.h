#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

// Rows of text cells kept compactly, for reports of hundreds of thousands of rows: the cells' text
// lies in large shared blocks with an offset per cell, instead of one string object per cell
// (a year of sales as a QList<QStringList> takes three times the memory).
class TextTable final {
public:
    explicit TextTable(int columns = 0);

    int columnCount() const { return m_columns; }
    qsizetype rowCount() const { return qsizetype(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }

    // Cells beyond the column count are dropped; missing ones are empty.
    void append(const QStringList& cells);
    QStringView cell(qsizetype row, int column) const;
    QStringList row(qsizetype row) const;

    static TextTable fromRows(int columns, const QList<QStringList>& rows);

private:
    struct RowStart {
        quint32 block = 0;
        quint32 offset = 0; // of the row's first cell in its block
    };
    static constexpr qsizetype blockChars = 1 << 20;

    int m_columns;
    std::vector<QString> m_blocks;
    std::vector<RowStart> m_rows;
    std::vector<quint32> m_ends; // per cell, row-major: end of the cell, from the row's start
};
