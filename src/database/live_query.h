#pragma once

#include "database/change_set.h"
#include "database/connection.h"
#include "database/period_index.h"
#include "util/memory.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class DbWorker;
class LiveQueryHub;
class LiveSubscription;

// What changed in a live list since the subscriber's previous delivery.
struct RowChanges {
    // The whole list is new (the first delivery, a re-read after many writes or after an error):
    // nothing of the previous list may be assumed. The other fields are then empty.
    bool reset = true;
    // Row ids, ascending: rows that came into the list, left it, or changed in place.
    QList<qint64> inserted;
    QList<qint64> removed;
    QList<qint64> updated;

    bool isEmpty() const { return !reset && inserted.isEmpty() && removed.isEmpty() && updated.isEmpty(); }
};

// One running select, shared by all subscribers that asked for the same SQL and arguments. It keeps
// the delivered list, which its subscribers read and never copy.
class LiveEntry {
public:
    using Emit = std::function<void(std::shared_ptr<void> result)>;

    LiveEntry(QString entryKey, QSet<QString> entryTables)
        : key(std::move(entryKey)), tables(std::move(entryTables))
    {
    }
    virtual ~LiveEntry() = default;
    Q_DISABLE_COPY_MOVE(LiveEntry)

    // Worker: reads after `changes` (null: the first run, read everything) and emits one or more
    // results, in order; throws on failure.
    virtual void run(Connection& c, const ChangeSet* changes, const Emit& emit) = 0;
    // User-interface thread: takes a result into the list; says what changed.
    virtual RowChanges apply(std::shared_ptr<void> result) = 0;
    // User-interface thread: the list (a const QList<T>*).
    virtual const void* rows() const = 0;

    const QString key;
    const QSet<QString> tables;
    std::atomic<bool> alive{true};
    // Touched on the user-interface thread only:
    QList<LiveSubscription*> subscribers;
    bool hasDelivery = false;
    QString lastError;
    bool lastFailed = false;
};

// A subscriber's handle. It is a child of the object that listens, so destroying that object
// (a screen, a dialog) ends the subscription; deleting the handle ends it earlier.
class LiveSubscription final : public QObject {
    Q_OBJECT
public:
    using Deliver = std::function<void(const void* rows, const RowChanges& changes, const QString* error)>;
    LiveSubscription(QObject* context, LiveQueryHub* hub, std::shared_ptr<LiveEntry> entry, Deliver deliver);
    ~LiveSubscription() override;

private:
    friend class LiveQueryHub;
    void hand(const RowChanges& changes);

    QPointer<LiveQueryHub> m_hub;
    std::shared_ptr<LiveEntry> m_entry;
    Deliver m_deliver;
    bool m_primed = false; // has had a list; until then every delivery is a reset
};

// Keeps the live queries: runs each on the worker when first subscribed, runs it again after every
// committed write to a table it reads, and delivers the results (or the error) on the thread that
// owns the hub, in the order the worker produced them.
class LiveQueryHub final : public QObject {
    Q_OBJECT
public:
    explicit LiveQueryHub(DbWorker& worker);
    ~LiveQueryHub() override;

    // Joins the running entry of that key, or starts the one makeEntry() gives.
    LiveSubscription* subscribe(QObject* context, const QString& key,
                                const std::function<std::shared_ptr<LiveEntry>()>& makeEntry,
                                LiveSubscription::Deliver deliver);

    // Worker side: re-run the queries that read a table the changes touched.
    void rerun(Connection& connection, const ChangeSet& changes);
    // Number of distinct running queries (identical selects share one).
    int runningQueryCount() const { return int(m_entries.size()); }

private:
    friend class LiveSubscription;
    void unsubscribe(LiveSubscription* subscription);
    void runEntry(Connection& connection, const std::shared_ptr<LiveEntry>& entry, const ChangeSet* changes);
    void deliver(const std::shared_ptr<LiveEntry>& entry, std::shared_ptr<void> result, const QString& error,
                 bool failed);

    DbWorker& m_worker;
    QHash<QString, std::shared_ptr<LiveEntry>> m_entries;    // owner thread
    std::vector<std::shared_ptr<LiveEntry>> m_workerEntries; // worker thread
};

// The id of a row of a live row list; an overload for records whose id is not `id`.
template <class T> qint64 liveRowId(const T& row)
{
    return row.id;
}

// The rows of one table that a live row list holds.
struct RowListSpec {
    QString table;
    // A condition on the row's own columns only (no other table), with `?` for args; empty: every row.
    QString where;
    QVariantList args;
    // Where the first read looks, when something knows better than the whole table (the period
    // index for sales); the condition still decides.
    std::function<IdRanges(Connection&)> ranges;
};

namespace LiveDetail {

// A select read again in full after every write to one of its tables, or a value kept up to date
// by a runner that is told what changed.
template <class T> class WholeEntry final : public LiveEntry {
public:
    using Runner = std::function<QList<T>(Connection&, const ChangeSet*)>;
    WholeEntry(QString entryKey, QSet<QString> entryTables, Runner runner)
        : LiveEntry(std::move(entryKey), std::move(entryTables)), m_runner(std::move(runner))
    {
    }
    void run(Connection& c, const ChangeSet* changes, const Emit& emit) override
    {
        emit(std::make_shared<QList<T>>(m_runner(c, changes)));
    }
    RowChanges apply(std::shared_ptr<void> result) override
    {
        m_rows = std::move(*std::static_pointer_cast<QList<T>>(result));
        return {};
    }
    const void* rows() const override { return &m_rows; }

private:
    Runner m_runner; // worker
    QList<T> m_rows; // user-interface thread
};

// A row list patched with the rows a write changed, found by the ids from the update hook.
template <class T> class RowListEntry final : public LiveEntry {
public:
    using Mapper = std::function<T(const Row&)>;
    // The first read arrives in slices, so that a long list shows its first rows at once.
    static constexpr qsizetype firstSlice = 1000;
    static constexpr qsizetype nextSlices = 25000;

    RowListEntry(QString entryKey, RowListSpec spec, Mapper mapper)
        : LiveEntry(std::move(entryKey), {spec.table}), m_spec(std::move(spec)), m_mapper(std::move(mapper))
    {
        const QString condition =
            m_spec.where.isEmpty() ? QString() : QStringLiteral(" AND (") + m_spec.where + QLatin1Char(')');
        const QString from = QStringLiteral("SELECT * FROM ") + m_spec.table;
        m_allSql = from + (m_spec.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_spec.where) +
                   QStringLiteral(" ORDER BY id");
        m_rangeSql =
            from + QStringLiteral(" WHERE id >= ? AND id <= ?") + condition + QStringLiteral(" ORDER BY id");
        m_rowSql = from + QStringLiteral(" WHERE id = ?") + condition;
        m_countSql = QStringLiteral("SELECT COUNT(*) FROM ") + m_spec.table +
                     (m_spec.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_spec.where);
    }

    void run(Connection& c, const ChangeSet* changes, const Emit& emit) override
    {
        const TableChange* change = changes ? changes->table(m_spec.table) : nullptr;
        const bool patchable = !m_needFull && change && !change->many;
        m_needFull = true; // until this run has succeeded
        if (patchable)
            patch(c, change->rowIds, emit);
        else
            readAll(c, emit);
        m_needFull = false;
    }

    RowChanges apply(std::shared_ptr<void> result) override
    {
        auto& r = *std::static_pointer_cast<Result>(result);
        RowChanges changes;
        changes.reset = r.kind == Result::Reset;
        if (r.kind == Result::Reset) {
            m_rows = std::move(r.rows);
        } else if (r.kind == Result::Append) {
            for (const T& row : std::as_const(r.rows))
                changes.inserted.append(liveRowId(row));
            // Room for the whole list once, when the second slice brings its length: reserving
            // more later would copy every row held so far, slice after slice. (Without a length
            // the list grows in place: a relocatable row moves by realloc.)
            if (r.total > m_rows.capacity())
                m_rows.reserve(r.total);
            m_rows.append(std::move(r.rows));
        } else {
            for (qint64 id : r.removed) {
                const qsizetype at = position(id);
                if (at < m_rows.size() && liveRowId(std::as_const(m_rows)[at]) == id) {
                    m_rows.removeAt(at);
                    changes.removed.append(id);
                }
            }
            for (T& row : r.rows) {
                const qint64 id = liveRowId(row);
                const qsizetype at = position(id);
                if (at < m_rows.size() && liveRowId(std::as_const(m_rows)[at]) == id) {
                    m_rows[at] = std::move(row);
                    changes.updated.append(id);
                } else {
                    m_rows.insert(at, std::move(row));
                    changes.inserted.append(id);
                }
            }
        }
        return changes;
    }
    const void* rows() const override { return &m_rows; }

private:
    struct Result {
        enum Kind { Reset, Append, Patch } kind = Reset;
        QList<T> rows; // Reset and Append: in id order; Patch: the changed rows that pass the condition
        std::vector<qint64> removed;
        qsizetype total = 0; // the second slice of a long first read: the length of the whole list
    };

    qsizetype position(qint64 id) const
    {
        return std::lower_bound(m_rows.cbegin(), m_rows.cend(), id,
                                [](const T& row, qint64 value) { return liveRowId(row) < value; }) -
               m_rows.cbegin();
    }

    void readAll(Connection& c, const Emit& emit)
    {
        m_members.clear();
        auto slice = std::make_shared<Result>();
        bool first = true;
        qsizetype sliceSize = firstSlice;
        qsizetype total = 0; // of the whole list, when known
        auto visit = [&](const Row& row) {
            T item = m_mapper(row);
            m_members.push_back(liveRowId(item));
            slice->rows.append(std::move(item));
            if (slice->rows.size() >= sliceSize) {
                slice->kind = first ? Result::Reset : Result::Append;
                emit(std::exchange(slice, std::make_shared<Result>()));
                // Counted once the first rows are on their way: the list can then take its full
                // length at once instead of growing slice by slice.
                if (first && !m_spec.ranges) {
                    total = c.scalar(m_countSql, m_spec.args).toLongLong();
                    slice->total = total;
                }
                if (total > 0)
                    slice->rows.reserve(
                        qBound(qsizetype(0), total - qsizetype(m_members.size()), nextSlices));
                first = false;
                sliceSize = nextSlices;
            }
        };
        if (m_spec.ranges) {
            // A range of ids is planned as the range it is and fetched in slices (this visit
            // counts nothing for ranged lists).
            for (const IdRange& range : m_spec.ranges(c))
                c.forEachRow(m_rangeSql, QVariantList{range.first, range.last} + m_spec.args, &T::table(),
                             visit, Fetch::InSlices);
        } else {
            c.forEachRow(m_allSql, m_spec.args, &T::table(), visit);
        }
        std::sort(m_members.begin(), m_members.end());
        if (first || !slice->rows.isEmpty()) {
            slice->kind = first ? Result::Reset : Result::Append;
            emit(slice);
        }
        // A long list leaves much freed memory behind, here and on the user-interface thread as it
        // takes the slices in; hand it back once it has.
        if (m_members.size() >= size_t(nextSlices))
            releaseFreedMemoryLater();
    }

    void patch(Connection& c, const std::vector<qint64>& ids, const Emit& emit)
    {
        auto result = std::make_shared<Result>();
        result->kind = Result::Patch;
        for (qint64 id : ids) {
            std::optional<T> now;
            c.forEachRow(m_rowSql, QVariantList{id} + m_spec.args, &T::table(),
                         [&](const Row& row) { now = m_mapper(row); });
            const auto at = std::lower_bound(m_members.begin(), m_members.end(), id);
            const bool was = at != m_members.end() && *at == id;
            if (now) {
                if (!was)
                    m_members.insert(at, id);
                result->rows.append(std::move(*now));
            } else if (was) {
                m_members.erase(at);
                result->removed.push_back(id);
            }
        }
        // Delivered even when nothing in the list changed: every write to the table is announced.
        emit(result);
    }

    const RowListSpec m_spec;
    const Mapper m_mapper;
    QString m_allSql, m_rangeSql, m_rowSql, m_countSql;
    // Worker thread:
    std::vector<qint64> m_members; // ids in the list, ascending
    bool m_needFull = true;
    // User-interface thread:
    QList<T> m_rows;
};

} // namespace LiveDetail

// A typed live list: the rows of one select, delivered on subscription and after every change.
template <class T> class LiveQuery final {
public:
    using Rows = QList<T>;
    using Runner = std::function<Rows(Connection&)>;
    // Told what changed since its previous run (null on the first run), so that it can keep its own
    // state on the worker and read less. Made anew for every running query.
    using TrackingRunner = std::function<Rows(Connection&, const ChangeSet*)>;
    using Mapper = std::function<T(const Row&)>;

    // A select read again in full after every write to one of its tables.
    LiveQuery(LiveQueryHub* hub, QString sql, QVariantList args, QSet<QString> tables, Runner runner = {})
        : m_hub(hub), m_sql(std::move(sql)), m_args(std::move(args)), m_tables(std::move(tables))
    {
        // Row records are read by the select itself; any other T (computed figures) needs its runner.
        if constexpr (requires(const Row& row) { T::fromRow(row); }) {
            if (!runner)
                runner = [sql = m_sql, args = m_args](Connection& c) { return c.select<T>(sql, args); };
        }
        Q_ASSERT(runner);
        m_make = [runner = std::move(runner)](const QString& entryKey, const QSet<QString>& entryTables) {
            return std::make_shared<LiveDetail::WholeEntry<T>>(
                entryKey, entryTables, [runner](Connection& c, const ChangeSet*) { return runner(c); });
        };
    }

    // A value that the runner made by makeRunner keeps up to date from the rows that changed.
    static LiveQuery tracking(LiveQueryHub* hub, QString key, QVariantList args, QSet<QString> tables,
                              std::function<TrackingRunner()> makeRunner)
    {
        LiveQuery q(hub, std::move(key), std::move(args), std::move(tables), Private{});
        q.m_make = [makeRunner = std::move(makeRunner)](const QString& k, const QSet<QString>& t) {
            return std::make_shared<LiveDetail::WholeEntry<T>>(k, t, makeRunner());
        };
        return q;
    }

    // The rows of one table that satisfy spec.where, in id order. After a write only the rows it
    // changed are read again, and subscribers get the list patched in place with their ids.
    static LiveQuery rowList(LiveQueryHub* hub, RowListSpec spec, Mapper mapper = {})
    {
        if (!mapper) {
            if constexpr (requires(const Row& row) { T::fromRow(row); })
                mapper = [](const Row& row) { return T::fromRow(row); };
        }
        Q_ASSERT(mapper);
        LiveQuery q(hub, QStringLiteral("rows:") + spec.table + QLatin1Char(':') + spec.where, spec.args,
                    {spec.table}, Private{});
        q.m_spec = spec;
        q.m_make = [spec = std::move(spec), mapper = std::move(mapper)](const QString& k,
                                                                        const QSet<QString>&) {
            return std::make_shared<LiveDetail::RowListEntry<T>>(k, spec, mapper);
        };
        return q;
    }

    // onData gets every delivered list; onError the text of a failed select.
    LiveSubscription* listen(QObject* context, std::function<void(const Rows&)> onData,
                             std::function<void(const QString&)> onError = {}) const
    {
        return listenChanges(
            context,
            [onData = std::move(onData)](const Rows& rows, const RowChanges&) {
                if (onData)
                    onData(rows);
            },
            std::move(onError));
    }

    // The same with what changed since this subscriber's previous delivery. `rows` is the query's
    // one list, shared by its subscribers and patched in place: it stays valid and current for as
    // long as the subscription lives, so keep a pointer to it rather than a copy.
    LiveSubscription* listenChanges(QObject* context,
                                    std::function<void(const Rows&, const RowChanges&)> onData,
                                    std::function<void(const QString&)> onError = {}) const
    {
        auto deliver = [onData = std::move(onData), onError = std::move(onError)](
                           const void* rows, const RowChanges& changes, const QString* error) {
            if (error) {
                if (onError)
                    onError(*error);
            } else if (onData) {
                onData(*static_cast<const Rows*>(rows), changes);
            }
        };
        const auto make = m_make;
        const QSet<QString> tables = m_tables;
        const QString k = key();
        return m_hub->subscribe(
            context, k, [make, k, tables] { return make(k, tables); }, std::move(deliver));
    }

    QString key() const
    {
        QString k = QString::fromLatin1(typeid(T).name()) + QChar(0x1f) + m_sql;
        for (const QVariant& a : m_args)
            k += QChar(0x1f) + QString::fromLatin1(a.typeName()) + QLatin1Char(':') + a.toString();
        return k;
    }
    const QString& sql() const { return m_sql; }
    const QVariantList& args() const { return m_args; }
    const QSet<QString>& tables() const { return m_tables; }
    // The table and condition of a row list (empty for the other kinds).
    const RowListSpec& rowListSpec() const { return m_spec; }
    LiveQueryHub* hub() const { return m_hub; }

private:
    struct Private {};
    LiveQuery(LiveQueryHub* hub, QString sql, QVariantList args, QSet<QString> tables, Private)
        : m_hub(hub), m_sql(std::move(sql)), m_args(std::move(args)), m_tables(std::move(tables))
    {
    }

    LiveQueryHub* m_hub;
    QString m_sql; // for a computed value or a row list: the text that tells the queries apart
    QVariantList m_args;
    QSet<QString> m_tables;
    RowListSpec m_spec;
    std::function<std::shared_ptr<LiveEntry>(const QString& key, const QSet<QString>& tables)> m_make;
};
