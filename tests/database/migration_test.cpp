// Databases of an earlier version brought up to date as they open, on the file and (in the suite's
// server run) on a server: every row and every report figure kept, the same schema as a new
// database, the copy kept before the upgrade restorable; a step that fails leaves the database as
// it was; a later release's database is never written.
#include "data_generator.h"
#include "database/app_database.h"
#include "database/data_transfer.h"
#include "database/dialect.h"
#include "database/migrations.h"
#include "database/operations_cash_up.h"
#include "database/operations_reports.h"
#include "database/operations_sales.h"
#include "database/pack_levels.h"
#include "database/stock_queries.h"
#include "services/auth_service.h"
#include "services/backup_service.h"
#include "services/demo_data.h"
#include "services/startup.h"
#include "support/server_schema.h"
#include "support/test_environment.h"
#include "util/clock.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// The moment every fixture is made and read at: its "today".
const QDateTime now(QDate(2026, 12, 15), QTime(20, 0));

// The environment's database (its file, or its server schema) through a connection of its own that
// prepares it with these steps, keeping its copy where the application keeps it.
std::unique_ptr<AppDatabase> openWith(TestEnvironment& env, Migrations::Steps steps)
{
    Migrations::Upgrade upgrade{std::move(steps)};
    upgrade.copyFolder = [&env] { return BackupService::standardBackupFolder(env.context().folders()); };
    return std::make_unique<AppDatabase>(
        env.onServer()
            ? AppDatabase::openServer(env.serverUrl(), std::move(upgrade))
            : AppDatabase::openConnection([dir = env.documentsDir()] { return dir; }, std::move(upgrade)));
}

// ... that brings it to `version` and no further: the application as it was at that version.
std::unique_ptr<AppDatabase> openAt(TestEnvironment& env, int version)
{
    return openWith(env, Migrations::upTo(version));
}

QString textOf(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.metaType().id() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

// Every row of the eight tables, value by value in their version-1 columns, and the last id each
// table gave.
QStringList rowsOf(Connection& c)
{
    QStringList out;
    for (const TableInfo& versionOne : Migrations::dataTables(1)) {
        const TableInfo* table = &versionOne;
        out << QStringLiteral("%1 last id %2").arg(table->name).arg(Transfer::lastIdUsed(c, *table));
        // The columns of version 1: those the steps add are compared through the schema.
        QStringList names;
        for (const QString& name : table->columnNames())
            names << QLatin1Char('"') + name + QLatin1Char('"');
        c.forEachRow(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY id").arg(names.join(", "), table->name),
                     {}, nullptr, [&](const Row& row) {
                         QStringList values{table->name};
                         for (int k = 0; k < names.size(); ++k)
                             values << textOf(row.value(k));
                         out << values.join(QLatin1Char('|'));
                     });
    }
    return out;
}

QStringList rowsOf(AppDatabase& db)
{
    return TestEnvironment::wait(db.run([](Connection& c) { return rowsOf(c); }));
}

// The rows of a file, read as it is (a read-only connection upgrades nothing).
QStringList rowsOfFile(AppDatabase& db, const QString& path)
{
    return TestEnvironment::wait(db.run([path](Connection&) {
        Connection file([path] { return path; });
        file.setReadOnly(QStringLiteral("read by the test"));
        return rowsOf(file);
    }));
}

// Every figure the reports, the dashboard and the cash-up show for the fixtures' ten years and for
// their last month.
struct Figures {
    SalesSummary sales, lastMonthSales;
    ProfitBase profit, lastMonthProfit;
    QList<BestSeller> bestSellers;
    StockOverview stock;
    DashboardSales dashboard;
    DashboardCounts counts;
    QList<ActivityRow> activity;
    MovementsReport movements, lastMonthMovements;
    CashUp cashUp;

    bool operator==(const Figures&) const = default;
};

// `cold`: as read on a database just opened, before the period index has checked its rows (which a
// read in a transaction leaves to the background).
Figures figuresOf(AppDatabase& db, bool cold = false)
{
    return TestEnvironment::wait(db.run([cold](Connection& c) {
        if (cold) {
            c.periods().reset();
            c.execute("BEGIN");
        }
        const QDateTime start(QDate(2016, 1, 1), QTime(0, 0));
        const QDateTime monthStart(QDate(2026, 11, 15), QTime(0, 0));
        Figures f;
        f.sales = Ops::salesSummary(c, start, now, 50);
        f.lastMonthSales = Ops::salesSummary(c, monthStart, now, 50);
        f.profit = Ops::profitBase(c, start, now);
        f.lastMonthProfit = Ops::profitBase(c, monthStart, now);
        f.bestSellers = Ops::bestSellers(c, start, now);
        f.stock = Ops::stockOverview(c, now);
        for (Drug& drug : f.stock.criticalItems)
            drug.supplierId.reset(); // filled by version 4, not a figure of version 1
        f.dashboard = Ops::dashboardSales(c, now);
        f.counts = Ops::dashboardCounts(c, now.addDays(30));
        f.activity = Ops::recentActivity(c, 200);
        f.movements = Ops::movementsReport(c, start, now, {}, 50);
        f.lastMonthMovements = Ops::movementsReport(c, monthStart, now, {}, 50);
        f.cashUp = Ops::cashUp(c, now.date(), std::nullopt);
        if (cold)
            c.execute("ROLLBACK");
        return f;
    }));
}

// The schema as the database describes it, without the name of a server's schema.
QStringList schemaOf(AppDatabase& db)
{
    return TestEnvironment::wait(db.run([](Connection& c) {
        QStringList out;
        const QString sql =
            c.isServer()
                ? QStringLiteral(
                      "SELECT table_name || ' ' || column_name || ' ' || data_type || ' ' || is_nullable || "
                      "' ' || COALESCE(column_default, '') || ' ' || is_identity FROM "
                      "information_schema.columns WHERE table_schema = current_schema() UNION ALL "
                      "SELECT indexname || ' ' || replace(indexdef, current_schema() || '.', '') FROM "
                      "pg_indexes WHERE schemaname = current_schema() UNION ALL SELECT "
                      "conname || ' ' || pg_get_constraintdef(oid) FROM pg_constraint WHERE connamespace = "
                      "current_schema()::regnamespace ORDER BY 1")
                : QStringLiteral("SELECT type || ' ' || name || ' ' || tbl_name || ' ' || COALESCE(sql, '') "
                                 "FROM sqlite_master ORDER BY name");
        c.forEachRow(sql, {}, nullptr, [&](const Row& row) { out << row.value(0).toString(); });
        return out;
    }));
}

QStringList copiesBeforeUpgrade(TestEnvironment& env)
{
    const QDir folder(QDir(env.downloadsDir()).filePath(BackupService::backupFolderName()));
    QStringList out;
    for (const QString& name : folder.entryList({Migrations::copyPrefix + "*.db"}, QDir::Files))
        out << folder.filePath(name);
    return out;
}

void sellTwice(AppDatabase& db)
{
    TestEnvironment::wait(db.run([](Connection& c) {
        c.execute(
            "INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
            "expiry_date, supplier) VALUES ('Amoxil', 1, 'A1', 100, 250, 40, 1900000000, 'Acme'), "
            "('Panadol', 2, 'P1', 50, 120, 8, 1800000000, 'Acme')");
    }));
    for (int i = 0; i < 2; ++i) {
        SaleDraft draft;
        draft.sale = SalesCompanion{.receiptNumber = QStringLiteral("RCP-M-%1").arg(i),
                                    .totalAmount = 370.0,
                                    .finalAmount = 370.0,
                                    .paymentMethod = QStringLiteral("Cash"),
                                    .cashierId = 2,
                                    .saleDate = now.addDays(-i)};
        draft.items = {{.drugId = 1,
                        .drugName = "Amoxil",
                        .batchNumber = "A1",
                        .quantity = 1,
                        .unitPrice = 250,
                        .totalPrice = 250},
                       {.drugId = 2,
                        .drugName = "Panadol",
                        .batchNumber = "P1",
                        .quantity = 1,
                        .unitPrice = 120,
                        .totalPrice = 120}};
        TestEnvironment::wait(recordSale(db, draft));
    }
}

// A file of the version-1 application's own making, put where the environment's database is: on a
// server as version 1's --migrate-to put it there.
void placeFile(TestEnvironment& env, AppDatabase& versionOne, const QString& file)
{
    if (!env.onServer()) {
        QVERIFY(QDir().mkpath(env.documentsDir()));
        QVERIFY(QFile::rename(file, env.databaseFile()));
        return;
    }
    TestEnvironment::wait(versionOne.run([file](Connection& server) {
        Connection source([file] { return file; }, {Migrations::upTo(1)});
        server.execute("BEGIN");
        Transfer::copyRows(source, server);
        Transfer::keepIdsPast(server, source);
        server.execute("COMMIT");
        Transfer::analyse(server);
    }));
}

// The environment's database at version 1, made by the version-1 application as `kind` says.
void makeVersionOne(TestEnvironment& env, const QString& kind)
{
    auto versionOne = openAt(env, 1);
    AppDatabase& db = *versionOne;
    if (kind == "decade") {
        GeneratorOptions options;
        options.outputPath = env.root() + "/decade.db";
        options.size = DataSetSize::decade();
        options.today = now.date();
        options.schemaVersion = 1;
        generateDataSet(options, {});
        placeFile(env, db, options.outputPath);
        return;
    }
    if (kind == "demo") {
        // This release's demo pharmacy (its operations write the later versions' columns too),
        // held to the tables and columns of version 1.
        TestEnvironment scratch(TestEnvironment::Backing::File);
        seedDatabase(scratch.db(), TestEnvironment::initialPasswords());
        Demo::fill(scratch.db());
        const QString file = TestEnvironment::wait(scratch.db().databasePath());
        TestEnvironment::wait(db.run([file](Connection& target) {
            Connection source([file] { return file; });
            source.setReadOnly(QStringLiteral("copied by the test"));
            target.execute("BEGIN");
            Transfer::copyRows(source, target);
            Transfer::keepIdsPast(target, source);
            target.execute("COMMIT");
        }));
        return;
    }
    seedDatabase(db, TestEnvironment::initialPasswords());
    if (kind == "restored") {
        BackupService backups(db, env.context().folders());
        sellTwice(db);
        const QString backup = TestEnvironment::wait(backups.createBackup());
        TestEnvironment::wait(db.run([](Connection& c) { c.execute("UPDATE drugs SET quantity = 0"); }));
        TestEnvironment::wait(backups.restoreBackup(backup));
    } else if (kind == "counters past the last row") {
        sellTwice(db);
        TestEnvironment::wait(db.run([](Connection& c) {
            c.execute("DELETE FROM sale_items WHERE sale_id = (SELECT MAX(id) FROM sales)");
            c.execute("DELETE FROM sales WHERE id = (SELECT MAX(id) FROM sales)");
            c.execute("DELETE FROM drugs WHERE id = (SELECT MAX(id) FROM drugs)");
            c.execute("DELETE FROM users WHERE id = (SELECT MAX(id) FROM users)");
        }));
    }
}

// A step after this release's of every kind a step may hold; `failing` ends it with a statement
// that fails once the others (and, on the file, a write of most pages with a cache too small to
// keep them: the writes reach the file before the failure) are done.
Migrations::Step laterStep(bool failing)
{
    using Migrations::Change;
    using RecordFields::column;
    const TableInfo notes{"notes",
                          {column<qint64>("id", 0, {.name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT"}),
                           column<std::optional<QString>>("text", {}, {.name = "text"})}};
    Migrations::Step step{
        Schema::version + 1,
        QStringLiteral("notes, and a colour for every drug"),
        {Change::table(notes),
         Change::column("drugs", column<QString>("colour", QStringLiteral("white"),
                                                 {.name = "colour", .byDefault = ColumnDefault::Initial})),
         Change::index("drugs_by_colour", "drugs", {"colour"}),
         Change::fill("UPDATE drugs SET colour = 'red' WHERE quantity = 0")}};
    if (failing) {
        if (!ServerSchema::wanted())
            step.changes << Change::fill("PRAGMA cache_size = 1");
        step.changes << Change::fill("UPDATE stock_movements SET reason = COALESCE(reason, '') || ' '")
                     << Change::fill("UPDATE drugs SET colour = no_such_column");
    }
    return step;
}

// What a later release leaves: a higher version, and a table of its own.
void makeLater(TestEnvironment& env)
{
    auto current = openAt(env, Schema::version);
    seedDatabase(*current, TestEnvironment::initialPasswords());
    TestEnvironment::wait(current->run([](Connection& c) {
        c.execute("CREATE TABLE future_records (id INTEGER PRIMARY KEY, note TEXT)");
        if (c.isServer())
            c.execute(QStringLiteral("COMMENT ON TABLE settings IS '%1%2'")
                          .arg(QString::fromLatin1(Dialect::schemaCommentPrefix))
                          .arg(Schema::version + 1));
        else
            c.execute(QStringLiteral("PRAGMA user_version = %1").arg(Schema::version + 1));
    }));
}

// The database as the test can see it from outside the application: the file's bytes, or the
// server's schema, rows and version.
QByteArray stateOf(TestEnvironment& env)
{
    if (!env.onServer())
        return bytesOf(env.databaseFile());
    auto reader = openAt(env, 1);
    TestEnvironment::wait(reader->openReadOnly(QStringLiteral("read by the test")));
    return (schemaOf(*reader) + rowsOf(*reader) +
            QStringList{
                TestEnvironment::wait(reader->run(Migrations::recordedVersion)) == 0 ? "" : "versioned",
                TestEnvironment::wait(reader->run([](Connection& c) {
                    return c.scalar("SELECT obj_description(to_regclass('settings'), 'pg_class')").toString();
                }))})
        .join('\n')
        .toUtf8();
}

} // namespace

class MigrationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Clock::setFixed(now); }
    void cleanup() { Clock::setFixed(std::nullopt); }

    void stepsLeadToThisVersion()
    {
        int version = 1;
        for (const Migrations::Step& step : Migrations::steps())
            QCOMPARE(step.version, ++version);
        QCOMPARE(version, Schema::version);
    }

    void versionOneDatabasesAreBroughtUpToDate_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"new", "demo", "decade", "restored", "counters past the last row"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void versionOneDatabasesAreBroughtUpToDate()
    {
        QFETCH(QString, kind);
        TestEnvironment env;
        makeVersionOne(env, kind);
        QStringList rows;
        Figures figures;
        {
            auto versionOne = openAt(env, 1);
            QCOMPARE(TestEnvironment::wait(versionOne->run(Migrations::recordedVersion)), 1);
            rows = rowsOf(*versionOne);
            figures = figuresOf(*versionOne);
        }

        // Opened by this release: upgraded, every row and figure as before, the schema a new one's.
        QCOMPARE(TestEnvironment::wait(env.db().run(Migrations::recordedVersion)), Schema::version);
        QCOMPARE(rowsOf(env.db()), rows);
        QVERIFY(figuresOf(env.db()) == figures);
        QVERIFY(figuresOf(env.db(), true) == figures); // the rows not checked found by the new indexes
        // What version 7 adds to the old rows: no drug has a tax category yet, and the sales made
        // before carry no VAT (the pharmacy was not VAT-registered in this release's sense).
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM drugs WHERE tax_category_id IS NOT NULL").toInt(), 0);
        QCOMPARE(
            env.scalar(
                   "SELECT COUNT(*) FROM sale_items WHERE tax_category_id IS NOT NULL OR tax_amount IS NOT "
                   "NULL OR tax_rate IS NOT NULL OR discount_share IS NOT NULL")
                .toInt(),
            0);
        QCOMPARE(env.count(QStringLiteral("fiscal_documents")), 0);
        TestEnvironment fresh;
        QCOMPARE(schemaOf(env.db()), schemaOf(fresh.db()));
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM schema_migrations").toInt(), Schema::version - 1);
        // Version 4: every batch is counted in its unit as before, one base level and no pack; its
        // sale lines were sold in base units.
        const auto drugs = TestEnvironment::wait(env.db().run(
            [](Connection& c) { return c.select<Drug>(QStringLiteral("SELECT * FROM drugs ORDER BY id")); }));
        for (const Drug& drug : drugs) {
            const QList<PackLevel> levels = PackLevels::of(drug).levels();
            QCOMPARE(levels.size(), 1);
            QCOMPARE(levels[0].name, drug.unit);
            QCOMPARE(levels[0].size, 1);
        }
        for (const TableInfo* table : {&Drug::table(), &SaleItem::table()}) {
            QStringList given;
            for (const ColumnInfo& column : table->columns)
                if (column.since == 4)
                    given << QLatin1Char('"') + column.name + QStringLiteral("\" IS NOT NULL");
            QVERIFY(!given.isEmpty());
            QCOMPARE(env.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                                    .arg(table->name, given.join(QStringLiteral(" OR "))))
                         .toInt(),
                     0);
        }
        // Version 5: one supplier record per supplier text (case and blanks aside), named by every
        // batch of that text.
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM suppliers").toLongLong(),
                 env.scalar("SELECT COUNT(DISTINCT LOWER(TRIM(supplier))) FROM drugs").toLongLong());
        QCOMPARE(
            env.scalar("SELECT COUNT(*) FROM drugs d LEFT JOIN suppliers s ON s.id = d.supplier_id WHERE "
                       "s.id IS NULL OR LOWER(s.name) <> LOWER(TRIM(d.supplier))")
                .toLongLong(),
            0);

        // The copy kept before the upgrade is the version-1 database, and restores to it.
        const QStringList copies = copiesBeforeUpgrade(env);
        QCOMPARE(copies.size(), 1);
        QVERIFY2(QFileInfo(copies[0]).fileName().startsWith(Migrations::copyPrefix + "1_20261215_"),
                 qPrintable(copies[0]));
        QCOMPARE(BackupService::checkBackupFile(copies[0]), QString());
        QCOMPARE(rowsOfFile(env.db(), copies[0]), rows);
        env.exec("UPDATE drug_categories SET description = 'after the upgrade'");
        BackupService backups(env.db(), env.context().folders());
        TestEnvironment::wait(backups.restoreBackup(copies[0]));
        QCOMPARE(rowsOf(env.db()), rows);
        QCOMPARE(TestEnvironment::wait(env.db().run(Migrations::recordedVersion)), Schema::version);
        QCOMPARE(schemaOf(env.db()), schemaOf(fresh.db()));
    }

    // A step of every kind gives an old database what it gives a new one, and fills what it adds.
    void aLaterStepOfEveryKindMakesWhatANewDatabaseHas()
    {
        TestEnvironment env;
        makeVersionOne(env, "counters past the last row");
        TestEnvironment::wait(
            openAt(env, 1)->run([](Connection& c) { c.execute("UPDATE drugs SET quantity = 0"); }));
        const Migrations::Steps later = Migrations::steps() + Migrations::Steps{laterStep(false)};
        auto upgraded = openWith(env, later);
        QCOMPARE(TestEnvironment::wait(upgraded->run(Migrations::recordedVersion)), Schema::version + 1);
        QCOMPARE(TestEnvironment::wait(upgraded->run([](Connection& c) {
                     return c.scalar("SELECT COUNT(*) FROM drugs WHERE colour = 'red'").toInt();
                 })),
                 1);
        TestEnvironment fresh;
        auto made = openWith(fresh, later);
        QCOMPARE(schemaOf(*upgraded), schemaOf(*made));
        QCOMPARE(TestEnvironment::wait(made->run([](Connection& c) {
                     return c.scalar("SELECT COUNT(*) FROM schema_migrations").toInt();
                 })),
                 Schema::version);
    }

    // The failure is said, the database stays exactly as it was (the file byte for byte), and the
    // next start upgrades it.
    void aStepThatFailsHalfWayLeavesTheDatabaseAsItWas()
    {
        TestEnvironment env;
        makeVersionOne(env, "decade");
        const QByteArray before = stateOf(env);
        auto failing = openWith(env, Migrations::steps() + Migrations::Steps{laterStep(true)});
        const QString error =
            failureOf([&] { TestEnvironment::wait(failing->run(Migrations::recordedVersion)); });
        QVERIFY2(
            error.startsWith(QStringLiteral("The database could not be upgraded from version 1 to %1, and "
                                            "is unchanged: The step to version %1 (notes, and a colour for "
                                            "every drug) failed: ")
                                 .arg(Schema::version + 1)),
            qPrintable(error));
        QVERIFY2(error.contains("no_such_column"), qPrintable(error));
        failing.reset();
        QCOMPARE(stateOf(env), before);
        QCOMPARE(TestEnvironment::wait(env.db().run(Migrations::recordedVersion)), Schema::version);
    }

    // Opened read-only with the sentence; signing in, reading and backing up work, writing is
    // refused, and the database is exactly as it was afterwards.
    void aLaterReleasesDatabaseIsNeverWritten()
    {
        TestEnvironment env;
        makeLater(env);
        const QByteArray before = stateOf(env);
        const StartupOutcome outcome = startDatabase(env.db(), TestEnvironment::initialPasswords());
        QCOMPARE(outcome.readOnlyReason, NewerSchema::sentence());
        env.signInAs("admin");
        QCOMPARE(figuresOf(env.db()).stock.drugCount, 0);
        QCOMPARE(failureOf([&] { env.exec("UPDATE drugs SET quantity = 1"); }),
                 QStringLiteral("Read only: ") + NewerSchema::sentence());
        BackupService backups(env.db(), env.context().folders());
        const QString backup = TestEnvironment::wait(backups.createBackup());
        QVERIFY(QFileInfo::exists(backup));
        QCOMPARE(failureOf([&] { TestEnvironment::wait(backups.restoreBackup(backup)); }),
                 QStringLiteral("Failed to restore backup: Read only: ") + NewerSchema::sentence());
        QCOMPARE(stateOf(env), before);
    }

    // --migrate-to: a file of an earlier version is upgraded first (its copy kept) and arrives whole
    // on the server at this version; a later release's file or server is refused with the sentence
    // and nothing is written.
    void theMoveToAServerUpgradesAnOlderFileAndRefusesALaterOne()
    {
        if (!ServerSchema::wanted())
            QSKIP("runs in the server run (QUORVEL_TEST_SERVER=1)");
        Migrations::Upgrade upgrade;
        TestEnvironment older(TestEnvironment::Backing::File);
        makeVersionOne(older, "restored");
        QStringList rows;
        {
            auto versionOne = openAt(older, 1);
            rows = rowsOf(*versionOne);
        }
        upgrade.copyFolder = [&older] {
            return BackupService::standardBackupFolder(older.context().folders());
        };
        TestEnvironment target;
        Transfer::migrateFile(older.databaseFile(), target.serverUrl(), {}, upgrade);
        QCOMPARE(TestEnvironment::wait(older.db().run(Migrations::recordedVersion)), Schema::version);
        QCOMPARE(copiesBeforeUpgrade(older).size(), 1);
        QCOMPARE(TestEnvironment::wait(target.db().run(Migrations::recordedVersion)), Schema::version);
        QCOMPARE(rowsOf(target.db()), rows);

        TestEnvironment later(TestEnvironment::Backing::File);
        makeLater(later);
        const QByteArray laterFile = bytesOf(later.databaseFile());
        TestEnvironment empty;
        const QString refused =
            failureOf([&] { Transfer::migrateFile(later.databaseFile(), empty.serverUrl(), {}, upgrade); });
        QCOMPARE(refused, NewerSchema::sentence());
        QCOMPARE(bytesOf(later.databaseFile()), laterFile);
        PGconn* server = PQconnectdb(empty.serverUrl().toUtf8().constData());
        PGresult* tables = PQexec(
            server, "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema()");
        QCOMPARE(QByteArray(PQgetvalue(tables, 0, 0)), QByteArray("0"));
        PQclear(tables);
        PQfinish(server);

        TestEnvironment laterServer;
        makeLater(laterServer);
        const QByteArray before = stateOf(laterServer);
        QCOMPARE(failureOf([&] { Transfer::migrateFile(older.databaseFile(), laterServer.serverUrl()); }),
                 NewerSchema::sentence());
        QCOMPARE(stateOf(laterServer), before);
    }

    // Two starts at once on an old database: one upgrades while the other waits (both are held at
    // the lock until both say they wait), then the other finds the work done; both go on working.
    void twoStartsAtOnceUpgradeOnce()
    {
        TestEnvironment env;
        makeVersionOne(env, "decade");
        const QString backups = BackupService::standardBackupFolder(env.context().folders());
        // The test holds the lock the upgrade takes.
        sqlite3* file = nullptr;
        PGconn* server = nullptr;
        if (env.onServer()) {
            server = PQconnectdb(env.serverUrl().toUtf8().constData());
            QCOMPARE(PQstatus(server), CONNECTION_OK);
            PQclear(PQexec(server, QByteArray("SELECT pg_advisory_lock(" +
                                              QByteArray::number(Migrations::serverLockKey) +
                                              ", hashtext(current_schema()))")
                                       .constData()));
        } else {
            QCOMPARE(sqlite3_open(env.databaseFile().toUtf8().constData(), &file), SQLITE_OK);
            QCOMPARE(sqlite3_exec(file, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        std::vector<std::unique_ptr<QProcess>> starts;
        for (int i = 0; i < 2; ++i) {
            auto& start = starts.emplace_back(std::make_unique<QProcess>());
            start->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            start->start(QStringLiteral(UPGRADE_PROCESS),
                         {env.onServer() ? env.serverUrl() : env.documentsDir(), backups,
                          QStringLiteral("Till %1").arg(i)});
            QVERIFY(start->waitForStarted(60000));
        }
        auto readLine = [](QProcess& process) {
            while (!process.canReadLine())
                if (!process.waitForReadyRead(120000))
                    return QByteArray();
            return process.readLine().trimmed();
        };
        for (auto& start : starts)
            QCOMPARE(readLine(*start), QByteArray("ready"));
        for (auto& start : starts)
            start->write("go\n");
        for (auto& start : starts)
            QCOMPARE(readLine(*start),
                     QByteArray("stage: Waiting for another till or program to finish with the database"));
        if (server)
            PQfinish(server);
        else
            sqlite3_close(file); // ends the transaction: the lock is free
        int upgraded = 0;
        for (auto& start : starts) {
            QVERIFY(start->waitForFinished(120000));
            QCOMPARE(start->exitCode(), 0);
            const QByteArray out = start->readAll();
            QVERIFY2(out.trimmed().endsWith(QByteArray("done " + QByteArray::number(Schema::version))),
                     out.constData());
            upgraded += out.contains("stage: Upgrading the database: ") ? 1 : 0;
        }
        QCOMPARE(upgraded, 1);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM schema_migrations").toInt(), Schema::version - 1);
        QCOMPARE(copiesBeforeUpgrade(env).size(), 1);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM drug_categories WHERE name LIKE 'Till %'").toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(MigrationTest)
#include "migration_test.moc"
