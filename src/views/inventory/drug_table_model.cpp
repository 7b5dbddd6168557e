#include "views/inventory/drug_table_model.h"

#include "config/app_theme.h"
#include "util/clock.h"
#include "util/formatting.h"

DrugTableModel::DrugTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void DrugTableModel::setRows(const QList<DrugListRow>& rows)
{
    beginResetModel();
    m_rows = rows;
    m_hasDelivery = true;
    refilter();
    endResetModel();
}

void DrugTableModel::setDrugs(const QList<Drug>& drugs)
{
    QList<DrugListRow> rows;
    rows.reserve(drugs.size());
    for (const Drug& drug : drugs)
        rows.append(DrugListRow::of(drug));
    setRows(rows);
}

DrugRowMarks DrugTableModel::marksAt(int row) const
{
    const DrugListRow& item = rowAt(row);
    return DrugRowMarks::of(item.drug.quantity, item.drug.reorderLevel, item.expiryMsecs, m_nowMsecs);
}

void DrugTableModel::setFilter(const DrugFilter& filter)
{
    beginResetModel();
    m_filter = filter;
    refilter();
    endResetModel();
}

void DrugTableModel::refilter()
{
    m_nowMsecs = Clock::now().toMSecsSinceEpoch();
    m_visible.clear();
    if (m_filter.isEmpty()) {
        m_visible.resize(size_t(m_rows.size()));
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            m_visible[size_t(i)] = i;
        return;
    }
    const QString lowered = m_filter.search.toLower();
    // Read through a const reference: the rows are shared with the live query, and a detaching
    // access would copy all of them.
    const QList<DrugListRow>& rows = m_rows;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (drugMatches(rows[i].drug, rows[i].key, m_filter, lowered))
            m_visible.push_back(i);
    }
}

int DrugTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

int DrugTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString DrugTableModel::columnTitle(int column)
{
    switch (column) {
    case Name:
        return QStringLiteral("Name");
    case BatchNumber:
        return QStringLiteral("Batch No.");
    case Quantity:
        return QStringLiteral("Quantity");
    case Unit:
        return QStringLiteral("Unit");
    case BuyingPrice:
        return QStringLiteral("Buying Price");
    case SellingPrice:
        return QStringLiteral("Selling Price");
    case ExpiryDate:
        return QStringLiteral("Expiry Date");
    case Supplier:
        return QStringLiteral("Supplier");
    case Actions:
        return QStringLiteral("Actions");
    default:
        return {};
    }
}

QString DrugTableModel::displayText(const Drug& drug, int column) const
{
    switch (column) {
    case Name:
        return drug.name;
    case BatchNumber:
        return drug.batchNumber;
    case Quantity:
        return QString::number(drug.quantity);
    case Unit:
        return drug.unit;
    case BuyingPrice:
        return fmt::money(drug.buyingPrice);
    case SellingPrice:
        return fmt::money(drug.sellingPrice);
    case ExpiryDate:
        return fmt::date(drug.expiryDate, fmt::pattern::Date);
    case Supplier:
        return drug.supplier;
    default:
        return {};
    }
}

QVariant DrugTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Drug& drug = drugAt(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(drug, column);
    case Qt::AccessibleTextRole: {
        const DrugRowMarks marks = marksAt(index.row());
        if (column == Actions)
            return QStringLiteral("Edit, Delete");
        QString text = displayText(drug, column);
        if (column == Name && drug.genericName)
            text += QStringLiteral(", ") + *drug.genericName;
        if (column == Quantity && marks.low)
            text += QStringLiteral(", low stock");
        if (column == ExpiryDate && marks.expiring)
            text += QStringLiteral(", %1 days").arg(marks.daysLeft);
        return text;
    }
    case Qt::BackgroundRole:
        return marksAt(index.row()).rowColor();
    case Qt::ForegroundRole: {
        const DrugRowMarks marks = marksAt(index.row());
        if ((column == Quantity && marks.low) || (column == ExpiryDate && marks.expiring))
            return QColor::fromRgb(AppTheme::error);
        return QColor::fromRgb(AppTheme::textPrimary);
    }
    case Qt::FontRole: {
        const DrugRowMarks marks = marksAt(index.row());
        if (column == Name)
            return AppTheme::font(14, 600);
        if ((column == Quantity && marks.low) || (column == ExpiryDate && marks.expiring))
            return AppTheme::font(14, 700);
        return AppTheme::font(14);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case SecondLineRole:
        if (column == Name)
            return drug.genericName.value_or(QString());
        if (column == ExpiryDate) {
            const DrugRowMarks marks = marksAt(index.row());
            return marks.expiring ? QStringLiteral("%1 days").arg(marks.daysLeft) : QString();
        }
        return QString();
    case LowRole:
        return marksAt(index.row()).low;
    case ExpiringRole:
        return marksAt(index.row()).expiring;
    case DaysLeftRole:
        return marksAt(index.row()).daysLeft;
    case DrugIdRole:
        return drug.id;
    default:
        return {};
    }
}

QVariant DrugTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return columnTitle(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}
