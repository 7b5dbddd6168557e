#include "views/inventory/rejected_rows_model.h"

RejectedRowsModel::RejectedRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

void RejectedRowsModel::setRows(const QList<CatalogueImport::RejectedRow>& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int RejectedRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RejectedRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RejectedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case RowColumn:
        return QStringLiteral("Row");
    case ReasonColumn:
        return QStringLiteral("Reason");
    case CellsColumn:
        return QStringLiteral("Cells");
    }
    return {};
}

QVariant RejectedRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const CatalogueImport::RejectedRow& row = m_rows[index.row()];
    switch (index.column()) {
    case RowColumn:
        return QString::number(row.rowNumber);
    case ReasonColumn:
        return row.reason;
    case CellsColumn: {
        QString text = row.cells.join(QStringLiteral(" | "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return text.size() > 300 ? text.left(300) + QStringLiteral("…") : text;
    }
    }
    return {};
}
