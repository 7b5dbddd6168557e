#pragma once

#include <QString>

// True when the SQLite file at path holds at least one sale. Opens the file read-only, so that
// looking changes nothing in it; throws when it is no readable database.
bool databaseHoldsSales(const QString& path);
