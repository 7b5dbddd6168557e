#pragma once

#include <QByteArray>
#include <QFile>

// The process's own memory figures, for the benchmarks that print them.

// VmRSS (resident now) or VmHWM (the peak) of this process, in MiB; -1 when unreadable.
inline double statusMiB(const char* key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Starts the peak (VmHWM) afresh from what the process holds now.
inline void resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}
