#pragma once

#include <QString>

// Proofs that a SQLite file is a database of this system, before it is trusted: a restore puts
// in place only a file that passes checkDatabaseFile, and a backup is called made only once its
// copy passes checkDatabaseStructure. Each gives why the file fails, or an empty text. They read
// the file alone and never change it.
namespace DatabaseCheck {

// A sound SQLite file (integrity check), schema version 1, and exactly the application's schema:
// the eight tables with their exact column definitions, no trigger, no view and no object other
// than the application's own indexes.
QString checkDatabaseStructure(const QString& path);

// checkDatabaseStructure, and values the application can read: every numeric column holds numbers
// of its kind (a quantity stored as text would read as 0), at least one active administrator
// exists (else the next start would create "admin" again with its initial password), and no
// table's id counter is at the end of its range (it would take no new row).
QString checkDatabaseFile(const QString& path);

// checkDatabaseFile of a file chosen as a backup, as the sentence a person reads: "This file is not
// a backup of Quorvel Pharmacy.", "This backup was made by a newer version of Quorvel Pharmacy.",
// or "This backup cannot be used: " and the reason. Empty when the file passes.
QString backupRefusal(const QString& path);

} // namespace DatabaseCheck
