// migration_bench: how long the start of the application waits while a database of an earlier
// version is upgraded, through the application's own opening (AppDatabase, Migrations::prepare):
// the verified copy kept before the first step, then the steps in one transaction.
//
//   migration_bench --db <file of an earlier version> [--repeat 3] [--server postgresql://…]
//
// Each run upgrades a fresh copy of the file; with --server the file is also put on a schema of
// its own at its version (as that version's --migrate-to would) and the server's upgrade is timed.
#include "database/app_database.h"
#include "database/data_transfer.h"
#include "database/dialect.h"
#include "database/server_address.h"
#include "util/futures.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace {

struct Run {
    double copySeconds = 0;  // the verified copy kept before the first step
    double stepsSeconds = 0; // the steps, to the commit
    double totalSeconds = 0; // from the first statement until the database is open
};

// Opens the database through the application's own connection and notes when each stage begins.
Run upgrade(std::unique_ptr<DbWorker> (*open)(const QString&, Migrations::Upgrade), const QString& where,
            const QString& copyFolder)
{
    QElapsedTimer clock;
    double stepsStart = -1;
    Migrations::Upgrade upgrade;
    upgrade.copyFolder = [copyFolder] { return copyFolder; };
    upgrade.progress = [&](const QString& stage, qint64, qint64) {
        if (stepsStart < 0 && stage.startsWith(QLatin1String("Upgrading")))
            stepsStart = double(clock.nsecsElapsed()) / 1e9;
    };
    AppDatabase database(open(where, std::move(upgrade)));
    clock.start();
    const int version =
        Futures::waitFor(database.run([](Connection& c) { return Migrations::recordedVersion(c); }));
    Run run;
    run.totalSeconds = double(clock.nsecsElapsed()) / 1e9;
    run.copySeconds = std::max(0.0, stepsStart);
    run.stepsSeconds = run.totalSeconds - run.copySeconds;
    if (version != Schema::version)
        throw DatabaseError(
            QStringLiteral("The database reached version %1, not %2").arg(version).arg(Schema::version));
    return run;
}

std::unique_ptr<DbWorker> openFileIn(const QString& folder, Migrations::Upgrade upgrade)
{
    return AppDatabase::openConnection([folder] { return folder; }, std::move(upgrade));
}

std::unique_ptr<DbWorker> openServerAt(const QString& url, Migrations::Upgrade upgrade)
{
    return AppDatabase::openServer(url, std::move(upgrade));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void runOnServer(const QString& url, const QByteArray& sql)
{
    PGconn* server = PQconnectdb(url.toUtf8().constData());
    PQsetNoticeProcessor(
        server, [](void*, const char*) {}, nullptr);
    PGresult* result = PQexec(server, sql.constData());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    const QString error = QString::fromUtf8(PQerrorMessage(server));
    PQclear(result);
    PQfinish(server);
    if (!ok)
        throw DatabaseError(error);
}

// A schema of its own on the server for the run, dropped at the end.
class BenchSchema final {
public:
    explicit BenchSchema(QString serverUrl)
        : m_server(std::move(serverUrl)),
          m_name("bench_migration_" + QByteArray::number(QCoreApplication::applicationPid()))
    {
        runOnServer(m_server,
                    QByteArray("DROP SCHEMA IF EXISTS " + m_name + " CASCADE; CREATE SCHEMA " + m_name));
        QUrl address(m_server);
        QUrlQuery query(address);
        query.addQueryItem(QStringLiteral("options"),
                           QStringLiteral("-csearch_path=") + QString::fromLatin1(m_name));
        address.setQuery(query);
        m_url = address.toString(QUrl::FullyEncoded);
    }
    ~BenchSchema()
    {
        try {
            runOnServer(m_server, QByteArray("DROP SCHEMA IF EXISTS " + m_name + " CASCADE"));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Could not drop the schema %s: %s\n", m_name.constData(), e.what());
        }
    }
    BenchSchema(const BenchSchema&) = delete;
    BenchSchema& operator=(const BenchSchema&) = delete;
    const QString& url() const { return m_url; }

private:
    QString m_server;
    QByteArray m_name;
    QString m_url;
};

// The file's rows on the schema at the file's version: what that version's --migrate-to made of it.
void loadOntoServer(const QString& schemaUrl, const QString& file, int version)
{
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            Connection source([file] { return file; }, {.steps = Migrations::upTo(version)});
            Connection target([schemaUrl] { return schemaUrl; }, {.steps = Migrations::upTo(version)});
            source.execute(QStringLiteral("BEGIN"));
            target.execute(QStringLiteral("BEGIN"));
            Transfer::copyRows(source, target);
            Transfer::keepIdsPast(target, source);
            target.execute(QStringLiteral("COMMIT"));
            source.execute(QStringLiteral("COMMIT"));
            Transfer::analyse(target);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times the upgrade of a database of an earlier version (quorvel-bench-data --schema-version)."));
    parser.addHelpOption();
    const QCommandLineOption dbOption(
        QStringLiteral("db"), QStringLiteral("The file to upgrade (left as it is)."), QStringLiteral("file"));
    const QCommandLineOption repeatOption(QStringLiteral("repeat"),
                                          QStringLiteral("Runs on the file (default 3)."),
                                          QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption serverOption(
        QStringLiteral("server"),
        QStringLiteral("Also upgrade the file's rows on this PostgreSQL database, "
                       "in a schema of its own (dropped at the end)."),
        QStringLiteral("url"));
    parser.addOptions({dbOption, repeatOption, serverOption});
    parser.process(app);
    const QString source = parser.value(dbOption);
    if (source.isEmpty() || !QFile::exists(source)) {
        std::fprintf(stderr, "Give --db with a file made by quorvel-bench-data --schema-version 1.\n");
        return 2;
    }
    try {
        int version = 0;
        {
            sqlite3* db = nullptr;
            sqlite3_open_v2(source.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
            if (statement && sqlite3_step(statement) == SQLITE_ROW)
                version = sqlite3_column_int(statement, 0);
            sqlite3_finalize(statement);
            sqlite3_close(db);
        }
        if (version < 1 || version >= Schema::version) {
            std::fprintf(stderr, "The file is at version %d; give one of an earlier version than %d.\n",
                         version, Schema::version);
            return 2;
        }
        std::printf("Upgrading %s (%.0f MB) from version %d to %d\n", qPrintable(source),
                    double(QFile(source).size()) / 1e6, version, Schema::version);
        std::vector<double> copy, steps, total;
        for (int i = 0; i < std::max(1, parser.value(repeatOption).toInt()); ++i) {
            QTemporaryDir work;
            const QString documents = work.filePath(QStringLiteral("Documents"));
            QDir().mkpath(documents);
            if (!QFile::copy(source, QDir(documents).filePath(QString::fromLatin1(AppDatabase::fileName))))
                throw DatabaseError(QStringLiteral("Cannot copy the file"));
            const Run run = upgrade(&openFileIn, documents, work.filePath(QStringLiteral("Backups")));
            std::printf("  file run %d: %.2f s (copy %.2f s, steps %.2f s)\n", i + 1, run.totalSeconds,
                        run.copySeconds, run.stepsSeconds);
            copy.push_back(run.copySeconds);
            steps.push_back(run.stepsSeconds);
            total.push_back(run.totalSeconds);
        }
        std::printf(
            "| database | copy kept before (s) | steps (s) | start waits (s) |\n|---|---:|---:|---:|\n");
        std::printf("| file | %.2f | %.2f | %.2f |\n", median(copy), median(steps), median(total));
        if (parser.isSet(serverOption)) {
            const QString url = parser.value(serverOption);
            if (!ServerAddress::isServerAddress(url)) {
                std::fprintf(stderr, "--server takes a postgresql:// address.\n");
                return 2;
            }
            const BenchSchema schema(url);
            QElapsedTimer loading;
            loading.start();
            loadOntoServer(schema.url(), source, version);
            std::fprintf(stderr, "Loaded the file onto the server in %.1f s\n",
                         double(loading.elapsed()) / 1000);
            QTemporaryDir work;
            const Run run = upgrade(&openServerAt, schema.url(), work.path());
            std::printf("| server | %.2f | %.2f | %.2f |\n", run.copySeconds, run.stepsSeconds,
                        run.totalSeconds);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Benchmark failed: %s\n", qPrintable(errorText(e)));
        return 1;
    }
    return 0;
}
