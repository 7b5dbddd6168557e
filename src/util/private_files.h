#pragma once

#include <QString>

// The files that hold the pharmacy's data or its secrets (the database and what SQLite keeps
// beside it, backups, the preference and start-up files) are readable and writable by their owner
// only: another account on the same computer reads none of them.
namespace PrivateFiles {

// Creates the file, empty, readable by its owner only, when it does not exist yet; an existing
// one is left as it is. False when it cannot be created.
bool create(const QString& path);
// Takes every permission of the group and of others away from an existing file (nothing happens
// to a missing one).
void restrict(const QString& path);
// Whether the file exists and nobody but its owner may read or write it.
bool isPrivate(const QString& path);

} // namespace PrivateFiles
