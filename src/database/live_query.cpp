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

void LiveSubscription::hand(const RowChanges& changes)
{
    // A subscriber that has not had the list yet gets all of it, whatever the last result changed.
    if (!m_primed) {
        m_primed = true;
        m_deliver(m_entry->rows(), RowChanges{}, nullptr);
        return;
    }
    m_deliver(m_entry->rows(), changes, nullptr);
}

LiveQueryHub::LiveQueryHub(DbWorker& worker) : m_worker(worker) {}

LiveQueryHub::~LiveQueryHub()
{
    for (const auto& entry : std::as_const(m_entries))
        entry->alive = false;
}

LiveSubscription* LiveQueryHub::subscribe(QObject* context, const QString& key,
                                          const std::function<std::shared_ptr<LiveEntry>()>& makeEntry,
                                          LiveSubscription::Deliver deliver)
{
    std::shared_ptr<LiveEntry> entry = m_entries.value(key);
    const bool isNew = !entry;
    if (isNew) {
        entry = makeEntry();
        m_entries.insert(key, entry);
    }
    auto* subscription = new LiveSubscription(context, this, entry, std::move(deliver));
    entry->subscribers.append(subscription);
    if (isNew) {
        m_worker.post([this, entry](Connection& c) {
            m_workerEntries.push_back(entry);
            runEntry(c, entry, nullptr);
        });
    } else if (entry->hasDelivery) {
        // Joining a running query: hand over its list, asynchronously like a first run. A result
        // that arrives before this call has already primed the subscriber.
        const QPointer<LiveSubscription> joined(subscription);
        QMetaObject::invokeMethod(
            subscription,
            [joined, entry] {
                if (!joined || joined->m_primed)
                    return;
                if (entry->lastFailed)
                    joined->m_deliver(nullptr, RowChanges{}, &entry->lastError);
                else
                    joined->hand(RowChanges{});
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

void LiveQueryHub::rerun(Connection& connection, const ChangeSet& changes)
{
    // Copy: a delivery cannot change the worker's list, but keep the loop independent of it anyway.
    const auto entries = m_workerEntries;
    for (const auto& entry : entries) {
        if (entry->alive && changes.touches(entry->tables))
            runEntry(connection, entry, changes.isEverything() ? nullptr : &changes);
    }
}

void LiveQueryHub::runEntry(Connection& connection, const std::shared_ptr<LiveEntry>& entry,
                            const ChangeSet* changes)
{
    auto post = [this, entry](std::shared_ptr<void> result, const QString& error, bool failed) {
        QMetaObject::invokeMethod(
            this,
            [this, entry, result = std::move(result), error, failed] {
                deliver(entry, result, error, failed);
            },
            Qt::QueuedConnection);
    };
    try {
        entry->run(connection, changes,
                   [&post](std::shared_ptr<void> result) { post(std::move(result), {}, false); });
    } catch (const std::exception& e) {
        post(nullptr, errorText(e), true);
    }
}

void LiveQueryHub::deliver(const std::shared_ptr<LiveEntry>& entry, std::shared_ptr<void> result,
                           const QString& error, bool failed)
{
    if (!entry->alive)
        return;
    entry->hasDelivery = true;
    entry->lastError = error;
    entry->lastFailed = failed;
    RowChanges changes;
    if (!failed)
        changes = entry->apply(std::move(result));
    // A subscriber may unsubscribe (or subscribe others) from inside its callback.
    const auto subscribers = entry->subscribers;
    for (LiveSubscription* s : subscribers) {
        if (!entry->subscribers.contains(s))
            continue;
        if (failed)
            s->m_deliver(nullptr, RowChanges{}, &error);
        else
            s->hand(changes);
    }
}
