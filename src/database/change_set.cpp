#include "database/change_set.h"

#include <algorithm>
#include <cstring>

ChangeSet ChangeSet::everything()
{
    ChangeSet all;
    all.m_everything = true;
    return all;
}

ChangeSet::Entry& ChangeSet::entryFor(const char* table)
{
    // Bulk writes name the same table row after row: try the last one first.
    if (m_last < m_tables.size() && std::strcmp(m_tables[m_last].name.constData(), table) == 0)
        return m_tables[m_last];
    for (size_t i = 0; i < m_tables.size(); ++i) {
        if (std::strcmp(m_tables[i].name.constData(), table) == 0) {
            m_last = i;
            return m_tables[i];
        }
    }
    const QByteArray name(table);
    m_tables.push_back({name, QString::fromUtf8(name), {}});
    m_last = m_tables.size() - 1;
    return m_tables.back();
}

void ChangeSet::note(const char* table, qint64 rowId)
{
    TableChange& change = entryFor(table).change;
    if (change.many)
        return;
    if (change.rowIds.size() >= TableChange::maxRowIds) {
        change.many = true;
        change.rowIds = {};
        return;
    }
    change.rowIds.push_back(rowId);
}

void ChangeSet::finish()
{
    for (Entry& entry : m_tables) {
        std::vector<qint64>& ids = entry.change.rowIds;
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
}

void ChangeSet::clear()
{
    m_tables.clear();
    m_last = 0;
    m_everything = false;
}

QSet<QString> ChangeSet::tableNames() const
{
    QSet<QString> names;
    for (const Entry& entry : m_tables)
        names.insert(entry.qname);
    return names;
}

bool ChangeSet::touches(const QString& table) const
{
    if (m_everything)
        return true;
    return std::any_of(m_tables.begin(), m_tables.end(), [&](const Entry& e) { return e.qname == table; });
}

bool ChangeSet::touches(const QSet<QString>& tables) const
{
    if (m_everything)
        return true;
    return std::any_of(m_tables.begin(), m_tables.end(), [&](const Entry& e) { return tables.contains(e.qname); });
}

const TableChange* ChangeSet::table(const QString& name) const
{
    for (const Entry& entry : m_tables)
        if (entry.qname == name)
            return &entry.change;
    return nullptr;
}
