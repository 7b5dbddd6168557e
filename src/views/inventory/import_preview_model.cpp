#include "views/inventory/import_preview_model.h"

#include "config/app_theme.h"
#include "services/catalogue_columns.h"
#include "util/formatting.h"

#include <QColor>
#include <cmath>

namespace {

QString number(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return Fmt::shortestDouble(value);
}

QString dateText(const QDateTime& moment)
{
    return moment.time() == QTime(0, 0) ? Fmt::shownDate(moment) : Fmt::shownDateTime(moment);
}

} // namespace

ImportPreviewModel::ImportPreviewModel(QObject* parent, const TableInfo& table)
    : QAbstractTableModel(parent), m_table(table), m_fields(CatalogueColumns::fields(table))
{
}

void ImportPreviewModel::setRows(const QList<CheckedRow>& rows, const QSet<BatchKey>& storedBatches)
{
    beginResetModel();
    m_rows = rows;
    m_matches.clear();
    QSet<BatchKey> seen = storedBatches;
    for (const CheckedRow& row : m_rows) {
        const DrugsCompanion drug = row.drug();
        const BatchKey key{drug.name.value_or(QString()), drug.batchNumber.value_or(QString())};
        m_matches.append(row.isAccepted() && seen.contains(key));
        if (row.isAccepted())
            seen.insert(key);
    }
    endResetModel();
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FirstFieldColumn + int(m_fields.size());
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == RowColumn)
        return QStringLiteral("Row");
    if (section == StatusColumn)
        return QStringLiteral("Status");
    return m_table.columns[m_fields.value(section - FirstFieldColumn)].heading;
}

QString ImportPreviewModel::statusText(int row) const
{
    const CheckedRow& r = m_rows[row];
    if (!r.isAccepted())
        return r.reasonText();
    QStringList notes;
    if (r.newCategory)
        notes << QStringLiteral("New category \"%1\"").arg(r.categoryName);
    if (m_matches.value(row))
        notes << QStringLiteral("Matches a batch already listed");
    return notes.isEmpty() ? QStringLiteral("Ready")
                           : QStringLiteral("Ready: ") + notes.join(QStringLiteral("; "));
}

QString ImportPreviewModel::fieldText(const CheckedRow& row, int field) const
{
    const ColumnInfo& column = m_table.columns[field];
    if (column.editor == EditorRule::Pick)
        return column.pickedTable() == drugCategoriesTable ? row.categoryName : row.pickedNames.value(field);
    // A rejected row shows what was read; an accepted one what will be stored.
    const QVariant value =
        row.isAccepted() ? row.values.value(field).value_or(QVariant()) : row.entries.entry(field);
    if (value.isNull())
        return {};
    switch (column.kind) {
    case ValueKind::DateTime:
        return dateText(value.toDateTime());
    case ValueKind::Money:
        return row.isAccepted() ? number(value.toDouble()) : value.toString();
    case ValueKind::Integer:
    case ValueKind::Flag:
    case ValueKind::Text:
        break;
    }
    return value.toString();
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const CheckedRow& row = m_rows[index.row()];
    const int column = index.column();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        if (column == RowColumn)
            return QString::number(row.rowNumber);
        if (column == StatusColumn)
            return statusText(index.row());
        QString text = fieldText(row, m_fields.value(column - FirstFieldColumn));
        // A table cell shows a line; the tooltip shows the start of a very long text.
        if (role == Qt::DisplayRole)
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return text.size() > 500 ? text.left(500) + QStringLiteral("…") : text;
    }
    if (role == Qt::ForegroundRole && column == StatusColumn)
        return QColor::fromRgb(row.isAccepted() ? AppTheme::primary : AppTheme::error);
    return {};
}
