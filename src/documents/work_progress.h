#pragma once

#include <QtGlobal>
#include <atomic>
#include <stdexcept>

// Thrown by long work off the user-interface thread when the user has cancelled it.
class WorkCancelled final : public std::runtime_error {
public:
    WorkCancelled() : std::runtime_error("Cancelled") {}
};

// How far a long piece of work (laying out or writing a large document, reading a long report)
// has come, and whether it should stop. The working thread reports; the user-interface thread
// reads the figures (a timer is enough) and may cancel. Nothing here waits on anything.
class WorkProgress final {
public:
    // Worker side: records the figures, and throws WorkCancelled once cancel() has been called.
    void report(qint64 done, qint64 total)
    {
        m_done.store(done, std::memory_order_relaxed);
        m_total.store(total, std::memory_order_relaxed);
        throwIfCancelled();
    }
    void throwIfCancelled() const
    {
        if (isCancelled())
            throw WorkCancelled();
    }

    // Either side.
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    qint64 done() const { return m_done.load(std::memory_order_relaxed); }
    qint64 total() const { return m_total.load(std::memory_order_relaxed); }

private:
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
    std::atomic<bool> m_cancelled{false};
};

// Reports to the progress when there is one.
inline void reportProgress(WorkProgress* progress, qint64 done, qint64 total)
{
    if (progress)
        progress->report(done, total);
}
