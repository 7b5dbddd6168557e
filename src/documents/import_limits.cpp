#include "documents/import_limits.h"

#include "documents/import_error.h"

#include <QLocale>

namespace {
QString figure(qint64 n)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}
} // namespace

bool ImportLimits::keeps(int column, const SheetCell& cell, qint64 rowNumber) const
{
    if (column < columns)
        return true;
    if (cell.isEmpty())
        return false;
    throw ImportError(
        QStringLiteral("This %1 has cells beyond column %2 (row %3): a catalogue is read from its "
                       "first %2 columns only")
            .arg(m_whole, figure(columns), figure(rowNumber)));
}

void ImportLimits::checkCellLength(qsizetype length, qint64 rowNumber)
{
    if (length > cellCharacters)
        throw ImportError(QStringLiteral("Row %1 has a cell of more than %2 characters")
                              .arg(figure(rowNumber), figure(cellCharacters)));
}

void ImportLimits::count(const SheetRow& row)
{
    if (row.isEmpty())
        return;
    for (const SheetCell& cell : row.cells) {
        checkCellLength(cell.text.size(), row.number);
        m_characters += cell.text.size();
    }
    m_cells += row.cells.size();
    if (++m_rows > rows)
        throw ImportError(QStringLiteral("This %1 has more than %2 rows: import it in parts of fewer rows")
                              .arg(m_whole, figure(rows)));
    if (m_cells > cells)
        throw ImportError(QStringLiteral("This %1 has more than %2 cells: import it in parts of fewer rows")
                              .arg(m_whole, figure(cells)));
    if (m_characters > characters)
        throw ImportError(
            QStringLiteral("This %1 holds more than %2 characters of text: import it in parts of fewer rows")
                .arg(m_whole, figure(characters)));
}
