#pragma once

#include <QString>

// A SQLite VFS over the platform's own that fails one chosen write or sync, as a failing disk
// would. Installed as the process's default VFS, so every connection the application opens (the
// database, a backup's target) goes through it. Thread-safe: the database worker writes while the
// test arms and reads it.
namespace FaultyVfs {

enum class Operation { Write, Sync };

// Installs the shim as the default VFS (once per process; later calls do nothing).
void install();

// From now on, counts the writes (or syncs) of files whose path contains pathPart and fails the
// nth of them with errorCode (an SQLite I/O error code); only that one fails.
void failNth(Operation operation, int n, const QString& pathPart, int errorCode);
// Stops failing and counting.
void disarm();
// Whether the armed failure has happened.
bool fired();
// The matching operations counted since the last failNth.
int counted();

} // namespace FaultyVfs
