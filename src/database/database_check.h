#pragma once

#include <QString>

// Proofs that a SQLite file is a database of this system, before it is trusted: a restore puts
// in place only a file that passes checkDatabaseFile, and a backup is called made only once its
// copy passes checkDatabaseStructure. Each gives why the file fails, or an empty text. They read
// the file alone and never change it.
namespace DatabaseCheck {

// Whether a file of a later release (a higher version that keeps this one's tables) passes: only
// for the copy of such a file that a read-only start backs up.
enum class Newer { Refused, Accepted };

// A sound SQLite file (integrity check) of a version from 1 to Schema::version, with exactly the
// application's schema of that version: its tables with their exact column definitions, no
// trigger, no view and no object other than the application's own indexes.
QString checkDatabaseStructure(const QString& path, Newer newer = Newer::Refused);

// checkDatabaseStructure, and values the application can read: every numeric column holds numbers
// of its kind (a quantity stored as text would read as 0), at least one active administrator
// exists (else the next start would create "admin" again with its initial password), and no
// table's id counter is at the end of its range (it would take no new row).
QString checkDatabaseFile(const QString& path);

// checkDatabaseFile of a file chosen as a backup, as the sentence a person reads: "This file is not
// a backup of Quorvel Pharmacy.", NewerSchema's sentence, or "This backup cannot be used: " and the
// reason. Empty when the file passes; a file of an earlier version passes its own version's check.
QString backupRefusal(const QString& path);

} // namespace DatabaseCheck
