#include "services/instance_lock.h"

#include <QDir>
#include <QFileInfo>

InstanceLock::InstanceLock(const QString& databaseFile) : m_lock(lockFileFor(databaseFile))
{
    // A running application holds its lock however long it runs; only a dead holder's lock is stale.
    m_lock.setStaleLockTime(0);
}

bool InstanceLock::tryLock()
{
    m_error.clear();
    if (m_lock.isLocked())
        return true;
    QDir().mkpath(QFileInfo(m_lock.fileName()).absolutePath());
    if (m_lock.tryLock(0))
        return true;
    if (m_lock.error() == QLockFile::LockFailedError) {
        m_error = alreadyRunningMessage();
        return false;
    }
    // The folder cannot be written (or made): nothing else can write the database there either,
    // and opening it says why.
    return true;
}
