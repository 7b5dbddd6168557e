#include "platform/gui/progress_task.h"

#include "util/app_error.h"
#include "util/console.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMetaObject>
#include <QProgressDialog>
#include <QThreadPool>
#include <QTimer>

ProgressTask::ProgressTask(QWidget* parent, const QString& title, const QString& label)
    : QObject(parent), m_parent(parent), m_hadParent(parent != nullptr),
      m_progress(std::make_shared<WorkProgress>()), m_label(label)
{
    m_dialog = new QProgressDialog(parent);
    m_dialog->setObjectName(QStringLiteral("progressTaskDialog"));
    m_dialog->setWindowTitle(title);
    m_dialog->setAccessibleName(title);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(showAfterMs);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setRange(0, 0);
    m_dialog->setLabelText(
        QString(label).replace(QStringLiteral("%1"), QString()).replace(QStringLiteral("%2"), QString()));
    m_dialog->setValue(0);
    connect(m_dialog, &QProgressDialog::canceled, this, [this] { m_progress->cancel(); });
    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &ProgressTask::poll);
    m_timer->start();
}

ProgressTask* ProgressTask::start(QWidget* parent, const QString& title, const QString& label, Work work,
                                  Finished finished, const QString& errorPrefix)
{
    auto* task = new ProgressTask(parent, title, label);
    task->m_finished = std::move(finished);
    const QPointer<ProgressTask> guard(task);
    QThreadPool::globalInstance()->start(
        [guard, progress = task->m_progress, work = std::move(work), errorPrefix] {
            bool completed = false;
            try {
                work(*progress);
                completed = !progress->isCancelled();
            } catch (const WorkCancelled&) {
            } catch (const std::exception& e) {
                Console::line(errorPrefix + errorText(e));
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, completed] {
                    if (guard)
                        guard->end(completed);
                },
                Qt::QueuedConnection);
        });
    return task;
}

void ProgressTask::poll()
{
    const qint64 total = m_progress->total();
    const qint64 done = m_progress->done();
    if (total <= 0)
        return;
    // A dialog range is an int: scale very long work down.
    const qint64 scale = total > INT_MAX ? total / INT_MAX + 1 : 1;
    m_dialog->setRange(0, int(total / scale));
    m_dialog->setValue(int(std::min(done, total) / scale));
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    if (m_label.contains(QStringLiteral("%1")))
        m_dialog->setLabelText(QString(m_label).arg(locale.toString(done), locale.toString(total)));
}

void ProgressTask::end(bool completed)
{
    if (m_ended)
        return;
    m_ended = true;
    m_timer->stop();
    m_dialog->reset();
    m_dialog->hide();
    m_dialog->deleteLater();
    // Nothing follows for a window that has gone meanwhile.
    if (m_finished && (m_parent || !m_hadParent))
        m_finished(completed && !m_progress->isCancelled());
    deleteLater();
}
