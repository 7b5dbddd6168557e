#include "views/inventory/import_preview_model.h"

#include "config/app_theme.h"
#include "services/catalogue_columns.h"
#include "util/formatting.h"

#include <QColor>
#include <cmath>

using CatalogueColumns::DrugField;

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

ImportPreviewModel::ImportPreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

void ImportPreviewModel::setRows(const QList<CheckedRow>& rows, const QSet<BatchKey>& storedBatches)
{
    beginResetModel();
    m_rows = rows;
    m_matches.clear();
    QSet<BatchKey> seen = storedBatches;
    for (const CheckedRow& row : m_rows) {
        const BatchKey key{row.drug.name.value_or(QString()), row.drug.batchNumber.value_or(QString())};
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
    return parent.isValid() ? 0 : FirstFieldColumn + CatalogueColumns::fieldCount;
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == RowColumn)
        return QStringLiteral("Row");
    if (section == StatusColumn)
        return QStringLiteral("Status");
    return CatalogueColumns::header(DrugField(section - FirstFieldColumn));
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
    const auto f = DrugField(field);
    if (!row.isAccepted()) {
        const DrugForm& e = row.entries;
        switch (f) {
        case DrugField::Name:
            return e.name;
        case DrugField::GenericName:
            return e.genericName;
        case DrugField::Category:
            return row.categoryName;
        case DrugField::BatchNumber:
            return e.batchNumber;
        case DrugField::Quantity:
            return e.quantity;
        case DrugField::Unit:
            return e.unit;
        case DrugField::ReorderLevel:
            return e.reorderLevel;
        case DrugField::BuyingPrice:
            return e.buyingPrice;
        case DrugField::SellingPrice:
            return e.sellingPrice;
        case DrugField::ExpiryDate:
            return e.expiryDate ? dateText(*e.expiryDate) : QString();
        case DrugField::Supplier:
            return e.supplier;
        case DrugField::SupplierContact:
            return e.supplierContact;
        case DrugField::Barcode:
            return e.barcode;
        }
        return {};
    }
    const DrugsCompanion& d = row.drug;
    switch (f) {
    case DrugField::Name:
        return d.name.value_or(QString());
    case DrugField::GenericName:
        return d.genericName.value_or(std::nullopt).value_or(QString());
    case DrugField::Category:
        return row.categoryName;
    case DrugField::BatchNumber:
        return d.batchNumber.value_or(QString());
    case DrugField::Quantity:
        return QString::number(d.quantity.value_or(0));
    case DrugField::Unit:
        return d.unit.value_or(QString());
    case DrugField::ReorderLevel:
        return QString::number(d.reorderLevel.value_or(0));
    case DrugField::BuyingPrice:
        return number(d.buyingPrice.value_or(0));
    case DrugField::SellingPrice:
        return number(d.sellingPrice.value_or(0));
    case DrugField::ExpiryDate:
        return d.expiryDate ? dateText(*d.expiryDate) : QString();
    case DrugField::Supplier:
        return d.supplier.value_or(QString());
    case DrugField::SupplierContact:
        return d.supplierContact.value_or(std::nullopt).value_or(QString());
    case DrugField::Barcode:
        return d.barcode.value_or(std::nullopt).value_or(QString());
    }
    return {};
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
        QString text = fieldText(row, column - FirstFieldColumn);
        // A table cell shows a line; the tooltip shows the start of a very long text.
        if (role == Qt::DisplayRole)
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return text.size() > 500 ? text.left(500) + QStringLiteral("…") : text;
    }
    if (role == Qt::ForegroundRole && column == StatusColumn)
        return QColor::fromRgb(row.isAccepted() ? AppTheme::primary : AppTheme::error);
    return {};
}
