#pragma once

#include "documents/work_progress.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;
class QTimer;
class QWidget;

// Long work on a pool thread with a progress dialog and a Cancel button, for what the user waits
// on (laying out a long PDF, writing it, printing it). The dialog appears only when the work takes
// longer than a moment; the window stays responsive throughout. `finished` runs on the thread of
// the parent, once: with true when the work completed, false when it was cancelled or failed
// (failures get a console line with the prefix). Deletes itself afterwards.
class ProgressTask final : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(WorkProgress& progress)>;
    using Finished = std::function<void(bool completed)>;

    static constexpr int showAfterMs = 400;

    // The label may hold "%1" and "%2": the figures done and in all, when known.
    static ProgressTask* start(QWidget* parent, const QString& title, const QString& label, Work work,
                               Finished finished, const QString& errorPrefix = {});

    WorkProgress& progress() { return *m_progress; }
    QProgressDialog* dialog() const { return m_dialog; }

private:
    ProgressTask(QWidget* parent, const QString& title, const QString& label);
    void poll();
    void end(bool completed);

    QPointer<QWidget> m_parent;
    bool m_hadParent = false;
    std::shared_ptr<WorkProgress> m_progress;
    QProgressDialog* m_dialog = nullptr;
    QTimer* m_timer = nullptr;
    QString m_label;
    Finished m_finished;
    bool m_ended = false;
};
