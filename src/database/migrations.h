#pragma once

#include "database/schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Connection;

// How the file format grows. Version 1 is what Schema::creationStatements() make; each later
// version is one named step from the version before, made of additive changes only: a new table,
// a new column with a default, a new index, and statements that fill what the step added. The file
// records its version in user_version, a server in the comment of its settings table, and both
// keep a row per step applied in schema_migrations.
//
// A new database is made at version 1 and brought up by the same steps as an old one, so that the
// two cannot differ. The steps run when the connection opens, in one transaction under the write
// lock: a second till or process waits, then finds the work done. Before the first step on a
// database that already has a version, a verified copy of it is kept (copyPrefix); a failed step
// rolls everything back and leaves the database as it was.
namespace Migrations {

// One additive change, written once and spelled for each engine.
class Change final {
public:
    static Change table(const TableInfo& table);
    // The column needs a default when it is NOT NULL (the rows already there take it).
    static Change column(const QString& table, const ColumnInfo& column);
    static Change index(const QString& name, const QString& table, const QStringList& columns);
    // A statement in SQLite's words (the server gets it translated, as every statement) that fills
    // what the step added, e.g. a new column from the old ones. Makes no schema object.
    static Change fill(const QString& sql);

    const QString& fileSql() const { return m_fileSql; }
    const QString& serverSql() const { return m_serverSql; }
    bool makesSchemaObject() const { return !m_isFill; }
    // The table it makes; none for the other kinds.
    const std::optional<TableInfo>& madeTable() const { return m_table; }

private:
    Change(QString fileSql, QString serverSql, bool isFill);
    QString m_fileSql;
    QString m_serverSql;
    bool m_isFill = false;
    std::optional<TableInfo> m_table;
};

struct Step {
    int version = 0; // the database's version once the step is done
    QString name;    // shown while it runs and kept in schema_migrations
    QList<Change> changes;
};
using Steps = QList<Step>;

// Every step of this release in order, from version 2; the last one's version is Schema::version.
const Steps& steps();
// The steps up to and including `version` (none for 1): a database of an earlier version, for the
// tests and the benchmarks.
Steps upTo(int version);
// The version that a new database reaches through these steps: the last one's, or 1.
int versionAfter(const Steps& steps);

// The history of the steps applied: version, name, applied_at (seconds since the epoch) and
// application_version. Made by the step to version 2.
const TableInfo& historyTable();
// The index by which the period reads find a period's stock movements (version 2).
inline constexpr const char* movementsByDate = "stock_movements_by_date";
// The indexes by which they find a period's sales and its items before the period index has
// checked the order of the rows, as on a file just opened (version 3); the items' one also finds
// the lines of one sale (a void, a return, a reprint).
inline constexpr const char* salesByDate = "sales_by_date";
inline constexpr const char* itemsBySale = "sale_items_by_sale";

// The tables that hold the pharmacy's data at `version`, as the steps up to it leave them: version
// 1's with the columns the steps added, then the tables the steps made, the upgrade history aside
// (each database keeps its own). What moves between a file and a server, and what a copy's check
// counts.
QList<TableInfo> dataTables(int version = Schema::version);
// Those of the version the open database records (this release's at most).
QList<TableInfo> dataTablesOf(Connection& c);
// Whether the open database holds that table (one held at an earlier version may not).
bool holds(Connection& c, const TableInfo& table);

// The file's schema at `version` (1 to Schema::version), as the statements that make it.
QStringList fileStatements(int version);

// The copy kept before the first step: "pharmacy_before_upgrade_v<N>_<yyyyMMdd_HHmmss>.db".
inline const QString copyPrefix = QStringLiteral("pharmacy_before_upgrade_v");

// What an upgrade is doing, as a sentence for the person waiting, and how far: done of total (0
// while unknown). Reported on the thread that opens the database.
using ProgressReport = std::function<void(const QString& stage, qint64 done, qint64 total)>;

// How a connection prepares the database it opens.
struct Upgrade {
    Steps steps = Migrations::steps();
    // The folder for the copy kept before the first step (an empty text: beside the database
    // file). Unset: no copy, for a database that is itself a copy (a backup being restored).
    std::function<QString()> copyFolder = {};
    ProgressReport progress = {};
};

// Run by the connection as it opens: makes a new database (version 1, then every step), brings an
// older one up to date, and refuses a newer one with NewerSchema. A read-only connection uses the
// database as it finds it. Throws DatabaseError; the database is then as it was.
void prepare(Connection& c, const Upgrade& upgrade);

// The version the open database records: 0 for a new one.
int recordedVersion(Connection& c);
// Whether the open database has the index of that name (a read-only one may be of a version before
// the step that adds it).
bool hasIndex(Connection& c, const QString& name);

// First key of the server's advisory lock under which a schema's tables are made or upgraded; the
// second is the schema's hash, so that two pharmacies on one server do not wait for each other.
inline constexpr int serverLockKey = 0x51756f72;

} // namespace Migrations
