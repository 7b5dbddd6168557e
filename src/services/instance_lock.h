#pragma once

#include <QLockFile>
#include <QString>

// One application per database: a lock file beside the database file, held for the life of the
// process. A lock left behind by a process that was killed is taken over.
class InstanceLock final {
    Q_DISABLE_COPY_MOVE(InstanceLock)
public:
    explicit InstanceLock(const QString& databaseFile);

    // False only when another running process holds the lock. Where the folder cannot be written
    // there is no lock to take, and nothing else can write the database either: that counts as held.
    bool tryLock();
    // Why the lock is not held ("Quorvel Pharmacy is already running"), or empty.
    const QString& error() const { return m_error; }

    static QString alreadyRunningMessage() { return QStringLiteral("Quorvel Pharmacy is already running"); }
    static QString lockFileFor(const QString& databaseFile) { return databaseFile + QStringLiteral(".lock"); }

private:
    QLockFile m_lock;
    QString m_error;
};
