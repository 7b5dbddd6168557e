#pragma once

#include "database/connection.h"

#include <functional>

// Moving every table's rows (Migrations::dataTables) between two databases (the SQLite file and a PostgreSQL
// server, either way), ids kept: the migration of a file onto a server, a server's backup into a file of the
// application's own format, and a backup's restore onto a server.
namespace Transfer {

// Rows copied so far and rows in all.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Copies every row of every table from one connection into the other (whose tables must be empty),
// in table order and id order, a page at a time. Runs inside whatever transactions the caller
// holds on the two connections.
void copyRows(Connection& from, Connection& to, const Progress& progress = {});

// True when no table of the connection holds a row.
bool isEmpty(Connection& c);

// The largest id the table ever gave (deleted rows included), as far as the database kept count.
qint64 lastIdUsed(Connection& c, const TableInfo& table);
// After rows came with their ids: each table of target gives its next id past every id used in
// either database, so that no id of a deleted row is given again.
void keepIdsPast(Connection& target, Connection& source);

// Server only: removes every row of every table inside the caller's transaction (a restore).
void clearServer(Connection& server);

// Server only: refreshes the planner's statistics after many rows arrived at once; without them
// the first reports plan as if the tables were empty (seconds instead of milliseconds).
void analyse(Connection& server);

// `quorvel-pharmacy --migrate-to <url>`: copies the SQLite file into the server's empty database
// in one transaction. The file is opened first and prepared as fileUpgrade says (a file of an
// earlier version is upgraded; one of a later release is refused with NewerSchema, as is such a
// server). Refuses a server that holds any row. Gives the rows copied.
qint64 migrateFile(const QString& filePath, const QString& serverUrl, const Progress& progress = {},
                   Migrations::Upgrade fileUpgrade = {});

} // namespace Transfer
