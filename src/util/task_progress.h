#pragma once

#include <QtGlobal>
#include <atomic>
#include <stdexcept>

// How far a long job running off the interface thread is, and whether the user asked it to stop.
// The job writes `done` and `total` (in any unit: bytes, rows) and looks at cancelRequested() now
// and then; the window polls fraction() on a timer and calls requestCancel() from its button.
struct TaskProgress {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0}; // 0 while the amount is not known yet
    std::atomic<bool> cancelled{false};

    void requestCancel() { cancelled.store(true); }
    bool cancelRequested() const { return cancelled.load(); }
    void set(qint64 doneNow, qint64 totalNow)
    {
        total.store(totalNow);
        done.store(doneNow);
    }

    // 0..1, or a negative value while the amount is not known.
    double fraction() const
    {
        const qint64 t = total.load();
        return t > 0 ? qBound(0.0, double(done.load()) / double(t), 1.0) : -1.0;
    }
};

// Thrown by a job that stopped because the user cancelled it; whatever it had begun is undone.
class TaskCancelled final : public std::runtime_error {
public:
    TaskCancelled() : std::runtime_error("Cancelled") {}
};
