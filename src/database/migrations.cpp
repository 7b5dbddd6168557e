#include "database/migrations.h"

#include "database/backup_operations.h"
#include "database/buying_tables.h"
#include "database/connection.h"
#include "database/database_error.h"
#include "database/dialect.h"
#include "database/dispensing_schema.h"
#include "database/record_fields.h"
#include "database/records.h"
#include "database/sign_in_guard.h"
#include "database/tax_schema.h"
#include "util/clock.h"
#include "util/console.h"
#include "util/formatting.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>

namespace Migrations {

Change::Change(QString fileSql, QString serverSql, bool isFill)
    : m_fileSql(std::move(fileSql)), m_serverSql(std::move(serverSql)), m_isFill(isFill)
{
}

Change Change::table(const TableInfo& table)
{
    Change change{table.createStatement(), table.serverCreateStatement(), false};
    change.m_table = table;
    return change;
}

Change Change::column(const QString& table, const ColumnInfo& column)
{
    const QString alter = QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN ").arg(table);
    return {alter + column.definition(), alter + Dialect::serverColumnDefinition(column), false};
}

Change Change::index(const QString& name, const QString& table, const QStringList& columns)
{
    // No IF NOT EXISTS: an object of that name already there means the database is not what its
    // version says, and the step fails rather than keep it.
    const QString sql = QStringLiteral("CREATE INDEX \"%1\" ON \"%2\" (\"%3\")")
                            .arg(name, table, columns.join(QStringLiteral("\", \"")));
    return {sql, sql, false};
}

Change Change::fill(const QString& sql)
{
    return {sql, sql, true};
}

const TableInfo& historyTable()
{
    using RecordFields::column;
    static const TableInfo t{
        "schema_migrations",
        {column<qint64>("id", 0, {.name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT"}),
         column<qint64>("version", 0, {.name = "version", .constraint = "UNIQUE", .required = true}),
         column<QString>("name", {}, {.name = "name", .required = true}),
         column<qint64>("appliedAt", 0, {.name = "applied_at", .required = true}), // seconds since the epoch
         column<QString>("applicationVersion", {}, {.name = "application_version", .required = true})}};
    return t;
}

namespace {

// The columns that the records' descriptions say `version` adds to the tables of version 1.
QList<Change> columnsAddedBy(int version)
{
    QList<Change> changes;
    for (const TableInfo* table : Schema::allTables())
        for (const ColumnInfo& column : table->columns)
            if (column.since == version)
                changes << Change::column(table->name, column);
    return changes;
}

// Version 5: the buying tables, each batch's supplier record, and the records made from the
// suppliers' names the batches carry.
QList<Change> buyingChanges()
{
    QList<Change> changes;
    for (const TableInfo* table : BuyingTables::all())
        changes << Change::table(*table);
    changes << columnsAddedBy(5)
            << Change::index(QStringLiteral("drugs_by_supplier"), QStringLiteral("drugs"),
                             {QStringLiteral("supplier_id")});
    const QList<QPair<QString, QString>> byParent{
        {QStringLiteral("purchase_order_lines"), QStringLiteral("order_id")},
        {QStringLiteral("delivery_lines"), QStringLiteral("delivery_id")},
        {QStringLiteral("supplier_payments"), QStringLiteral("invoice_id")},
        {QStringLiteral("supplier_return_lines"), QStringLiteral("return_id")}};
    for (const auto& [table, parent] : byParent)
        changes << Change::index(table + QStringLiteral("_by_") + parent.chopped(3), table, {parent});
    for (const QString& statement : BuyingTables::linkStatements())
        changes << Change::fill(statement);
    return changes;
}

// Version 7: tax categories and rates, each drug's category and each sale line's VAT, the input
// VAT of deliveries, and the fiscal queue.
QList<Change> vatAndFiscalReceipts()
{
    QList<Change> changes;
    for (const TableInfo* table : TaxSchema::tables())
        changes << Change::table(*table);
    changes << columnsAddedBy(7);
    changes << Change::index(QStringLiteral("tax_rates_by_category"), QStringLiteral("tax_rates"),
                             {QStringLiteral("category_id"), QStringLiteral("effective_from")});
    changes << Change::index(QStringLiteral("fiscal_documents_by_sale"), QStringLiteral("fiscal_documents"),
                             {QStringLiteral("sale_id")});
    changes << Change::index(QStringLiteral("fiscal_documents_by_status"), QStringLiteral("fiscal_documents"),
                             {QStringLiteral("status"), QStringLiteral("id")});
    return changes;
}

} // namespace

// To add a step: append it here with the next version, raise Schema::version to it, and give the
// migration test's table of files what the step must keep or fill (docs/ARCHITECTURE.md).
const Steps& steps()
{
    static const Steps all{
        {2,
         QStringLiteral("stock movements indexed by date; the upgrade history"),
         {Change::index(QString::fromLatin1(movementsByDate), QStringLiteral("stock_movements"),
                        {QStringLiteral("movement_date")}),
          Change::table(historyTable())}},
        {3,
         QStringLiteral("sales indexed by date, their items by sale"),
         {Change::index(QString::fromLatin1(salesByDate), QStringLiteral("sales"),
                        {QStringLiteral("sale_date")}),
          Change::index(QString::fromLatin1(itemsBySale), QStringLiteral("sale_items"),
                        {QStringLiteral("sale_id")})}},
        // A drug's base unit is the `unit` it already has: an old batch is one base level with its
        // quantity as it stands, and no pack above it.
        {4, QStringLiteral("pack sizes: up to three packs above each drug's base unit"), columnsAddedBy(4)},
        {5, QStringLiteral("suppliers, purchase orders, deliveries, supplier invoices and returns"),
         buyingChanges()},
        {SignInGuard::failuresTableSince,
         QStringLiteral("failed sign-ins counted per account"),
         {Change::table(SignInGuard::failuresTable())}},
        {7, QStringLiteral("VAT by item and fiscal receipts"), vatAndFiscalReceipts()},
        {8, QStringLiteral("patients, prescriptions, dispensing and the registers"),
         DispensingSchema::changes()},
    };
    return all;
}

Steps upTo(int version)
{
    Steps out;
    for (const Step& step : steps())
        if (step.version <= version)
            out << step;
    return out;
}

int versionAfter(const Steps& steps)
{
    return steps.isEmpty() ? 1 : steps.last().version;
}

QList<TableInfo> dataTables(int version)
{
    // The columns the later steps add arrive with their own step.
    QList<TableInfo> tables;
    for (const TableInfo* table : Schema::allTables())
        tables << table->atVersion(version);
    for (const Step& step : upTo(version))
        for (const Change& change : step.changes)
            if (change.madeTable() && change.madeTable()->name != historyTable().name)
                tables << change.madeTable()->atVersion(version);
    return tables;
}

QList<TableInfo> dataTablesOf(Connection& c)
{
    return dataTables(std::clamp(recordedVersion(c), 1, Schema::version));
}

bool holds(Connection& c, const TableInfo& table)
{
    return std::ranges::any_of(dataTablesOf(c),
                               [&](const TableInfo& held) { return held.name == table.name; });
}

QStringList fileStatements(int version)
{
    QStringList out = Schema::creationStatements();
    for (const Step& step : upTo(version))
        for (const Change& change : step.changes)
            if (change.makesSchemaObject())
                out << change.fileSql();
    return out;
}

namespace {

// How long a start waits for the write lock that another till or process holds while it upgrades
// the same database: a large file's upgrade takes seconds, a slow disk's longer.
constexpr int upgradeWaitMs = 120000;
const QString waitingStage =
    QStringLiteral("Waiting for another till or program to finish with the database");

void report(const Upgrade& upgrade, const QString& stage, qint64 done = 0, qint64 total = 0)
{
    if (upgrade.progress)
        upgrade.progress(stage, done, total);
}

int serverVersion(Connection& c)
{
    const QString prefix = QString::fromLatin1(Dialect::schemaCommentPrefix);
    const QString comment =
        c.scalar(QStringLiteral("SELECT obj_description(to_regclass('settings'), 'pg_class')")).toString();
    return comment.startsWith(prefix) ? comment.mid(prefix.size()).toInt() : 0;
}

// A verified copy of the database as it is now, beside the backups, before the first step changes it.
QString keepCopy(Connection& c, int version, const Upgrade& upgrade)
{
    QString folder = upgrade.copyFolder();
    if (folder.isEmpty() && c.isServer())
        return {}; // a till without a backup folder; the server's upgrade is one transaction all the same
    if (folder.isEmpty())
        folder = QFileInfo(c.filePath()).absolutePath();
    const QString target =
        QDir(folder).filePath(copyPrefix + QString::number(version) + QLatin1Char('_') +
                              Fmt::date(Clock::now(), Fmt::Pattern::FileDateTime) + QStringLiteral(".db"));
    const QString stage = QStringLiteral("Keeping a copy of the database before the upgrade");
    report(upgrade, stage);
    try {
        Ops::backupDatabase(c, target, [&](qint64 done, qint64 total) {
            if (done < total)
                report(upgrade, stage, done, total);
            else // the copy is proven before it takes its name
                report(upgrade, QStringLiteral("Checking the copy of the database"));
        });
    } catch (const DatabaseError& e) {
        throw DatabaseError(QStringLiteral("No copy of the database could be kept before the upgrade: ") +
                                e.text(),
                            e.sqliteCode());
    }
    return target;
}

// The steps past `version`, inside the caller's transaction.
void applySteps(Connection& c, int version, const Upgrade& upgrade)
{
    Steps due;
    for (const Step& step : upgrade.steps)
        if (step.version > version)
            due << step;
    for (qsizetype i = 0; i < due.size(); ++i) {
        const Step& step = due[i];
        report(upgrade, QStringLiteral("Upgrading the database: %1").arg(step.name), i, due.size());
        try {
            for (const Change& change : step.changes)
                c.execute(c.isServer() ? change.serverSql() : change.fileSql());
            c.execute(
                QStringLiteral("INSERT INTO schema_migrations (version, name, applied_at, "
                               "application_version) VALUES (?, ?, ?, ?)"),
                {step.version, step.name, toEpochSeconds(Clock::now()), QStringLiteral(QUORVEL_VERSION)});
        } catch (const DatabaseError& e) {
            throw DatabaseError(QStringLiteral("The step to version %1 (%2) failed: %3")
                                    .arg(step.version)
                                    .arg(step.name, e.text()),
                                e.sqliteCode());
        }
    }
    report(upgrade, QStringLiteral("Upgrading the database"), due.size(), due.size());
}

// Undoes what the upgrade began (cleanUp) and rethrows its failure, saying that the database is
// unchanged.
[[noreturn]] void abandon(Connection& c, int from, int to, const std::function<void()>& cleanUp)
{
    c.forgetChanges();
    try {
        cleanUp();
    } catch (const std::exception&) {
        // a lost server connection ends its transaction by itself
    }
    try {
        throw;
    } catch (const NewerSchema&) {
        throw;
    } catch (const DatabaseError& e) {
        if (from == 0)
            throw; // a new database: there was nothing to keep
        throw DatabaseError(QStringLiteral("The database could not be upgraded from version %1 to %2, and is "
                                           "unchanged: %3")
                                .arg(from)
                                .arg(to)
                                .arg(e.text()),
                            e.sqliteCode());
    }
}

void noteUpgrade(int from, int to, const QString& copy)
{
    if (from == 0)
        return; // a new database: nothing to tell
    QString line = QStringLiteral("Database upgraded from version %1 to %2").arg(from).arg(to);
    if (!copy.isEmpty())
        line += QStringLiteral("; as it was before: ") + copy;
    Console::line(line);
}

void prepareFile(Connection& c, const Upgrade& upgrade)
{
    sqlite3* db = c.handle();
    // Another process may hold the file while it upgrades it (a large file's index build takes the
    // exclusive lock): this start waits for it rather than give up after the usual moment.
    struct Waiting {
        sqlite3* db;
        ~Waiting() { sqlite3_busy_timeout(db, Connection::busyTimeoutMs); }
    } waiting{db};
    sqlite3_busy_timeout(db, upgradeWaitMs);
    const int target = versionAfter(upgrade.steps);
    int version = recordedVersion(c);
    if (version == target || !c.readOnlyReason().isEmpty())
        return; // read only: nothing can be made or upgraded, the file is used as it is
    if (version > target)
        throw NewerSchema();
    if (version < 0)
        throw DatabaseError(
            QStringLiteral("The file is not a Quorvel Pharmacy database (schema version %1)").arg(version));
    // The write lock first, then the version read again under it: a second process waits here while
    // the first upgrades, and then finds the work done.
    sqlite3_busy_timeout(db, 0);
    try {
        c.execute(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (const DatabaseError& e) {
        if ((e.sqliteCode() & 0xff) != SQLITE_BUSY)
            throw;
        report(upgrade, waitingStage);
        sqlite3_busy_timeout(db, upgradeWaitMs);
        c.execute(QStringLiteral("BEGIN IMMEDIATE"));
    }
    QString copy;
    try {
        version = recordedVersion(c);
        if (version > target)
            throw NewerSchema();
        if (version < target) {
            if (version == 0) {
                for (const QString& statement : Schema::creationStatements())
                    c.execute(statement);
            } else if (upgrade.copyFolder) {
                copy = keepCopy(c, version, upgrade);
            }
            applySteps(c, std::max(version, 1), upgrade);
            c.execute(QStringLiteral("PRAGMA user_version = %1").arg(target));
        }
        c.forgetChanges(); // the format is nobody's news
        c.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        abandon(c, version, target, [&c, db] {
            if (c.inTransaction())
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        });
    }
    if (version < target)
        noteUpgrade(version, target, copy);
}

void prepareServer(Connection& c, const Upgrade& upgrade)
{
    const int target = versionAfter(upgrade.steps);
    int version = serverVersion(c);
    if (version == target || !c.readOnlyReason().isEmpty())
        return;
    if (version > target)
        throw NewerSchema();
    // Several tills may start at once: one makes or upgrades the tables under the lock, the others
    // wait and then find them made. The lock is the session's, so that the copy kept before the
    // upgrade (a transaction of its own) is made under it too.
    const QVariantList key{serverLockKey};
    const QString lock = QStringLiteral("SELECT pg_advisory_lock(?, hashtext(current_schema()))");
    if (!c.scalar(QStringLiteral("SELECT pg_try_advisory_lock(?, hashtext(current_schema()))"), key)
             .toBool()) {
        report(upgrade, waitingStage);
        c.scalar(lock, key);
    }
    QString copy;
    try {
        version = serverVersion(c);
        if (version > target)
            throw NewerSchema();
        if (version < target) {
            if (version == 0) {
                if (c
                        .scalar(QStringLiteral(
                            "SELECT to_regclass('users') IS NOT NULL OR to_regclass('drugs') IS NOT NULL"))
                        .toBool())
                    throw DatabaseError(
                        QStringLiteral("The server's database already holds tables that "
                                       "Quorvel Pharmacy did not make: give it a database of its "
                                       "own"));
                c.execute(QStringLiteral("BEGIN"));
                for (const TableInfo* table : Schema::allTables())
                    c.execute(table->serverCreateStatement());
            } else {
                if (upgrade.copyFolder)
                    copy = keepCopy(c, version, upgrade);
                c.execute(QStringLiteral("BEGIN"));
            }
            applySteps(c, std::max(version, 1), upgrade);
            c.execute(QStringLiteral("COMMENT ON TABLE settings IS '%1%2'")
                          .arg(QString::fromLatin1(Dialect::schemaCommentPrefix))
                          .arg(target));
            c.forgetChanges(); // the format is nobody's news: nothing to announce
            c.execute(QStringLiteral("COMMIT"));
        }
    } catch (...) {
        abandon(c, version, target, [&c, &key] {
            if (c.inTransaction())
                c.execute(QStringLiteral("ROLLBACK"));
            c.scalar(QStringLiteral("SELECT pg_advisory_unlock(?, hashtext(current_schema()))"), key);
        });
    }
    c.scalar(QStringLiteral("SELECT pg_advisory_unlock(?, hashtext(current_schema()))"), key);
    if (version < target)
        noteUpgrade(version, target, copy);
}

} // namespace

int recordedVersion(Connection& c)
{
    if (c.isServer())
        return serverVersion(c);
    return int(c.scalar(QStringLiteral("PRAGMA user_version")).toLongLong());
}

bool hasIndex(Connection& c, const QString& name)
{
    if (c.isServer()) // in the connection's schema
        return c.scalar(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"), {name}).toBool();
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?"),
                    {name})
               .toLongLong() > 0;
}

void prepare(Connection& c, const Upgrade& upgrade)
{
    if (c.isServer())
        prepareServer(c, upgrade);
    else
        prepareFile(c, upgrade);
}

} // namespace Migrations
