// One start of the application beside another on the same database of an earlier version: opens
// it as the application's start does (upgrade, copy kept in the backup folder, seeding), then
// stores one category of its own.
//
// upgrade_process <documents folder or server address> <backup folder> <category name>
// It writes "ready" and starts when a line arrives on standard input, so that both start at once;
// then one line per stage the opening reports ("stage: ..."), and "done <version>" at the end.
#include "database/app_database.h"
#include "database/dialect.h"
#include "database/server_address.h"
#include "services/startup.h"
#include "util/futures.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fputs("usage: upgrade_process <documents folder or server address> <backup folder> <category>\n",
                   stderr);
        return 2;
    }
    const QString where = QString::fromLocal8Bit(argv[1]);
    const QString backups = QString::fromLocal8Bit(argv[2]);
    const QString category = QString::fromLocal8Bit(argv[3]);
    std::puts("ready");
    std::fflush(stdout);
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 2;

    Migrations::Upgrade upgrade;
    upgrade.copyFolder = [backups] { return backups; };
    upgrade.progress = [](const QString& stage, qint64, qint64) {
        std::printf("stage: %s\n", qPrintable(stage));
        std::fflush(stdout);
    };
    AppDatabase database(ServerAddress::isServerAddress(where)
                             ? AppDatabase::openServer(where, std::move(upgrade))
                             : AppDatabase::openConnection([where] { return where; }, std::move(upgrade)));
    try {
        const StartupOutcome outcome = startDatabase(database, InitialPasswords::defaults());
        if (!outcome.readOnlyReason.isEmpty()) {
            std::fprintf(stderr, "read only: %s\n", qPrintable(outcome.readOnlyReason));
            return 1;
        }
        const int version = Futures::waitFor(database.run([category](Connection& c) {
            c.execute(QStringLiteral("INSERT INTO drug_categories (name) VALUES (?)"), {category});
            return Migrations::recordedVersion(c);
        }));
        std::printf("done %d\n", version);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(errorText(e)));
        return 1;
    }
    return 0;
}
