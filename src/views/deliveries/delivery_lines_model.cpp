#include "views/deliveries/delivery_lines_model.h"

#include "config/app_theme.h"
#include "util/formatting.h"

#include <algorithm>

DeliveryLinesModel::DeliveryLinesModel(QObject* parent) : QAbstractTableModel(parent) {}

void DeliveryLinesModel::append(const DeliveryEntry& entry)
{
    const int row = int(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.append(entry);
    endInsertRows();
    Q_EMIT totalsChanged();
}

void DeliveryLinesModel::replace(int row, const DeliveryEntry& entry)
{
    if (row < 0 || row >= m_entries.size())
        return;
    m_entries[row] = entry;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    Q_EMIT totalsChanged();
}

int DeliveryLinesModel::toConfirm() const
{
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(),
                             [](const DeliveryEntry& e) { return e.toConfirm; }));
}

void DeliveryLinesModel::removeLine(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    beginRemoveRows({}, row, row);
    m_entries.removeAt(row);
    endRemoveRows();
    Q_EMIT totalsChanged();
}

void DeliveryLinesModel::clear()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
    Q_EMIT totalsChanged();
}

QList<DeliveryLine> DeliveryLinesModel::lines() const
{
    QList<DeliveryLine> lines;
    for (const DeliveryEntry& entry : m_entries)
        lines.append(entry.line);
    return lines;
}

qint64 DeliveryLinesModel::units() const
{
    qint64 units = 0;
    for (const DeliveryEntry& entry : m_entries)
        units += entry.line.quantity;
    return units;
}

double DeliveryLinesModel::value() const
{
    double value = 0;
    for (const DeliveryEntry& entry : m_entries)
        value += entry.value();
    return value;
}

QStringList DeliveryLinesModel::newBatchNumbers(const QString& drugName) const
{
    QStringList numbers;
    for (const DeliveryEntry& entry : m_entries) {
        if (entry.line.newBatch && entry.drugName == drugName)
            numbers.append(entry.batchNumber);
    }
    return numbers;
}

int DeliveryLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int DeliveryLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DeliveryLinesModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DeliveryEntry& entry = m_entries[index.row()];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case Drug:
            return entry.drugName;
        case Batch:
            if (entry.toConfirm)
                return QStringLiteral("To confirm (Enter)");
            return entry.line.newBatch ? entry.batchNumber + QStringLiteral(" (new)") : entry.batchNumber;
        case Expiry:
            return entry.toConfirm ? QString() : Fmt::shownDate(entry.expiryDate);
        case Quantity:
            return entry.quantityText.isEmpty() ? QString::number(entry.line.quantity) : entry.quantityText;
        case BuyingPrice:
            return Fmt::money(entry.buyingPrice);
        case Value:
            return Fmt::money(entry.value());
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(index.column() >= Quantity ? Qt::AlignRight | Qt::AlignVCenter
                                                              : Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && index.column() == Batch && entry.toConfirm)
        return QColor::fromRgb(AppTheme::warning);
    if (role == Qt::ForegroundRole && index.column() == Batch && entry.line.newBatch)
        return QColor::fromRgb(AppTheme::primary);
    return {};
}

QVariant DeliveryLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(section >= Quantity ? Qt::AlignRight | Qt::AlignVCenter
                                                       : Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    static const char* const titles[] = {"Drug", "Batch", "Expiry", "Quantity", "Buying Price", "Value"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}
