#pragma once

#include "database/drug_filter.h"
#include "database/drug_list_row.h"
#include "database/live_query.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <vector>

// The drug list behind the inventory's three tabs: one live list of every drug, converted once on
// the database worker and patched in place after each write, and the rows each tab shows under the
// search and category filter, found in one pass over it per keystroke. The low-stock tab holds the
// drugs at or below their reorder level and the expiring tab those expiring no later than a bound fixed when
// the list is first listened to (now + 30 days), the rules of the low-stock and expiring lists.
class DrugCatalogue final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrugCatalogue)
public:
    enum class Tab { All, LowStock, Expiring };

    explicit DrugCatalogue(QObject* parent = nullptr);

    // Listens to the query (normally drugListRows(watchAllDrugs())) for as long as this object lives.
    void listen(const LiveQuery<DrugListRow>& query, qint64 expiringBoundSecs);
    // A fixed list instead of a live one (small lists: tests, tools).
    void setDrugs(const QList<Drug>& drugs, qint64 expiringBoundSecs);

    void setFilter(const DrugFilter& filter);
    const DrugFilter& filter() const { return m_filter; }

    bool hasDelivery() const { return m_hasDelivery; }
    qsizetype size() const { return rows().size(); }
    const DrugListRow& row(qsizetype index) const { return rows()[index]; }
    // A tab's rows under the filter: positions in the list, ascending (that is in id order).
    const std::vector<qsizetype>& visible(Tab tab) const { return m_visible[size_t(tab)]; }
    // The moment the row marks are judged against: the last delivery or filter change.
    qint64 markedAtMsecs() const { return m_markedAt; }
    // The units still on order of each drug name (open purchase orders).
    void setOnOrder(QHash<QString, qint64> units);
    qint64 onOrder(const QString& drugName) const { return m_onOrder.value(drugName); }

Q_SIGNALS:
    // The rows of the tabs may all have changed: models reset.
    void rowsReset();
    // Only these rows' contents changed (positions in the list); every tab keeps its rows.
    void rowsUpdated(const QList<qsizetype>& positions);
    // Rows came at the end of the list (a long list arrives in slices): each tab is about to gain
    // that many rows at its end, then has them.
    void aboutToAppend(qsizetype all, qsizetype lowStock, qsizetype expiring);
    void appended();
    // The units on order changed; the rows are the same.
    void onOrderChanged();

private:
    // What filtering needs of one row, side by side for all rows: a keystroke walks these and the
    // search keys, not the 400-byte records.
    struct Entry {
        const char* key = nullptr; // the row's search key
        qint64 categoryId = 0;
        quint8 tabs = 0; // bit 1: low stock, bit 2: expiring
    };

    const QList<DrugListRow>& rows() const { return m_live ? *m_live : m_own; }
    void onDelivery(const QList<DrugListRow>& rows, const RowChanges& changes);
    Entry entryOf(const DrugListRow& row) const;
    void rebuildEntries();
    bool matches(qsizetype position) const;
    void rebuild();
    void append(qsizetype from);
    qsizetype positionOf(qint64 id) const;

    const QList<DrugListRow>* m_live = nullptr; // the live query's list (patched in place)
    QList<DrugListRow> m_own;
    LiveSubscription* m_subscription = nullptr;
    DrugFilter m_filter;
    QByteArray m_needle;
    qint64 m_expiringBound = 0;
    qint64 m_markedAt = 0;
    bool m_hasDelivery = false;
    QHash<QString, qint64> m_onOrder;
    std::vector<Entry> m_entries; // parallel to rows()
    std::vector<qsizetype> m_visible[3];
};
