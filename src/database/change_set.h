#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <vector>

// The rows one table had inserted, updated or deleted since the last announcement: their ids while
// they are few, or only the fact that many rows changed.
struct TableChange {
    // Past this many rows a change is "many": readers re-read the table instead of row by row.
    static constexpr size_t maxRowIds = 4096;

    std::vector<qint64> rowIds; // ascending, each id once (after ChangeSet::finish)
    bool many = false;
};

// What the writes of one job (or one transaction) changed, table by table, as SQLite's update hook
// reports it. `everything` stands for a file replaced under the connection: every table, every row.
class ChangeSet final {
public:
    static ChangeSet everything();

    // Called once per changed row; cheap enough for bulk inserts of millions of rows.
    void note(const char* table, qint64 rowId);
    // Rows of the table changed that are not named one by one.
    void noteMany(const char* table);

    // The change as a short text that another process reads back with addAnnouncement:
    // "drugs:4,9;sales:*". Past maxBytes, tables are named without their rows.
    QByteArray toAnnouncement(qsizetype maxBytes) const;
    // Adds what an announcement names; unreadable parts count as "every row of every table".
    void addAnnouncement(QByteArrayView text);
    // Sorts and de-duplicates the row ids; call once the writes are over.
    void finish();
    void clear();

    bool isEverything() const { return m_everything; }
    bool isEmpty() const { return !m_everything && m_tables.empty(); }
    QSet<QString> tableNames() const;
    // True when a write touched one of the tables (always, for `everything`).
    bool touches(const QSet<QString>& tables) const;
    bool touches(const QString& table) const;
    // The table's change; null when it was not written (or for `everything`, where callers
    // must assume any row changed).
    const TableChange* table(const QString& name) const;

private:
    struct Entry {
        QByteArray name;
        QString qname;
        TableChange change;
    };
    Entry& entryFor(const char* table);

    std::vector<Entry> m_tables; // a handful: a linear search beats hashing the name per row
    size_t m_last = 0;
    bool m_everything = false;
};
