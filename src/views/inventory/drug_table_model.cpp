#include "views/inventory/drug_table_model.h"

#include "config/app_theme.h"
#include "database/stock_rules.h"
#include "util/clock.h"
#include "util/displayed_order.h"
#include "util/formatting.h"

#include <QCollatorSortKey>
#include <algorithm>
#include <numeric>

namespace {

int columnOf(Drug::Column field)
{
    return int(DrugTableModel::fields().indexOf(int(field)));
}

} // namespace

const int DrugTableModel::Name = columnOf(Drug::Column::name);
const int DrugTableModel::BatchNumber = columnOf(Drug::Column::batchNumber);
const int DrugTableModel::Quantity = columnOf(Drug::Column::quantity);
const int DrugTableModel::Unit = columnOf(Drug::Column::unit);
const int DrugTableModel::BuyingPrice = columnOf(Drug::Column::buyingPrice);
const int DrugTableModel::SellingPrice = columnOf(Drug::Column::sellingPrice);
const int DrugTableModel::ExpiryDate = columnOf(Drug::Column::expiryDate);
const int DrugTableModel::Supplier = columnOf(Drug::Column::supplier);
const int DrugTableModel::Actions = int(DrugTableModel::fields().size());
const int DrugTableModel::ColumnCount = DrugTableModel::Actions + 1;

QList<int> DrugTableModel::fields(const TableInfo& table)
{
    QList<int> out;
    for (int i = 0; i < table.columns.size(); ++i)
        if (table.columns[i].inTable)
            out << i;
    std::stable_sort(out.begin(), out.end(),
                     [&](int a, int b) { return table.columns[a].place < table.columns[b].place; });
    return out;
}

int DrugTableModel::fieldAt(int column)
{
    static const QList<int> shown = fields();
    return shown.value(column, -1);
}

QString DrugTableModel::cellText(const ColumnInfo& field, const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (field.kind) {
    case ValueKind::Money:
        return Fmt::money(value.toDouble());
    case ValueKind::DateTime:
        return Fmt::shownDate(value.toDateTime());
    case ValueKind::Integer:
    case ValueKind::Flag:
    case ValueKind::Text:
        break;
    }
    return value.toString();
}

DrugTableModel::DrugTableModel(QObject* parent)
    : DrugTableModel(new DrugCatalogue, DrugCatalogue::Tab::All, parent)
{
    m_catalogue->setParent(this);
}

DrugTableModel::DrugTableModel(DrugCatalogue* catalogue, DrugCatalogue::Tab tab, QObject* parent)
    : QAbstractTableModel(parent), m_catalogue(catalogue), m_tab(tab)
{
    // The catalogue has already changed when it says so; nothing reads the model in between.
    connect(m_catalogue, &DrugCatalogue::rowsReset, this, [this] {
        beginResetModel();
        sortRows();
        endResetModel();
    });
    connect(m_catalogue, &DrugCatalogue::rowsUpdated, this, &DrugTableModel::onRowsUpdated);
    connect(m_catalogue, &DrugCatalogue::onOrderChanged, this, [this] {
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, Quantity), index(rowCount() - 1, Quantity));
    });
    connect(m_catalogue, &DrugCatalogue::aboutToAppend, this,
            [this](qsizetype all, qsizetype low, qsizetype expiring) {
                const qsizetype count = m_tab == DrugCatalogue::Tab::All        ? all
                                        : m_tab == DrugCatalogue::Tab::LowStock ? low
                                                                                : expiring;
                // Sorted rows do not arrive at the end: the model is reset once they are in.
                m_appending = count > 0 && m_sortColumn < 0;
                if (m_appending)
                    beginInsertRows({}, rowCount(), rowCount() + int(count) - 1);
            });
    connect(m_catalogue, &DrugCatalogue::appended, this, [this] {
        if (std::exchange(m_appending, false)) {
            endInsertRows();
        } else if (m_sortColumn >= 0) {
            beginResetModel();
            sortRows();
            endResetModel();
        }
    });
}

void DrugTableModel::setDrugs(const QList<Drug>& drugs)
{
    m_catalogue->setDrugs(drugs,
                          Clock::now().toSecsSinceEpoch() + qint64(StockRules::expiringSoonDays) * 24 * 3600);
}

void DrugTableModel::setFilter(const DrugFilter& filter)
{
    m_catalogue->setFilter(filter);
}

void DrugTableModel::onRowsUpdated(const QList<qsizetype>& positions)
{
    // A sale may move a row in a column sorted by quantity.
    if (m_sortColumn >= 0)
        resort(m_sortColumn, m_sortOrder);
    const std::vector<qsizetype>& rows = visible();
    for (qsizetype position : positions) {
        const auto it = std::lower_bound(rows.begin(), rows.end(), position);
        if (it == rows.end() || *it != position)
            continue;
        const size_t shown = size_t(it - rows.begin());
        const int row = m_sortColumn < 0 ? int(shown) : m_rowOf[shown];
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
}

int DrugTableModel::rowOfDrug(qint64 drugId) const
{
    const std::vector<qsizetype>& rows = visible();
    // The tab's list is in id order; only the model's rows may be sorted otherwise.
    const auto it = std::lower_bound(rows.begin(), rows.end(), drugId, [this](qsizetype position, qint64 id) {
        return m_catalogue->row(position).drug.id < id;
    });
    if (it == rows.end() || m_catalogue->row(*it).drug.id != drugId)
        return -1;
    const size_t shown = size_t(it - rows.begin());
    return m_sortColumn < 0 ? int(shown) : m_rowOf[shown];
}

void DrugTableModel::sort(int column, Qt::SortOrder order)
{
    if (column >= Actions)
        return;
    if (column < 0)
        order = Qt::AscendingOrder;
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    resort(column, order);
}

void DrugTableModel::resort(int column, Qt::SortOrder order)
{
    // Views read the old order until the layout is announced as changed.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<size_t> shown;
    shown.reserve(size_t(before.size()));
    for (const QModelIndex& index : before)
        shown.push_back(shownAt(index.row()));
    m_sortColumn = column;
    m_sortOrder = order;
    sortRows();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const size_t position = shown[size_t(i)];
        after.append(index(m_sortColumn < 0 ? int(position) : m_rowOf[position], before[i].column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void DrugTableModel::sortRows()
{
    m_order.clear();
    m_rowOf.clear();
    if (m_sortColumn < 0)
        return;
    const std::vector<qsizetype>& rows = visible();
    m_order.resize(rows.size());
    std::iota(m_order.begin(), m_order.end(), size_t(0));
    auto drug = [&](size_t shown) -> const DrugListRow& { return m_catalogue->row(rows[shown]); };
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    auto sortBy = [&](auto key) {
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&](size_t a, size_t b) { return descending ? key(b) < key(a) : key(a) < key(b); });
    };
    const int field = fieldAt(m_sortColumn);
    const ColumnInfo& column = Drug::table().columns[field];
    if (column.kind == ValueKind::Text) {
        // Texts: the collator's keys are made once per row, not once per comparison.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            keys.push_back(DisplayedOrder::textCollator().sortKey(displayText(drug(i).drug, m_sortColumn)));
        sortBy([&](size_t i) -> const QCollatorSortKey& { return keys[i]; });
    } else {
        // Amounts, counts and days by their values; the expiry day as read on the worker.
        std::vector<double> keys;
        keys.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const DrugListRow& item = drug(i);
            if (field == int(Drug::Column::expiryDate))
                keys.push_back(double(item.expiryMsecs));
            else if (column.kind == ValueKind::DateTime)
                keys.push_back(double(item.drug.fieldValue(field).toDateTime().toMSecsSinceEpoch()));
            else
                keys.push_back(item.drug.fieldValue(field).toDouble());
        }
        sortBy([&](size_t i) { return keys[i]; });
    }
    m_rowOf.assign(rows.size(), 0);
    for (size_t row = 0; row < m_order.size(); ++row)
        m_rowOf[m_order[row]] = int(row);
}

DrugRowMarks DrugTableModel::marksAt(int row) const
{
    const DrugListRow& item = rowAt(row);
    return DrugRowMarks::of(item.drug.quantity, item.drug.reorderLevel, item.expiryMsecs,
                            m_catalogue->markedAtMsecs());
}

int DrugTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(visible().size());
}

int DrugTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString DrugTableModel::onOrderText(qint64 units)
{
    return QStringLiteral("%1 on order").arg(Fmt::grouped(double(units)));
}

QString DrugTableModel::columnTitle(int column)
{
    if (column == Actions)
        return QStringLiteral("Actions");
    const int field = fieldAt(column);
    return field < 0 ? QString() : Drug::table().columns[field].heading;
}

QString DrugTableModel::displayText(const Drug& drug, int column) const
{
    const int field = fieldAt(column);
    return field < 0 ? QString() : cellText(Drug::table().columns[field], drug.fieldValue(field));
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
            return QStringLiteral("Actions");
        QString text = displayText(drug, column);
        if (column == Name && drug.genericName)
            text += QStringLiteral(", ") + *drug.genericName;
        if (column == Quantity && marks.low)
            text += QStringLiteral(", low stock");
        if (column == Quantity)
            if (const qint64 onOrder = m_catalogue->onOrder(drug.name); onOrder > 0)
                text += QStringLiteral(", ") + onOrderText(onOrder);
        if (column == ExpiryDate && marks.expiring)
            text += QStringLiteral(", ") + marks.expiryText();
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
            return marks.expiring ? marks.expiryText() : QString();
        }
        if (column == Quantity) {
            const qint64 onOrder = m_catalogue->onOrder(drug.name);
            return onOrder > 0 ? onOrderText(onOrder) : QString();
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
