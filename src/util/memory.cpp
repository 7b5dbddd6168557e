#include "util/memory.h"

#include <QCoreApplication>
#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void releaseFreedMemoryLater()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        releaseFreedMemory();
        return;
    }
    // Queued behind what was posted to that thread before: those events are handled first.
    QMetaObject::invokeMethod(
        app, [] { QThreadPool::globalInstance()->start(releaseFreedMemory); }, Qt::QueuedConnection);
}
