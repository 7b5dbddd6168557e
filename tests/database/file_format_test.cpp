// The version-1 file format, pinned as a new file (or a new server schema) holds it: the eight
// tables with every column, type, default and constraint, in order, as the version-1 application
// makes them and, in a file of this version, ahead of what the later steps appended. Nothing here
// is derived from the code that makes the tables, so a change of that code that would change what a
// file holds fails here; only a migration step may change the format (and leaves these columns as
// they are).
#include "database/app_database.h"
#include "database/migrations.h"
#include "support/test_environment.h"

#include <QTest>

namespace {

// clang-format off
// type|name|table|sql of every object of the eight tables, in the order SQLite made them.
const QStringList fileObjects{
    R"~(table|users|users|CREATE TABLE "users" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "username" TEXT NOT NULL UNIQUE, "password" TEXT NOT NULL, "full_name" TEXT NOT NULL, "email" TEXT NOT NULL, "phone" TEXT NOT NULL, "role" TEXT NOT NULL, "is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1)), "created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "last_login" INTEGER NULL))~",
    R"~(index|sqlite_autoindex_users_1|users|NULL)~",
    R"~(table|drug_categories|drug_categories|CREATE TABLE "drug_categories" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL UNIQUE, "description" TEXT NULL, "created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))))~",
    R"~(index|sqlite_autoindex_drug_categories_1|drug_categories|NULL)~",
    R"~(table|drugs|drugs|CREATE TABLE "drugs" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "generic_name" TEXT NULL, "category_id" INTEGER NOT NULL REFERENCES drug_categories (id), "batch_number" TEXT NOT NULL, "buying_price" REAL NOT NULL, "selling_price" REAL NOT NULL, "quantity" INTEGER NOT NULL, "reorder_level" INTEGER NOT NULL DEFAULT 10, "expiry_date" INTEGER NOT NULL, "supplier" TEXT NOT NULL, "supplier_contact" TEXT NULL, "unit" TEXT NOT NULL DEFAULT 'piece', "barcode" TEXT NULL, "created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "updated_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))))~",
    R"~(table|sales|sales|CREATE TABLE "sales" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "receipt_number" TEXT NOT NULL UNIQUE, "total_amount" REAL NOT NULL, "discount" REAL NOT NULL DEFAULT 0.0, "final_amount" REAL NOT NULL, "payment_method" TEXT NOT NULL, "customer_name" TEXT NULL, "customer_phone" TEXT NULL, "cashier_id" INTEGER NOT NULL REFERENCES users (id), "sale_date" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "is_cancelled" INTEGER NOT NULL DEFAULT 0 CHECK ("is_cancelled" IN (0, 1))))~",
    R"~(index|sqlite_autoindex_sales_1|sales|NULL)~",
    R"~(table|sale_items|sale_items|CREATE TABLE "sale_items" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "sale_id" INTEGER NOT NULL REFERENCES sales (id), "drug_id" INTEGER NOT NULL REFERENCES drugs (id), "drug_name" TEXT NOT NULL, "batch_number" TEXT NOT NULL, "quantity" INTEGER NOT NULL, "unit_price" REAL NOT NULL, "total_price" REAL NOT NULL, "created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))))~",
    R"~(table|stock_movements|stock_movements|CREATE TABLE "stock_movements" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "drug_id" INTEGER NOT NULL REFERENCES drugs (id), "movement_type" TEXT NOT NULL, "quantity" INTEGER NOT NULL, "previous_stock" INTEGER NOT NULL, "new_stock" INTEGER NOT NULL, "reason" TEXT NULL, "user_id" INTEGER NOT NULL REFERENCES users (id), "movement_date" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))))~",
    R"~(table|activity_logs|activity_logs|CREATE TABLE "activity_logs" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "user_id" INTEGER NOT NULL REFERENCES users (id), "action" TEXT NOT NULL, "module" TEXT NOT NULL, "details" TEXT NULL, "ip_address" TEXT NULL, "timestamp" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))))~",
    R"~(table|settings|settings|CREATE TABLE "settings" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "key" TEXT NOT NULL UNIQUE, "value" TEXT NOT NULL, "type" TEXT NOT NULL, "updated_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))))~",
    R"~(index|sqlite_autoindex_settings_1|settings|NULL)~",
};

// table column|type|notnull|default|pk, as PRAGMA table_info reports them.
const QStringList fileColumns{
    R"~(users id|INTEGER|1|NULL|1)~",
    R"~(users username|TEXT|1|NULL|0)~",
    R"~(users password|TEXT|1|NULL|0)~",
    R"~(users full_name|TEXT|1|NULL|0)~",
    R"~(users email|TEXT|1|NULL|0)~",
    R"~(users phone|TEXT|1|NULL|0)~",
    R"~(users role|TEXT|1|NULL|0)~",
    R"~(users is_active|INTEGER|1|1|0)~",
    R"~(users created_at|INTEGER|1|CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)|0)~",
    R"~(users last_login|INTEGER|0|NULL|0)~",
    R"~(drug_categories id|INTEGER|1|NULL|1)~",
    R"~(drug_categories name|TEXT|1|NULL|0)~",
    R"~(drug_categories description|TEXT|0|NULL|0)~",
    R"~(drug_categories created_at|INTEGER|1|CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)|0)~",
    R"~(drugs id|INTEGER|1|NULL|1)~",
    R"~(drugs name|TEXT|1|NULL|0)~",
    R"~(drugs generic_name|TEXT|0|NULL|0)~",
    R"~(drugs category_id|INTEGER|1|NULL|0)~",
    R"~(drugs batch_number|TEXT|1|NULL|0)~",
    R"~(drugs buying_price|REAL|1|NULL|0)~",
    R"~(drugs selling_price|REAL|1|NULL|0)~",
    R"~(drugs quantity|INTEGER|1|NULL|0)~",
    R"~(drugs reorder_level|INTEGER|1|10|0)~",
    R"~(drugs expiry_date|INTEGER|1|NULL|0)~",
    R"~(drugs supplier|TEXT|1|NULL|0)~",
    R"~(drugs supplier_contact|TEXT|0|NULL|0)~",
    R"~(drugs unit|TEXT|1|'piece'|0)~",
    R"~(drugs barcode|TEXT|0|NULL|0)~",
    R"~(drugs created_at|INTEGER|1|CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)|0)~",
    R"~(drugs updated_at|INTEGER|1|CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)|0)~",
    R"~(sales id|INTEGER|1|NULL|1)~",
    R"~(sales receipt_number|TEXT|1|NULL|0)~",
    R"~(sales total_amount|REAL|1|NULL|0)~",
    R"~(sales discount|REAL|1|0.0|0)~",
    R"~(sales final_amount|REAL|1|NULL|0)~",
    R"~(sales payment_method|TEXT|1|NULL|0)~",
    R"~(sales customer_name|TEXT|0|NULL|0)~",
    R"~(sales customer_phone|TEXT|0|NULL|0)~",
    R"~(sales cashier_id|INTEGER|1|NULL|0)~",
    R"~(sales sale_date|INTEGER|1|CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)|0)~",
    R"~(sales is_cancelled|INTEGER|1|0|0)~",
    R"~(sale_items id|INTEGER|1|NULL|1)~",
    R"~(sale_items sale_id|INTEGER|1|NULL|0)~",
    R"~(sale_items drug_id|INTEGER|1|NULL|0)~",
    R"~(sale_items drug_name|TEXT|1|NULL|0)~",
    R"~(sale_items batch_number|TEXT|1|NULL|0)~",
    R"~(sale_items quantity|INTEGER|1|NULL|0)~",
    R"~(sale_items unit_price|REAL|1|NULL|0)~",
    R"~(sale_items total_price|REAL|1|NULL|0)~",
    R"~(sale_items created_at|INTEGER|1|CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)|0)~",
    R"~(stock_movements id|INTEGER|1|NULL|1)~",
    R"~(stock_movements drug_id|INTEGER|1|NULL|0)~",
    R"~(stock_movements movement_type|TEXT|1|NULL|0)~",
    R"~(stock_movements quantity|INTEGER|1|NULL|0)~",
    R"~(stock_movements previous_stock|INTEGER|1|NULL|0)~",
    R"~(stock_movements new_stock|INTEGER|1|NULL|0)~",
    R"~(stock_movements reason|TEXT|0|NULL|0)~",
    R"~(stock_movements user_id|INTEGER|1|NULL|0)~",
    R"~(stock_movements movement_date|INTEGER|1|CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)|0)~",
    R"~(activity_logs id|INTEGER|1|NULL|1)~",
    R"~(activity_logs user_id|INTEGER|1|NULL|0)~",
    R"~(activity_logs action|TEXT|1|NULL|0)~",
    R"~(activity_logs module|TEXT|1|NULL|0)~",
    R"~(activity_logs details|TEXT|0|NULL|0)~",
    R"~(activity_logs ip_address|TEXT|0|NULL|0)~",
    R"~(activity_logs timestamp|INTEGER|1|CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)|0)~",
    R"~(settings id|INTEGER|1|NULL|1)~",
    R"~(settings key|TEXT|1|NULL|0)~",
    R"~(settings value|TEXT|1|NULL|0)~",
    R"~(settings type|TEXT|1|NULL|0)~",
    R"~(settings updated_at|INTEGER|1|CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)|0)~",
};

// table|column|type|nullable|default|identity|generation, as information_schema reports them.
const QStringList serverColumns{
    R"~(activity_logs|id|bigint|NO|NULL|YES|BY DEFAULT)~",
    R"~(activity_logs|user_id|bigint|NO|NULL|NO|NULL)~",
    R"~(activity_logs|action|text|NO|NULL|NO|NULL)~",
    R"~(activity_logs|module|text|NO|NULL|NO|NULL)~",
    R"~(activity_logs|details|text|YES|NULL|NO|NULL)~",
    R"~(activity_logs|ip_address|text|YES|NULL|NO|NULL)~",
    R"~(activity_logs|timestamp|bigint|NO|(floor(EXTRACT(epoch FROM CURRENT_TIMESTAMP)))::bigint|NO|NULL)~",
    R"~(drug_categories|id|bigint|NO|NULL|YES|BY DEFAULT)~",
    R"~(drug_categories|name|text|NO|NULL|NO|NULL)~",
    R"~(drug_categories|description|text|YES|NULL|NO|NULL)~",
    R"~(drug_categories|created_at|bigint|NO|(floor(EXTRACT(epoch FROM CURRENT_TIMESTAMP)))::bigint|NO|NULL)~",
    R"~(drugs|id|bigint|NO|NULL|YES|BY DEFAULT)~",
    R"~(drugs|name|text|NO|NULL|NO|NULL)~",
    R"~(drugs|generic_name|text|YES|NULL|NO|NULL)~",
    R"~(drugs|category_id|bigint|NO|NULL|NO|NULL)~",
    R"~(drugs|batch_number|text|NO|NULL|NO|NULL)~",
    R"~(drugs|buying_price|double precision|NO|NULL|NO|NULL)~",
    R"~(drugs|selling_price|double precision|NO|NULL|NO|NULL)~",
    R"~(drugs|quantity|bigint|NO|NULL|NO|NULL)~",
    R"~(drugs|reorder_level|bigint|NO|10|NO|NULL)~",
    R"~(drugs|expiry_date|bigint|NO|NULL|NO|NULL)~",
    R"~(drugs|supplier|text|NO|NULL|NO|NULL)~",
    R"~(drugs|supplier_contact|text|YES|NULL|NO|NULL)~",
    R"~(drugs|unit|text|NO|'piece'::text|NO|NULL)~",
    R"~(drugs|barcode|text|YES|NULL|NO|NULL)~",
    R"~(drugs|created_at|bigint|NO|(floor(EXTRACT(epoch FROM CURRENT_TIMESTAMP)))::bigint|NO|NULL)~",
    R"~(drugs|updated_at|bigint|NO|(floor(EXTRACT(epoch FROM CURRENT_TIMESTAMP)))::bigint|NO|NULL)~",
    R"~(sale_items|id|bigint|NO|NULL|YES|BY DEFAULT)~",
    R"~(sale_items|sale_id|bigint|NO|NULL|NO|NULL)~",
    R"~(sale_items|drug_id|bigint|NO|NULL|NO|NULL)~",
    R"~(sale_items|drug_name|text|NO|NULL|NO|NULL)~",
    R"~(sale_items|batch_number|text|NO|NULL|NO|NULL)~",
    R"~(sale_items|quantity|bigint|NO|NULL|NO|NULL)~",
    R"~(sale_items|unit_price|double precision|NO|NULL|NO|NULL)~",
    R"~(sale_items|total_price|double precision|NO|NULL|NO|NULL)~",
    R"~(sale_items|created_at|bigint|NO|(floor(EXTRACT(epoch FROM CURRENT_TIMESTAMP)))::bigint|NO|NULL)~",
    R"~(sales|id|bigint|NO|NULL|YES|BY DEFAULT)~",
    R"~(sales|receipt_number|text|NO|NULL|NO|NULL)~",
    R"~(sales|total_amount|double precision|NO|NULL|NO|NULL)~",
    R"~(sales|discount|double precision|NO|0.0|NO|NULL)~",
    R"~(sales|final_amount|double precision|NO|NULL|NO|NULL)~",
    R"~(sales|payment_method|text|NO|NULL|NO|NULL)~",
    R"~(sales|customer_name|text|YES|NULL|NO|NULL)~",
    R"~(sales|customer_phone|text|YES|NULL|NO|NULL)~",
    R"~(sales|cashier_id|bigint|NO|NULL|NO|NULL)~",
    R"~(sales|sale_date|bigint|NO|(floor(EXTRACT(epoch FROM CURRENT_TIMESTAMP)))::bigint|NO|NULL)~",
    R"~(sales|is_cancelled|bigint|NO|0|NO|NULL)~",
    R"~(settings|id|bigint|NO|NULL|YES|BY DEFAULT)~",
    R"~(settings|key|text|NO|NULL|NO|NULL)~",
    R"~(settings|value|text|NO|NULL|NO|NULL)~",
    R"~(settings|type|text|NO|NULL|NO|NULL)~",
    R"~(settings|updated_at|bigint|NO|(floor(EXTRACT(epoch FROM CURRENT_TIMESTAMP)))::bigint|NO|NULL)~",
    R"~(stock_movements|id|bigint|NO|NULL|YES|BY DEFAULT)~",
    R"~(stock_movements|drug_id|bigint|NO|NULL|NO|NULL)~",
    R"~(stock_movements|movement_type|text|NO|NULL|NO|NULL)~",
    R"~(stock_movements|quantity|bigint|NO|NULL|NO|NULL)~",
    R"~(stock_movements|previous_stock|bigint|NO|NULL|NO|NULL)~",
    R"~(stock_movements|new_stock|bigint|NO|NULL|NO|NULL)~",
    R"~(stock_movements|reason|text|YES|NULL|NO|NULL)~",
    R"~(stock_movements|user_id|bigint|NO|NULL|NO|NULL)~",
    R"~(stock_movements|movement_date|bigint|NO|(floor(EXTRACT(epoch FROM CURRENT_TIMESTAMP)))::bigint|NO|NULL)~",
    R"~(users|id|bigint|NO|NULL|YES|BY DEFAULT)~",
    R"~(users|username|text|NO|NULL|NO|NULL)~",
    R"~(users|password|text|NO|NULL|NO|NULL)~",
    R"~(users|full_name|text|NO|NULL|NO|NULL)~",
    R"~(users|email|text|NO|NULL|NO|NULL)~",
    R"~(users|phone|text|NO|NULL|NO|NULL)~",
    R"~(users|role|text|NO|NULL|NO|NULL)~",
    R"~(users|is_active|bigint|NO|1|NO|NULL)~",
    R"~(users|created_at|bigint|NO|(floor(EXTRACT(epoch FROM CURRENT_TIMESTAMP)))::bigint|NO|NULL)~",
    R"~(users|last_login|bigint|YES|NULL|NO|NULL)~",
};

// table|kind|definition of every constraint beyond NOT NULL.
const QStringList serverConstraints{
    R"~(activity_logs|p|PRIMARY KEY (id))~",
    R"~(drug_categories|p|PRIMARY KEY (id))~",
    R"~(drug_categories|u|UNIQUE (name))~",
    R"~(drugs|p|PRIMARY KEY (id))~",
    R"~(sale_items|p|PRIMARY KEY (id))~",
    R"~(sales|c|CHECK ((is_cancelled = ANY (ARRAY[(0)::bigint, (1)::bigint]))))~",
    R"~(sales|p|PRIMARY KEY (id))~",
    R"~(sales|u|UNIQUE (receipt_number))~",
    R"~(settings|p|PRIMARY KEY (id))~",
    R"~(settings|u|UNIQUE (key))~",
    R"~(stock_movements|p|PRIMARY KEY (id))~",
    R"~(users|c|CHECK ((is_active = ANY (ARRAY[(0)::bigint, (1)::bigint]))))~",
    R"~(users|p|PRIMARY KEY (id))~",
    R"~(users|u|UNIQUE (username))~",
};
// clang-format on

const QStringList versionOneTables{"users",      "drug_categories", "drugs",         "sales",
                                   "sale_items", "stock_movements", "activity_logs", "settings"};

// Runs a query on the database's worker, waits for it and returns the first column of every row as
// text, in the order the query gives. Each query used here therefore joins all it wants to compare
// into one column. A NULL would arrive as an empty string, and joining with || turns the whole
// line into NULL if one part is, which is why the queries replace NULL by the word itself.
QStringList texts(AppDatabase& db, const QString& sql, const QVariantList& args = {})
{
    // The statement and its values are copied into the lambda, because it runs on another thread.
    // The list is built there and handed back as the result, so the two threads share nothing
    // while the query runs.
    return TestEnvironment::wait(db.run([sql, args](Connection& c) {
        QStringList out;
        c.forEachRow(sql, args, nullptr, [&](const Row& r) { out << r.value(0).toString(); });
        return out;
    }));
}

// The environment's database as the version-1 application makes it (no step after version 1).
std::unique_ptr<AppDatabase> versionOne(TestEnvironment& env)
{
    // Stopping after step 1 leaves the tables as that step makes them. The ordinary database of an
    // environment runs the later steps too and could not show the original CREATE TABLE text.
    Migrations::Upgrade upgrade{Migrations::upTo(1)};
    // Only one branch is evaluated, so moving the upgrade in both is fine. The directory is copied
    // into the lambda, which then does not depend on the environment. The caller owns the returned
    // database; the tests keep it in an inner scope and never ask the same environment for its own
    // database, so the two are not open on one file or schema together.
    return std::make_unique<AppDatabase>(
        env.onServer()
            ? AppDatabase::openServer(env.serverUrl(), std::move(upgrade))
            : AppDatabase::openConnection([dir = env.documentsDir()] { return dir; }, std::move(upgrade)));
}

// The rows (each starting with its table's name up to `separator`) of the columns that each table
// had in version 1: its first ones. A later version only appends columns after them.
QStringList firstColumnsOf(const QStringList& rows, const QStringList& pinned, QChar separator)
{
    // Counts how many columns each table had, from the pinned list itself, so no number has to be
    // kept up to date by hand. For users this gives 10, from id to last_login.
    QHash<QString, int> had;
    for (const QString& row : pinned)
        ++had[row.section(separator, 0, 0)];
    // Counts the rows already met per table, so the rows of different tables need not stand
    // together. Within one table, though, they must come in column order, since only their
    // position decides.
    QHash<QString, int> seen;
    QStringList out;
    for (const QString& row : rows) {
        const QString table = row.section(separator, 0, 0);
        // The old count is compared before it goes up: with 10 pinned columns the rows numbered 0
        // to 9 are kept and an eleventh, number 10, is dropped. A table that is not pinned counts
        // as 0 and loses all its rows.
        if (seen[table]++ < had.value(table))
            out << row;
    }
    // The result equals the pinned list only if the old columns still come first and unchanged. A
    // column put in between would take one of the 10 places and push last_login out, and a removed
    // or reordered one would show as well.
    return out;
}

const QString fileColumnsSql =
    QStringLiteral("SELECT ? || ' ' || name || '|' || type || '|' || \"notnull\" || '|' || "
                   "IFNULL(dflt_value, 'NULL') || '|' || pk FROM pragma_table_info(?)");

// Asks table by table in the order of versionOneTables, which is also the order of the pinned
// list. The two orders have to be changed together, as the lists are compared position by
// position.
QStringList fileColumnsOf(AppDatabase& db)
{
    QStringList columns;
    for (const QString& table : versionOneTables)
        columns << texts(db, fileColumnsSql, {table, table});
    return columns;
}

// One query covers all eight tables, so it needs one placeholder per name and sorts by table name,
// then by column position. The pinned server list is alphabetical for that reason, unlike the
// file's list, which follows the order of creation. Only the current schema is read, so tables of
// the same name elsewhere on the server do not mix in. The identity generation is NULL for every
// column that is not an identity.
const QString serverColumnsSql = QStringLiteral(
    "SELECT table_name || '|' || column_name || '|' || data_type || '|' || is_nullable || '|' || "
    "COALESCE(column_default, 'NULL') || '|' || is_identity || '|' || COALESCE(identity_generation, "
    "'NULL') FROM information_schema.columns WHERE table_schema = current_schema() AND table_name IN "
    "(?, ?, ?, ?, ?, ?, ?, ?) ORDER BY table_name, ordinal_position");

} // namespace

// Compares what the database itself reports about its tables with the lists pinned above, once for
// a file and once for a server schema. Each test looks at two databases: one stopped at version 1,
// which must match exactly, and a fresh one with all steps applied, which must still begin with
// the same columns. Which of the two tests runs depends on where the environment keeps its data;
// the other is skipped.
class FileFormatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Reads the schema from sqlite_master in order of rowid, which is the order of creation.
    // Unique columns bring an automatic index without SQL text, hence the word NULL in those
    // lines. An integer primary key needs no such index, so there are 8 tables and 4 indexes, 12
    // lines in all. The table SQLite adds for AUTOINCREMENT is left out, as its name is not among
    // the eight.
    void newFileHoldsTheVersionOneTables()
    {
        TestEnvironment env;
        if (env.onServer())
            QSKIP("the file's format; the server run checks the file's");
        {
            // The scope closes the version-1 database before the fresh environment is made. In the
            // query, arg() fills in %1 only: the percent sign of the LIKE pattern is not followed
            // by a digit and stays.
            auto db = versionOne(env);
            // Objects a later version adds (its own tables and indexes) are not the version-1 tables'.
            const QStringList objects = texts(
                *db,
                QStringLiteral("SELECT type || '|' || name || '|' || tbl_name || '|' || IFNULL(sql, 'NULL') "
                               "FROM sqlite_master WHERE tbl_name IN (%1) AND (type = 'table' OR name LIKE "
                               "'sqlite_autoindex%') ORDER BY rowid")
                    .arg(QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?")),
                {versionOneTables.begin(), versionOneTables.end()});
            // SQLite keeps the text of a CREATE TABLE statement, so this comparison is strict:
            // different spacing or quoting inside the brackets fails it, even where the columns
            // would be the same.
            QCOMPARE(objects, fileObjects);
            // Checks how SQLite understood that text, column by column. It also ties the column
            // list to the version-1 tables before the list serves as the measure for a fresh file.
            QCOMPARE(fileColumnsOf(*db), fileColumns);
        }
        // A new file of this version: the same columns first, anything later after them.
        TestEnvironment fresh;
        // Only the columns are compared here, not the stored SQL text, because adding a column to
        // a table changes its text in sqlite_master. The separator is a blank, since each line
        // starts with "users id"; cutting at the bar would take every column for a table of its
        // own.
        QCOMPARE(firstColumnsOf(fileColumnsOf(fresh.db()), fileColumns, QLatin1Char(' ')), fileColumns);
    }

    // The server keeps no CREATE TABLE text to compare, so the format is pinned through the
    // catalogues instead: the columns from information_schema and the constraints from
    // pg_constraint.
    void newServerSchemaHoldsTheVersionOneTables()
    {
        TestEnvironment env;
        if (!env.onServer())
            QSKIP("the server's format; the file run checks the file's");
        // Bound to all the queries of this test, one value for each of their eight placeholders.
        const QVariantList names{versionOneTables.begin(), versionOneTables.end()};
        // The kind is p for a primary key, u for unique and c for a check; a foreign key would
        // appear as f, and since the pinned list has none, adding one to these tables fails the
        // test. Casting the table's oid to regclass and then to text gives its plain name as long
        // as its schema is on the search path, which is what the name list is matched against. The
        // lines are sorted as finished text.
        const QString constraints =
            QStringLiteral("SELECT conrelid::regclass::text || '|' || contype::text || '|' || "
                           "pg_get_constraintdef(oid) FROM "
                           "pg_constraint WHERE connamespace = current_schema()::regnamespace AND "
                           "conrelid::regclass::text IN "
                           "(?, ?, ?, ?, ?, ?, ?, ?) ORDER BY 1");
        {
            auto db = versionOne(env);
            // No filter is applied at version 1: a surplus column is an error here just like a
            // missing one.
            QCOMPARE(texts(*db, serverColumnsSql, names), serverColumns);
            QCOMPARE(texts(*db, constraints, names), serverConstraints);
        }
        TestEnvironment fresh;
        // The table name ends at the first bar in these lines, so the bar is the separator, where
        // the file's lines need a blank.
        QCOMPARE(firstColumnsOf(texts(fresh.db(), serverColumnsSql, names), serverColumns, QLatin1Char('|')),
                 serverColumns);
        // Compared whole, without cutting off later additions: a newer version may append columns
        // to these tables, but no further constraint on them.
        QCOMPARE(texts(fresh.db(), constraints, names), serverConstraints);
    }
};

// Provides a QCoreApplication without a graphical interface, so the tests also run where there is
// no display.
QTEST_GUILESS_MAIN(FileFormatTest)
#include "file_format_test.moc"
