#pragma once

#include <QString>

class QTextStream;
struct InitialPasswords;

// The --demo-data command line: writes the demo pharmacy into the installation's own database,
// quorvel_pharmacy.db inside documentsFolder, after the start-up seeding of every start. It never
// touches a database that already holds a sale. Gives the process's exit code: 0 when written,
// 1 when refused or failed (the reason goes to err).
int writeDemoInstallation(const QString& documentsFolder, const InitialPasswords& passwords, QTextStream& out,
                          QTextStream& err);

// True when the SQLite file at path holds at least one sale. Opens the file read-only, so that
// looking changes nothing in it; throws when it is no readable database.
bool databaseHoldsSales(const QString& path);
