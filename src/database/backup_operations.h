#pragma once

#include "database/connection.h"

#include <QString>
#include <QStringList>
#include <functional>

// Backup and restore of the database file, run on the database worker with the connection. A
// backup is a consistent copy in the application's own SQLite format; a restore puts in place only
// a file that passed DatabaseCheck::checkDatabaseFile. Neither leaves a half-written file under
// its final name: both write a temporary file, sync it and rename it into place.
namespace Ops {

// Bytes done and bytes in all, reported on the worker as a copy goes on.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

enum class BackupCheck { Verified, Unverified };

// Writes one committed state of the open database to target (replacing a file of that name),
// whatever another process writes meanwhile; inside the write transaction of an upgrade that has
// written nothing yet, the state it began with. Verified: the copy is proven before it takes its name
// (integrity, the application's schema, the row counts of the source at copy time). Throws
// DatabaseError with the cause; nothing is left behind then.
void backupDatabase(Connection& c, const QString& target, const CopyProgress& progress = {},
                    BackupCheck check = BackupCheck::Verified);

// Copies the bytes of one file to another; replaceable so that a test can make the copy fail.
using FileCopier = std::function<void(const QString& from, const QString& to)>;

// Replaces the database file with a copy of source once that copy is proven, in the application's
// own journal mode. A backup of an earlier version is proven against its own version's schema,
// then brought to the version the connection works at and proven again. The file that was live is first kept
// as formerCopy (so that the restore can be undone). Closes the connection when it replaces the file; the
// caller opens it again. Throws DatabaseError with the cause; the database file is unchanged then. Refused on
// a read-only connection.
void restoreDatabase(Connection& c, const QString& source, const QString& formerCopy,
                     const CopyProgress& progress = {}, const FileCopier& copyFile = {});

// What an interrupted restore may leave beside the database file: the copy being proven (removed)
// and an earlier version's safety copy of the former file (put back when the database file is
// missing, else removed). Run before the file is opened; gives one line per file it dealt with.
QStringList recoverInterruptedRestore(const QString& databasePath);

// Suffixes, after the database file's name, of the files a restore works with.
inline const QString restoreStagingSuffix = QStringLiteral(".temp_restore");
inline const QString legacySafetyCopySuffix = QStringLiteral(".temp_backup");

} // namespace Ops
