#pragma once

#include "database/connection.h"

#include <QSet>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The database's background worker: one thread that owns the only connection and runs jobs one
// at a time, in the order they were posted. After each job that leaves no transaction open, the
// rows its writes changed are handed to the connection's period index and to the change listener
// (on the worker). When no job is waiting, the worker checks the period index a slice at a time,
// and a server connection takes in the writes that other connections announced.
class DbWorker final {
public:
    using Job = std::function<void(Connection&)>;
    using ChangeListener = std::function<void(Connection&, const ChangeSet& changes)>;

    explicit DbWorker(Connection::PathProvider pathProvider, Migrations::Upgrade upgrade = {});
    ~DbWorker();
    DbWorker(const DbWorker&) = delete;
    DbWorker& operator=(const DbWorker&) = delete;

    void post(Job job);
    // Must be set before the first job is posted.
    void setChangeListener(ChangeListener listener) { m_listener = std::move(listener); }

private:
    // How often an idle server connection looks for what the other tills announced.
    static constexpr std::chrono::milliseconds announcementPoll{200};

    void loop();
    void deliverChanges();

    Connection m_connection;
    ChangeListener m_listener;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    bool m_idleWork = false; // worker thread only: background checks may be left to do
    std::thread m_thread;
};
