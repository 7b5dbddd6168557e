#include "database/change_set.h"

#include <algorithm>
#include <cctype>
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

void ChangeSet::noteMany(const char* table)
{
    TableChange& change = entryFor(table).change;
    change.many = true;
    change.rowIds = {};
}

QByteArray ChangeSet::toAnnouncement(qsizetype maxBytes) const
{
    if (m_everything)
        return QByteArrayLiteral("*");
    auto build = [this](bool withRows) {
        QByteArray out;
        for (const Entry& entry : m_tables) {
            if (!out.isEmpty())
                out += ';';
            out += entry.name + ':';
            if (!withRows || entry.change.many) {
                out += '*';
                continue;
            }
            for (size_t i = 0; i < entry.change.rowIds.size(); ++i) {
                if (i)
                    out += ',';
                out += QByteArray::number(entry.change.rowIds[i]);
            }
        }
        return out;
    };
    QByteArray text = build(true);
    return text.size() <= maxBytes ? text : build(false);
}

void ChangeSet::addAnnouncement(QByteArrayView text)
{
    if (text == "*") {
        m_everything = true;
        return;
    }
    for (const QByteArray& part : text.toByteArray().split(';')) {
        const qsizetype colon = part.indexOf(':');
        const QByteArray table = part.left(colon);
        bool named = colon > 0;
        for (const char ch : table)
            named = named && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_');
        if (!named) {
            m_everything = true;
            return;
        }
        const QByteArray rows = part.mid(colon + 1);
        if (rows == "*" || rows.isEmpty()) {
            noteMany(table.constData());
            continue;
        }
        for (const QByteArray& id : rows.split(',')) {
            bool ok = false;
            const qint64 value = id.toLongLong(&ok);
            if (ok)
                note(table.constData(), value);
            else
                noteMany(table.constData());
        }
    }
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
    return std::any_of(m_tables.begin(), m_tables.end(),
                       [&](const Entry& e) { return tables.contains(e.qname); });
}

const TableChange* ChangeSet::table(const QString& name) const
{
    for (const Entry& entry : m_tables)
        if (entry.qname == name)
            return &entry.change;
    return nullptr;
}
