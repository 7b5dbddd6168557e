#include "views/sales/drug_search_model.h"

#include "util/clock.h"
#include "util/formatting.h"

#include <algorithm>

DrugSearchModel::DrugSearchModel(QObject* parent) : QAbstractListModel(parent) {}

bool DrugSearchModel::matches(const Drug& drug, const QString& text)
{
    const QString needle = text.toLower();
    return drug.name.toLower().contains(needle) || drug.batchNumber.toLower().contains(needle) ||
           (drug.barcode && drug.barcode->toLower().contains(needle));
}

QString DrugSearchModel::subtitle(const Drug& drug)
{
    return QStringLiteral("Batch: %1 | Stock: %2 | UGX %3")
        .arg(drug.batchNumber, QString::number(drug.quantity), fmt::shortestDouble(drug.sellingPrice));
}

void DrugSearchModel::setDrugs(const QList<Drug>& drugs)
{
    m_live = nullptr;
    m_own.clear();
    m_own.reserve(drugs.size());
    for (const Drug& drug : drugs)
        m_own.append(DrugListRow::of(drug));
    m_loaded = true;
    refilter();
}

void DrugSearchModel::setRows(const QList<DrugListRow>& rows, const RowChanges& changes)
{
    const bool first = m_live != &rows;
    m_live = &rows;
    m_loaded = true;
    if (first || changes.reset || !changes.inserted.isEmpty() || !changes.removed.isEmpty() || m_text.isEmpty()) {
        refilter();
        return;
    }
    // Stock figures changed after a sale: the matches stay the same unless a changed drug's name,
    // batch or barcode now matches differently.
    QList<int> shown;
    for (qint64 id : changes.updated) {
        const auto at = std::lower_bound(rows.cbegin(), rows.cend(), id,
                                         [](const DrugListRow& row, qint64 value) { return row.drug.id < value; });
        if (at == rows.cend() || at->drug.id != id)
            continue;
        const qsizetype position = at - rows.cbegin();
        const auto match = std::lower_bound(m_matches.begin(), m_matches.end(), position);
        const bool was = match != m_matches.end() && *match == position;
        if (was != matchesAt(position)) {
            refilter();
            return;
        }
        if (was && match - m_matches.begin() < maxShown)
            shown.append(int(match - m_matches.begin()));
    }
    for (int row : std::as_const(shown))
        Q_EMIT dataChanged(index(row), index(row));
}

void DrugSearchModel::setSearchText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_needle = searchNeedle(text);
    refilter();
}

bool DrugSearchModel::matchesAt(qsizetype position) const
{
    const DrugListRow& row = drugs()[position];
    // A text with a line break could match across two fields of the key: test field by field.
    if (m_needle.contains('\n'))
        return matches(row.drug, m_text);
    return row.key.salesContains(m_needle);
}

void DrugSearchModel::refilter()
{
    beginResetModel();
    m_matches.clear();
    if (!m_text.isEmpty()) {
        const qsizetype count = drugs().size();
        for (qsizetype i = 0; i < count; ++i)
            if (matchesAt(i))
                m_matches.push_back(i);
    }
    m_matchCount = int(m_matches.size());
    endResetModel();
}

const Drug& DrugSearchModel::drugAt(int row) const { return drugs()[m_matches.at(size_t(row))].drug; }

std::optional<Drug> DrugSearchModel::scannedDrug(const QString& text) const
{
    if (text.isEmpty())
        return std::nullopt;
    std::optional<Drug> found;
    for (const DrugListRow& row : drugs()) {
        const Drug& drug = row.drug;
        if (!drug.barcode || *drug.barcode != text || drug.quantity < 1)
            continue;
        if (found)
            return std::nullopt; // two batches under one code: the cashier picks the batch
        found = drug;
    }
    return found;
}

int DrugSearchModel::firstAddableRow() const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (drugAt(row).quantity >= 1)
            return row;
    }
    return -1;
}

int DrugSearchModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::min<size_t>(m_matches.size(), maxShown));
}

QVariant DrugSearchModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= rowCount())
        return {};
    const Drug& drug = drugAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return drug.name;
    case Qt::AccessibleTextRole: {
        QString text = drug.name + QStringLiteral(", ") + subtitle(drug);
        if (data(index, ExpiredRole).toBool())
            text += QStringLiteral(", Expired");
        return text;
    }
    case Qt::ToolTipRole:
        return drug.genericName ? drug.name + QStringLiteral(" (") + *drug.genericName + QLatin1Char(')') : drug.name;
    case DrugIdRole:
        return drug.id;
    case SubtitleRole:
        return subtitle(drug);
    case ExpiredRole:
        return drug.expiryDate.isValid() && drug.expiryDate < Clock::now();
    case CanAddRole:
        return drug.quantity >= 1;
    default:
        return {};
    }
}

Qt::ItemFlags DrugSearchModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    // A batch with nothing on hand is listed but shown disabled, and cannot be picked.
    if (drugAt(index.row()).quantity < 1)
        return Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
