#pragma once

#include "database/app_database.h"

#include <QSemaphore>
#include <memory>

// Holds the database worker busy until released (or destroyed), so that an operation queued after
// it stays "running" for as long as a test needs to look at the screen meanwhile.
class WorkerGate final {
public:
    explicit WorkerGate(AppDatabase& db)
    {
        auto gate = m_gate;
        db.run([gate](Connection&) { gate->acquire(); });
    }
    ~WorkerGate() { release(); }
    WorkerGate(const WorkerGate&) = delete;
    WorkerGate& operator=(const WorkerGate&) = delete;

    void release()
    {
        if (!m_released)
            m_gate->release();
        m_released = true;
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>(0);
    bool m_released = false;
};
