#include "views/stock_take/stock_take_model.h"

#include "config/app_theme.h"
#include "database/pack_levels.h"
#include "logic/stock_figures.h"
#include "services/stock_entry.h"
#include "util/formatting.h"

StockTakeModel::StockTakeModel(QObject* parent) : QAbstractTableModel(parent) {}

void StockTakeModel::setDrugs(const QList<DrugListRow>& drugs)
{
    beginResetModel();
    m_drugs = drugs;
    m_indexOfDrug.clear();
    m_indexOfDrug.reserve(drugs.size());
    for (int i = 0; i < drugs.size(); ++i)
        m_indexOfDrug.insert(drugs[i].drug.id, i);
    m_hasDrugs = true;
    refilter();
    endResetModel();
    Q_EMIT totalsChanged();
}

void StockTakeModel::setCounts(const QList<StockCount>& counts)
{
    QHash<qint64, StockCount> next;
    next.reserve(counts.size());
    for (const StockCount& count : counts)
        next.insert(count.drugId, count);
    QList<qint64> changed;
    for (auto it = next.cbegin(); it != next.cend(); ++it) {
        const auto old = m_counts.constFind(it.key());
        if (old == m_counts.cend() || *old != it.value())
            changed.append(it.key());
    }
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        if (!next.contains(it.key()))
            changed.append(it.key());
    m_counts = std::move(next);
    m_hasCounts = true;

    // Announce only the rows whose count changed: the view hands every changed row's value to an
    // open editor, so a range over all rows would wipe a figure being typed in another row when
    // the save of the previous one comes back. Many changes at once (the first read, another
    // till's clear) are one range.
    constexpr qsizetype rowByRowLimit = 64;
    if (changed.size() > rowByRowLimit) {
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0, Counted), index(rowCount() - 1, VarianceValue));
    } else {
        for (const qint64 drugId : changed) {
            const int row = rowOf(drugId);
            if (row >= 0)
                Q_EMIT dataChanged(index(row, Counted), index(row, VarianceValue));
        }
    }
    Q_EMIT totalsChanged();
}

void StockTakeModel::setFilter(const DrugFilter& filter)
{
    if (filter == m_filter)
        return;
    beginResetModel();
    m_filter = filter;
    refilter();
    endResetModel();
}

void StockTakeModel::refilter()
{
    m_rows.clear();
    const QByteArray needle = searchNeedle(m_filter.search);
    for (int i = 0; i < m_drugs.size(); ++i) {
        if (m_filter.isEmpty() || drugMatches(m_drugs[i].drug, m_drugs[i].key, m_filter, needle))
            m_rows.append(i);
    }
}

const Drug& StockTakeModel::drugAt(int row) const
{
    return m_drugs[m_rows[row]].drug;
}

std::optional<StockCount> StockTakeModel::countOf(qint64 drugId) const
{
    const auto it = m_counts.constFind(drugId);
    return it == m_counts.cend() ? std::nullopt : std::optional(*it);
}

qint64 StockTakeModel::countedBatches() const
{
    qint64 counted = 0;
    for (const StockCount& count : m_counts) {
        if (m_indexOfDrug.contains(count.drugId))
            ++counted;
    }
    return counted;
}

qint64 StockTakeModel::differingBatches() const
{
    qint64 differing = 0;
    for (const StockCount& count : m_counts) {
        if (m_indexOfDrug.contains(count.drugId) && count.counted != count.expected)
            ++differing;
    }
    return differing;
}

QList<Drug> StockTakeModel::batchesWhere(const std::function<bool(const Drug&)>& test) const
{
    QList<Drug> batches;
    for (const DrugListRow& row : m_drugs)
        if (test(row.drug))
            batches.append(row.drug);
    return batches;
}

int StockTakeModel::rowOf(qint64 drugId) const
{
    const int position = m_indexOfDrug.value(drugId, -1);
    return position < 0 ? -1 : int(m_rows.indexOf(position));
}

int StockTakeModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StockTakeModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StockTakeModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Drug& drug = drugAt(index.row());
    const std::optional<StockCount> count = countOf(drug.id);
    const int column = index.column();
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (column) {
        case Name:
            return drug.name;
        case Batch:
            return drug.batchNumber;
        case Expiry:
            return Fmt::shownDate(drug.expiryDate);
        case InStock:
            return QString::number(drug.quantity);
        case Counted:
            return count ? QString::number(count->counted) : QString();
        case Variance:
            return count ? StockFigures::signedUnits(count->counted - count->expected) : QString();
        case VarianceValue:
            return count ? Fmt::money(double(count->counted - count->expected) * drug.buyingPrice)
                         : QString();
        default:
            return {};
        }
    }
    if (role == Qt::EditRole && column == Counted)
        return count ? QString::number(count->counted) : QString();
    if (role == Qt::ToolTipRole) {
        if (count && count->expected != drug.quantity && (column == Variance || column == InStock))
            return QStringLiteral(
                       "Counted against a stock of %1; %2 units have moved since, and stay as they moved")
                .arg(count->expected)
                .arg(StockFigures::signedUnits(drug.quantity - count->expected));
        // What the figures come to in the batch's packs, and how to count in them.
        const PackLevels units = PackLevels::of(drug);
        if (units.hasPacks() && column == InStock)
            return units.withEquivalent(drug.quantity);
        if (units.hasPacks() && column == Counted)
            return count ? units.withEquivalent(count->counted)
                         : QStringLiteral("Count in %1, or in a mix such as \"2 %2 3 %1\"")
                               .arg(Units::shortName(units.base().name),
                                    Units::shortName(units.levels().last().name));
        return {};
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(column >= InStock ? Qt::AlignRight | Qt::AlignVCenter
                                                     : Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::BackgroundRole) {
        if (column == Counted)
            return AppTheme::tint(AppTheme::secondary, count ? 0.10 : 0.04);
        if (count && count->counted != count->expected)
            return AppTheme::tint(count->counted < count->expected ? AppTheme::error : AppTheme::primary,
                                  0.07);
        return {};
    }
    if (role == Qt::ForegroundRole && count && column == Variance && count->counted != count->expected)
        return QColor::fromRgb(count->counted < count->expected ? AppTheme::error : AppTheme::primary);
    return {};
}

bool StockTakeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != Counted ||
        !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const Drug& drug = drugAt(index.row());
    const QString text = value.toString().trimmed();
    std::optional<StockCount> count;
    if (!text.isEmpty()) {
        // A batch with packs is counted in any mix of its units: "2 box 3 strip 4".
        const auto units = StockEntry::readUnits(text, 0, PackLevels::of(drug), 0);
        if (const auto* message = std::get_if<QString>(&units)) {
            Q_EMIT countRefused(
                QStringLiteral("%1 (batch %2): %3").arg(drug.name, drug.batchNumber, *message));
            return false;
        }
        // A count is judged against the stock at the moment it is typed.
        count = StockCount{drug.id, std::get<qint64>(units), drug.quantity};
        if (const auto before = countOf(drug.id); before && before->counted == count->counted)
            return true; // the same figure again: nothing to store
        m_counts.insert(drug.id, *count);
    } else {
        if (!m_counts.remove(drug.id))
            return true;
    }
    Q_EMIT dataChanged(index.siblingAtColumn(InStock), index.siblingAtColumn(VarianceValue));
    Q_EMIT countEdited(drug.id, count);
    Q_EMIT totalsChanged();
    return true;
}

Qt::ItemFlags StockTakeModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == Counted)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant StockTakeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(section >= InStock ? Qt::AlignRight | Qt::AlignVCenter
                                                      : Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    static const char* const titles[] = {"Name",    "Batch No.", "Expiry Date",   "In Stock",
                                         "Counted", "Variance",  "Variance Value"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}
