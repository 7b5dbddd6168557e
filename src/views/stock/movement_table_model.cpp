#include "views/stock/movement_table_model.h"

#include "config/app_theme.h"
#include "database/stock_rules.h"
#include "logic/stock_figures.h"

#include <QColor>

MovementTableModel::MovementTableModel(Layout layout, QObject* parent)
    : QAbstractTableModel(parent), m_layout(layout),
      m_header(layout == Layout::StockCard ? StockFigures::stockCardHeader()
                                           : StockFigures::movementsHeader())
{
}

void MovementTableModel::setLines(QList<MovementLine> lines, QList<int> gaps, const PackLevels& units)
{
    beginResetModel();
    m_lines = std::move(lines);
    m_units = units;
    m_gaps = QSet<int>(gaps.cbegin(), gaps.cend());
    endResetModel();
}

QStringList MovementTableModel::rowTexts(int row) const
{
    if (row < 0 || row >= m_lines.size())
        return {};
    return m_layout == Layout::StockCard ? StockFigures::stockCardCells(m_lines[row], m_units)
                                         : StockFigures::movementCells(m_lines[row]);
}

int MovementTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int MovementTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_header.size());
}

bool MovementTableModel::isFigure(int column) const
{
    const QString& title = m_header[column];
    return title == QLatin1String("Quantity") || title == QLatin1String("Stock Before") ||
           title == QLatin1String("Stock After");
}

QVariant MovementTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MovementLine& line = m_lines[index.row()];
    const bool gap = m_gaps.contains(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return rowTexts(index.row()).value(index.column());
    case Qt::ToolTipRole:
        if (gap)
            return StockFigures::gapText(m_lines[index.row() - 1], line);
        return rowTexts(index.row()).value(index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(isFigure(index.column()) ? Qt::AlignRight | Qt::AlignVCenter
                                                            : Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (gap)
            return AppTheme::tint(AppTheme::warning, 0.12);
        return {};
    case Qt::ForegroundRole:
        if (m_header[index.column()] == QLatin1String("Quantity")) {
            const qint64 change = StockFigures::signedChange(line.movement);
            if (change < 0)
                return QColor::fromRgb(AppTheme::error);
            if (change > 0)
                return QColor::fromRgb(AppTheme::primary);
        }
        return {};
    default:
        return {};
    }
}

QVariant MovementTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_header.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_header[section];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(isFigure(section) ? Qt::AlignRight | Qt::AlignVCenter
                                                     : Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}
