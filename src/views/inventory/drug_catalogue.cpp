#include "views/inventory/drug_catalogue.h"

#include "database/stock_rules.h"
#include "util/clock.h"

#include <algorithm>

DrugCatalogue::DrugCatalogue(QObject* parent) : QObject(parent) {}

void DrugCatalogue::listen(const LiveQuery<DrugListRow>& query, qint64 expiringBoundSecs)
{
    delete m_subscription;
    m_expiringBound = expiringBoundSecs;
    // Errors are not shown: a list that never delivered keeps its progress indicator.
    m_subscription = query.listenChanges(
        this, [this](const QList<DrugListRow>& rows, const RowChanges& changes) { onDelivery(rows, changes); });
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

bool DrugCatalogue::inTab(Tab tab, const DrugListRow& row) const
{
    switch (tab) {
    case Tab::All:
        return true;
    case Tab::LowStock:
        return row.drug.quantity <= StockRules::lowStockUnits;
    case Tab::Expiring:
        return row.expiryMsecs / 1000 <= m_expiringBound;
    }
    return false;
}

void DrugCatalogue::rebuild()
{
    m_markedAt = Clock::now().toMSecsSinceEpoch();
    for (auto& visible : m_visible)
        visible.clear();
    const QList<DrugListRow>& list = rows();
    if (m_filter.isEmpty())
        m_visible[size_t(Tab::All)].reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const DrugListRow& row = list[i];
        if (!drugMatches(row.drug, row.key, m_filter, m_needle))
            continue;
        m_visible[size_t(Tab::All)].push_back(i);
        if (inTab(Tab::LowStock, row))
            m_visible[size_t(Tab::LowStock)].push_back(i);
        if (inTab(Tab::Expiring, row))
            m_visible[size_t(Tab::Expiring)].push_back(i);
    }
    Q_EMIT rowsReset();
}

qsizetype DrugCatalogue::positionOf(qint64 id) const
{
    const QList<DrugListRow>& list = rows();
    const auto it = std::lower_bound(list.cbegin(), list.cend(), id,
                                     [](const DrugListRow& row, qint64 value) { return row.drug.id < value; });
    return it != list.cend() && it->drug.id == id ? it - list.cbegin() : -1;
}

void DrugCatalogue::onDelivery(const QList<DrugListRow>& rows, const RowChanges& changes)
{
    m_live = &rows;
    const bool first = !m_hasDelivery;
    m_hasDelivery = true;
    if (first || changes.reset || !changes.inserted.isEmpty() || !changes.removed.isEmpty()) {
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
        const DrugListRow& row = rows[at];
        const bool matches = drugMatches(row.drug, row.key, m_filter, m_needle);
        for (size_t tab = 0; tab < 3; ++tab) {
            const bool now = matches && inTab(Tab(tab), row);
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
