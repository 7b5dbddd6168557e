#include "database/db_worker.h"

#include <QDebug>

DbWorker::DbWorker(Connection::PathProvider pathProvider)
    : m_connection(std::move(pathProvider)), m_thread([this] { loop(); })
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
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                break; // stopping, and every queued job has run
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        try {
            job(m_connection);
        } catch (const std::exception& e) {
            // Jobs deliver their own errors; this only guards the thread.
            qWarning() << "Unhandled database job error:" << e.what();
        }
        if (m_connection.inTransaction())
            continue; // announced when the transaction ends
        QSet<QString> touched = m_connection.takeTouchedTables();
        if (!touched.isEmpty() && m_listener) {
            try {
                m_listener(m_connection, touched);
            } catch (const std::exception& e) {
                qWarning() << "Live query refresh failed:" << e.what();
            }
        }
    }
    m_connection.close();
}
