#include "database/db_worker.h"

#include "database/period_index.h"

#include <QDebug>

DbWorker::DbWorker(Connection::PathProvider pathProvider, Migrations::Upgrade upgrade)
    : m_connection(std::move(pathProvider), std::move(upgrade)), m_thread([this] { loop(); })
{
}

DbWorker::~DbWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void DbWorker::post(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void DbWorker::loop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            auto ready = [this] { return m_stopping || !m_jobs.empty() || m_idleWork; };
            // A server connection also listens for the other tills' writes between jobs.
            if (m_connection.listens())
                m_wake.wait_for(lock, announcementPoll, ready);
            else
                m_wake.wait(lock, ready);
            if (!m_jobs.empty()) {
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            } else if (m_stopping) {
                break; // every queued job has run
            }
        }
        if (!job) {
            if (m_connection.receiveAnnouncements()) {
                deliverChanges();
                continue;
            }
            if (!m_idleWork)
                continue;
            // Nothing queued: one slice of the background check, then look at the queue again, so
            // that a job waits for at most one slice.
            try {
                m_idleWork = m_connection.periods().checkSome(m_connection);
            } catch (const std::exception& e) {
                qWarning() << "Period index check failed:" << e.what();
                m_connection.periods().reset();
                m_idleWork = false;
            }
            continue;
        }
        try {
            job(m_connection);
        } catch (const std::exception& e) {
            // Jobs deliver their own errors; this only guards the thread.
            qWarning() << "Unhandled database job error:" << e.what();
        }
        m_idleWork = true;
        if (m_connection.inTransaction())
            continue; // announced when the transaction ends
        deliverChanges();
    }
    m_connection.close();
}

void DbWorker::deliverChanges()
{
    const ChangeSet changes = m_connection.takeChanges();
    if (changes.isEmpty())
        return;
    try {
        m_connection.periods().noteWrites(m_connection, changes);
    } catch (const std::exception& e) {
        qWarning() << "Period index update failed:" << e.what();
        m_connection.periods().reset(); // scan until checked again, never trust a half-noted change
    }
    if (m_listener) {
        try {
            m_listener(m_connection, changes);
        } catch (const std::exception& e) {
            qWarning() << "Live query refresh failed:" << e.what();
        }
    }
}
