#include "views/inventory/drug_catalogue.h"

#include "database/stock_rules.h"
#include "util/clock.h"

#include <algorithm>

DrugCatalogue::DrugCatalogue(QObject* parent) : QObject(parent) {}

void DrugCatalogue::setOnOrder(QHash<QString, qint64> units)
{
    if (units == m_onOrder)
        return;
    m_onOrder = std::move(units);
    Q_EMIT onOrderChanged();
}

void DrugCatalogue::listen(const LiveQuery<DrugListRow>& query, qint64 expiringBoundSecs)
{
    delete m_subscription;
    m_expiringBound = expiringBoundSecs;
    // Errors are not shown: a list that never delivered keeps its progress indicator.
    m_subscription =
        query.listenChanges(this, [this](const QList<DrugListRow>& rows, const RowChanges& changes) {
            onDelivery(rows, changes);
        });
}

void DrugCatalogue::setDrugs(const QList<Drug>& drugs, qint64 expiringBoundSecs)
{
    delete std::exchange(m_subscription, nullptr);
    m_live = nullptr;
    m_expiringBound = expiringBoundSecs;
    m_own.clear();
    m_own.reserve(drugs.size());
    for (const Drug& drug : drugs)
        m_own.append(DrugListRow::of(drug));
    m_hasDelivery = true;
    rebuildEntries();
    rebuild();
}

void DrugCatalogue::setFilter(const DrugFilter& filter)
{
    if (filter == m_filter && m_hasDelivery)
        return;
    m_filter = filter;
    m_needle = searchNeedle(filter.search);
    rebuild();
}

DrugCatalogue::Entry DrugCatalogue::entryOf(const DrugListRow& row) const
{
    quint8 tabs = 1 << int(Tab::All);
    if (row.drug.quantity <= row.drug.reorderLevel) // StockRules::lowStockRule
        tabs |= 1 << int(Tab::LowStock);
    if (row.expiryMsecs / 1000 <= m_expiringBound)
        tabs |= 1 << int(Tab::Expiring);
    return {row.key.text, row.drug.categoryId, tabs};
}

void DrugCatalogue::rebuildEntries()
{
    const QList<DrugListRow>& list = rows();
    m_entries.clear();
    m_entries.reserve(size_t(list.size()));
    for (const DrugListRow& row : list)
        m_entries.push_back(entryOf(row));
}

bool DrugCatalogue::matches(qsizetype position) const
{
    const Entry& entry = m_entries[size_t(position)];
    if (m_filter.categoryId && entry.categoryId != *m_filter.categoryId)
        return false;
    if (m_needle.isEmpty())
        return true;
    if (m_needle.contains('\n')) // could match across two fields: test field by field
        return drugMatches(rows()[position].drug, rows()[position].key, m_filter, m_needle);
    return findIn(entry.key, m_needle) != nullptr;
}

void DrugCatalogue::rebuild()
{
    m_markedAt = Clock::now().toMSecsSinceEpoch();
    for (auto& visible : m_visible)
        visible.clear();
    const qsizetype count = qsizetype(m_entries.size());
    if (m_filter.isEmpty())
        m_visible[size_t(Tab::All)].reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        if (!matches(i))
            continue;
        const quint8 tabs = m_entries[size_t(i)].tabs;
        for (size_t tab = 0; tab < 3; ++tab) {
            if (tabs & (1 << tab))
                m_visible[tab].push_back(i);
        }
    }
    Q_EMIT rowsReset();
}

void DrugCatalogue::append(qsizetype from)
{
    const QList<DrugListRow>& list = rows();
    std::vector<qsizetype> added[3];
    m_entries.reserve(size_t(list.size()));
    for (qsizetype i = from; i < list.size(); ++i) {
        m_entries.push_back(entryOf(list[i]));
        if (!matches(i))
            continue;
        for (size_t tab = 0; tab < 3; ++tab) {
            if (m_entries.back().tabs & (1 << tab))
                added[tab].push_back(i);
        }
    }
    Q_EMIT aboutToAppend(qsizetype(added[0].size()), qsizetype(added[1].size()), qsizetype(added[2].size()));
    for (size_t tab = 0; tab < 3; ++tab)
        m_visible[tab].insert(m_visible[tab].end(), added[tab].begin(), added[tab].end());
    Q_EMIT appended();
}

qsizetype DrugCatalogue::positionOf(qint64 id) const
{
    const QList<DrugListRow>& list = rows();
    const auto it =
        std::lower_bound(list.cbegin(), list.cend(), id,
                         [](const DrugListRow& row, qint64 value) { return row.drug.id < value; });
    return it != list.cend() && it->drug.id == id ? it - list.cbegin() : -1;
}

void DrugCatalogue::onDelivery(const QList<DrugListRow>& rows, const RowChanges& changes)
{
    m_live = &rows;
    const bool first = !m_hasDelivery;
    m_hasDelivery = true;
    const qsizetype known = qsizetype(m_entries.size());
    if (!first && !changes.reset && changes.removed.isEmpty() && changes.updated.isEmpty() &&
        !changes.inserted.isEmpty() && known + changes.inserted.size() == rows.size() &&
        rows[known].drug.id == changes.inserted.first()) {
        append(known); // the next slice of a long list
        return;
    }
    if (first || changes.reset || !changes.inserted.isEmpty() || !changes.removed.isEmpty()) {
        rebuildEntries();
        rebuild(); // positions shifted: find every tab's rows again
        return;
    }
    // Rows changed in place (a sale lowered their stock): the tabs keep their rows unless a changed
    // row now belongs to a tab it was not in, or no longer to one it was in.
    QList<qsizetype> positions;
    for (qint64 id : changes.updated) {
        const qsizetype at = positionOf(id);
        if (at < 0)
            continue;
        m_entries[size_t(at)] = entryOf(rows[at]); // the record and its key were replaced
        const bool shown = matches(at);
        for (size_t tab = 0; tab < 3; ++tab) {
            const bool now = shown && (m_entries[size_t(at)].tabs & (1 << tab));
            const bool was = std::binary_search(m_visible[tab].begin(), m_visible[tab].end(), at);
            if (now != was) {
                rebuild();
                return;
            }
        }
        positions.append(at);
    }
    m_markedAt = Clock::now().toMSecsSinceEpoch();
    if (!positions.isEmpty())
        Q_EMIT rowsUpdated(positions);
}
