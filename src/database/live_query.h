#pragma once

#include "database/connection.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class DbWorker;
class LiveQueryHub;
class LiveSubscription;

using ErasedRows = std::shared_ptr<const void>;

// One running select shared by all subscribers that asked for the same SQL and arguments.
struct LiveEntry {
    QString key;
    QSet<QString> tables;
    std::function<ErasedRows(Connection&)> run; // runs on the worker
    std::atomic<bool> alive{true};
    // Touched on the user-interface thread only:
    QList<LiveSubscription*> subscribers;
    bool hasDelivery = false;
    ErasedRows lastRows;
    QString lastError;
    bool lastFailed = false;
};

// A subscriber's handle. It is a child of the object that listens, so destroying that object
// (a screen, a dialog) ends the subscription; deleting the handle ends it earlier.
class LiveSubscription final : public QObject {
    Q_OBJECT
public:
    using Deliver = std::function<void(const ErasedRows& rows, const QString* error)>;
    LiveSubscription(QObject* context, LiveQueryHub* hub, std::shared_ptr<LiveEntry> entry, Deliver deliver);
    ~LiveSubscription() override;

private:
    friend class LiveQueryHub;
    QPointer<LiveQueryHub> m_hub;
    std::shared_ptr<LiveEntry> m_entry;
    Deliver m_deliver;
};

// Keeps the live queries: runs each on the worker when first subscribed, runs it again after every
// committed write to a table it reads, and delivers the rows (or the error) on the thread that owns
// the hub, in the order the worker produced them.
class LiveQueryHub final : public QObject {
    Q_OBJECT
public:
    explicit LiveQueryHub(DbWorker& worker);
    ~LiveQueryHub() override;

    LiveSubscription* subscribe(QObject* context, const QString& key, const QSet<QString>& tables,
                                std::function<ErasedRows(Connection&)> run, LiveSubscription::Deliver deliver);

    // Worker side: re-run the queries that read any of the tables (all of them when tables is empty).
    void rerun(Connection& connection, const QSet<QString>& tables);
    // Number of distinct running queries (identical selects share one).
    int runningQueryCount() const { return int(m_entries.size()); }

private:
    friend class LiveSubscription;
    void unsubscribe(LiveSubscription* subscription);
    void runEntry(Connection& connection, const std::shared_ptr<LiveEntry>& entry);
    void deliver(const std::shared_ptr<LiveEntry>& entry, ErasedRows rows, const QString& error, bool failed);

    DbWorker& m_worker;
    QHash<QString, std::shared_ptr<LiveEntry>> m_entries;       // owner thread
    std::vector<std::shared_ptr<LiveEntry>> m_workerEntries;    // worker thread
};

// A typed live list: the rows of one select, delivered on subscription and after every change.
template <class T>
class LiveQuery final {
public:
    using Rows = QList<T>;
    using Runner = std::function<Rows(Connection&)>;

    LiveQuery(LiveQueryHub* hub, QString sql, QVariantList args, QSet<QString> tables, Runner runner = {})
        : m_hub(hub), m_sql(std::move(sql)), m_args(std::move(args)), m_tables(std::move(tables)),
          m_runner(std::move(runner))
    {
        // Row records are read by the select itself; any other T (computed figures) needs its runner.
        if constexpr (requires(const Row& row) { T::fromRow(row); }) {
            if (!m_runner)
                m_runner = [sql = m_sql, args = m_args](Connection& c) { return c.select<T>(sql, args); };
        }
        Q_ASSERT(m_runner);
    }

    // onData gets every delivered list; onError the text of a failed select.
    LiveSubscription* listen(QObject* context, std::function<void(const Rows&)> onData,
                             std::function<void(const QString&)> onError = {}) const
    {
        auto run = [runner = m_runner](Connection& c) -> ErasedRows {
            return std::make_shared<const Rows>(runner(c));
        };
        auto deliver = [onData = std::move(onData), onError = std::move(onError)](const ErasedRows& rows,
                                                                                  const QString* error) {
            if (error) {
                if (onError)
                    onError(*error);
            } else if (onData) {
                onData(*std::static_pointer_cast<const Rows>(rows));
            }
        };
        return m_hub->subscribe(context, key(), m_tables, std::move(run), std::move(deliver));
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
    LiveQueryHub* hub() const { return m_hub; }

private:
    LiveQueryHub* m_hub;
    QString m_sql;
    QVariantList m_args;
    QSet<QString> m_tables;
    Runner m_runner;
};
