#include "database/live_query.h"

#include "database/database_error.h"
#include "database/db_worker.h"

#include <QMetaObject>

LiveSubscription::LiveSubscription(QObject* context, LiveQueryHub* hub, std::shared_ptr<LiveEntry> entry,
                                   Deliver deliver)
    : QObject(context), m_hub(hub), m_entry(std::move(entry)), m_deliver(std::move(deliver))
{
}

LiveSubscription::~LiveSubscription()
{
    if (m_hub)
        m_hub->unsubscribe(this);
}

LiveQueryHub::LiveQueryHub(DbWorker& worker) : m_worker(worker) {}

LiveQueryHub::~LiveQueryHub()
{
    for (const auto& entry : std::as_const(m_entries))
        entry->alive = false;
}

LiveSubscription* LiveQueryHub::subscribe(QObject* context, const QString& key, const QSet<QString>& tables,
                                          std::function<ErasedRows(Connection&)> run,
                                          LiveSubscription::Deliver deliver)
{
    std::shared_ptr<LiveEntry> entry = m_entries.value(key);
    const bool isNew = !entry;
    if (isNew) {
        entry = std::make_shared<LiveEntry>();
        entry->key = key;
        entry->tables = tables;
        entry->run = std::move(run);
        m_entries.insert(key, entry);
    }
    auto* subscription = new LiveSubscription(context, this, entry, std::move(deliver));
    entry->subscribers.append(subscription);
    if (isNew) {
        m_worker.post([this, entry](Connection& c) {
            m_workerEntries.push_back(entry);
            runEntry(c, entry);
        });
    } else if (entry->hasDelivery) {
        // Joining a running query: hand over its latest result, asynchronously like a first run.
        QMetaObject::invokeMethod(
            subscription,
            [subscription, rows = entry->lastRows, error = entry->lastError, failed = entry->lastFailed] {
                subscription->m_deliver(rows, failed ? &error : nullptr);
            },
            Qt::QueuedConnection);
    }
    return subscription;
}

void LiveQueryHub::unsubscribe(LiveSubscription* subscription)
{
    const auto entry = subscription->m_entry;
    entry->subscribers.removeOne(subscription);
    if (!entry->subscribers.isEmpty())
        return;
    entry->alive = false;
    m_entries.remove(entry->key);
    m_worker.post([this, entry](Connection&) { std::erase(m_workerEntries, entry); });
}

void LiveQueryHub::rerun(Connection& connection, const QSet<QString>& tables)
{
    // Copy: a delivery cannot change the worker's list, but keep the loop independent of it anyway.
    const auto entries = m_workerEntries;
    for (const auto& entry : entries) {
        if (!entry->alive)
            continue;
        if (tables.isEmpty() || entry->tables.intersects(tables))
            runEntry(connection, entry);
    }
}

void LiveQueryHub::runEntry(Connection& connection, const std::shared_ptr<LiveEntry>& entry)
{
    ErasedRows rows;
    QString error;
    bool failed = false;
    try {
        rows = entry->run(connection);
    } catch (const std::exception& e) {
        error = errorText(e);
        failed = true;
    }
    QMetaObject::invokeMethod(
        this, [this, entry, rows = std::move(rows), error, failed] { deliver(entry, rows, error, failed); },
        Qt::QueuedConnection);
}

void LiveQueryHub::deliver(const std::shared_ptr<LiveEntry>& entry, ErasedRows rows, const QString& error,
                           bool failed)
{
    if (!entry->alive)
        return;
    entry->hasDelivery = true;
    entry->lastRows = rows;
    entry->lastError = error;
    entry->lastFailed = failed;
    // A subscriber may unsubscribe (or subscribe others) from inside its callback.
    const auto subscribers = entry->subscribers;
    for (LiveSubscription* s : subscribers) {
        if (entry->subscribers.contains(s))
            s->m_deliver(rows, failed ? &error : nullptr);
    }
}
