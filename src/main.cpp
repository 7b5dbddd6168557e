#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/data_transfer.h"
#include "database/dialect.h"
#include "database/server_address.h"
#include "platform/folders.h"
#include "platform/gui/qt_file_dialogs.h"
#include "platform/gui/qt_print_service.h"
#include "platform/preference_store.h"
#include "services/app_context.h"
#include "services/auto_backup.h"
#include "services/backup_service.h"
#include "services/demo_installation.h"
#include "services/fiscal_service.h"
#include "services/idle_lock.h"
#include "services/instance_channel.h"
#include "services/instance_lock.h"
#include "services/startup.h"
#include "util/clock.h"
#include "util/console.h"
#include "util/futures.h"
#include "views/my_app.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTextStream>
#include <QTimer>

namespace {

// --migrate-to: the file of this computer onto a server, with the application closed. The password
// never comes on the command line, where every account of the computer can read a program's
// arguments: libpq takes it from PGPASSWORD or ~/.pgpass, else it is asked for on the terminal.
int migrateToServer(const QString& given)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString problem;
    std::optional<ServerAddress> address = ServerAddress::parse(given, &problem);
    if (!address) {
        err << problem << ". Give the server as postgresql://user@host/database" << Qt::endl;
        return 2;
    }
    if (address->hasPassword()) {
        err << "The password does not go on the command line, where every user of this computer can read "
               "it: leave it out of the address and give it in PGPASSWORD or ~/.pgpass, or type it when "
               "asked."
            << Qt::endl;
        return 2;
    }
    if (address->asksForPassword()) {
        const std::optional<QString> password =
            Console::readSecret(QStringLiteral("Password for ") + address->redacted() + QStringLiteral(": "));
        if (!password) {
            err << "The server asks for a password: give it in PGPASSWORD or ~/.pgpass, or run this on a "
                   "terminal."
                << Qt::endl;
            return 1;
        }
        address = address->withPassword(*password);
    }
    const QString url = address->toKeywords();
    const QString documents = SystemFolders().documents();
    const QString file = QDir(documents).filePath(QString::fromLatin1(AppDatabase::fileName));
    InstanceLock lock(file);
    if (!lock.tryLock()) {
        err << lock.error() << ": close it before moving its data" << Qt::endl;
        return 1;
    }
    try {
        // A file of an earlier version is upgraded first, as the application's start would, with
        // its copy kept beside the backups.
        Migrations::Upgrade upgrade;
        upgrade.copyFolder = [] { return BackupService::standardBackupFolder(SystemFolders()); };
        QString stageShown;
        upgrade.progress = [&](const QString& stage, qint64, qint64) {
            if (stage != stageShown)
                out << (stageShown = stage) << Qt::endl;
        };
        int shown = -1;
        auto copying = [&](qint64 done, qint64 total) {
            const int percent = total > 0 ? int(done * 100 / total) : 100;
            if (percent / 10 != shown / 10) {
                shown = percent;
                out << "Copying: " << percent << "%" << Qt::endl;
            }
        };
        const qint64 rows = Transfer::migrateFile(file, url, copying, std::move(upgrade));
        out << "Copied " << rows << " rows from " << file << " to " << address->redacted() << ".\n"
            << "Point every till at the server: databaseUrl in startup.ini, or QUORVEL_DATABASE_URL."
            << Qt::endl;
        return 0;
    } catch (const std::exception& e) {
        err << "Migration failed, nothing was stored on the server: " << address->scrub(errorText(e))
            << Qt::endl;
        return 1;
    }
}

// What the opening of the database does when it takes long enough to say so (the upgrade of a
// large file): a progress window from the first stage the opening reports until it is done.
class StartupProgressWindow final {
public:
    explicit StartupProgressWindow(const StartupProgress& progress) : m_progress(progress)
    {
        m_poll.setInterval(100);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { follow(); });
        m_poll.start();
    }

private:
    void follow()
    {
        const QString stage = m_progress.stage();
        if (stage.isEmpty())
            return;
        if (!m_dialog) {
            m_dialog = std::make_unique<QProgressDialog>();
            m_dialog->setWindowTitle(QStringLiteral("Quorvel Pharmacy Management System"));
            m_dialog->setCancelButton(nullptr); // one transaction: stopping half-way would gain nothing
            m_dialog->setAutoClose(false);
            m_dialog->setAutoReset(false);
            m_dialog->setMinimumSize(480, 120);
            m_dialog->show();
        }
        m_dialog->setLabelText(stage);
        m_dialog->setAccessibleName(stage);
        const double fraction = m_progress.fraction();
        m_dialog->setRange(0, fraction < 0 ? 0 : 1000);
        if (fraction >= 0)
            m_dialog->setValue(int(fraction * 1000));
    }

    const StartupProgress& m_progress;
    QTimer m_poll;
    std::unique_ptr<QProgressDialog> m_dialog;
};

// --help, --version, --demo-data and --migrate-to answer on the console, before any window system
// is needed.
std::optional<int> answerCommandLine(int argc, char* argv[])
{
    // Any option at all is looked at here, so that a mistyped one is refused before a window or a
    // database is made; a plain start skips this.
    bool asked = false;
    for (int i = 1; i < argc; ++i)
        asked = asked || argv[i][0] == '-';
    if (!asked)
        return std::nullopt;
    QCoreApplication console(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-pharmacy"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Quorvel Pharmacy Management System: sales, stock, reports and backups for a small pharmacy.\n"
        "Data: quorvel_pharmacy.db in your Documents folder, or a PostgreSQL server named by\n"
        "QUORVEL_DATABASE_URL (or databaseUrl in startup.ini) for several tills.\n"
        "Initial passwords of the seeded accounts: QUORVEL_INITIAL_ADMIN_PASSWORD,\n"
        "QUORVEL_INITIAL_CASHIER_PASSWORD, QUORVEL_INITIAL_STOCK_MANAGER_PASSWORD."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption demoOption(
        QStringLiteral("demo-data"),
        QStringLiteral(
            "Fill the database with a demo pharmacy (drugs, three months of sales) to try the "
            "application out, then exit. Refused when the database already holds a sale. It prints "
            "how to sign in: as admin, cashier or stockmanager, each with the password set in "
            "QUORVEL_INITIAL_ADMIN_PASSWORD, QUORVEL_INITIAL_CASHIER_PASSWORD or "
            "QUORVEL_INITIAL_STOCK_MANAGER_PASSWORD in the same command, or else with a password "
            "made for the demo and printed once."));
    parser.addOption(demoOption);
    const QCommandLineOption migrateOption(
        QStringLiteral("migrate-to"),
        QStringLiteral("Copy the database file into the empty database of a PostgreSQL server "
                       "(postgresql://user@host/database, or host=... dbname=...), in one transaction, then "
                       "exit. The password is never part of the address: it comes from PGPASSWORD or "
                       "~/.pgpass, or is asked for. Refused when the server's database already holds data. "
                       "Afterwards point every till at the server: databaseUrl in startup.ini, or "
                       "QUORVEL_DATABASE_URL."),
        QStringLiteral("url"));
    parser.addOption(migrateOption);
    // The window system's own options (-style fusion, -platform xcb…) belong to the application
    // object made after this: known here, so they pass, and left out of the help.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                             "geometry", "qwindowicon", "icon", "qwindowtitle", "title", "session", "display",
                             "name", "style", "stylesheet", "qmljsdebugger"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    if (!parser.parse(console.arguments())) {
        QTextStream err(stderr);
        err << parser.errorText() << "\n\n" << parser.helpText();
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")) ||
        parser.isSet(QStringLiteral("version")))
        parser.process(console); // prints and exits
    if (parser.isSet(demoOption)) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        // The demo is written into the file; a till that works on a server would never see it.
        if (const QString server = databaseUrl(); !server.isEmpty()) {
            err << "This till works on the database server " << ServerAddress::redact(server)
                << "; --demo-data writes only the database file. Fill the file without databaseUrl "
                   "(startup.ini) and QUORVEL_DATABASE_URL, then copy it to the server with --migrate-to."
                << Qt::endl;
            return 1;
        }
        const QString documents = SystemFolders().documents();
        InstanceLock lock(QDir(documents).filePath(QString::fromLatin1(AppDatabase::fileName)));
        if (!documents.isEmpty() && !lock.tryLock()) {
            err << lock.error() << Qt::endl;
            return 1;
        }
        return writeDemoInstallation(documents, DemoPasswords::fromEnvironment(), out, err);
    }
    if (parser.isSet(migrateOption))
        return migrateToServer(parser.value(migrateOption));
    return std::nullopt; // only the window system's options: start as usual
}

} // namespace

int main(int argc, char* argv[])
{
    Clock::settleLocalZone();
    protectStartupSettings();
    if (const auto status = answerCommandLine(argc, argv))
        return *status;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel Pharmacy Management System"));
    // Fonts and style first, so that even the error window below looks like the application.
    AppTheme::lightTheme();

    auto fileDialogs = std::make_unique<QtFileDialogs>();
    auto printService =
        std::make_unique<QtPrintService>(*fileDialogs); // saves long PDFs through the same dialogs
    AppContext context({std::make_unique<SystemFolders>(), std::make_unique<PreferenceStore>(),
                        std::move(fileDialogs), std::move(printService), databaseUrl()});
    AppDatabase& database = context.database();
    const bool onServer = !context.databaseUrl().isEmpty();
    const QString documentsFile =
        QDir(context.folders().documents()).filePath(QString::fromLatin1(AppDatabase::fileName));

    // One application per database: a second one beside it would write the same file unseen.
    std::optional<InstanceLock> lock;
    std::unique_ptr<InstanceChannel> channel;
    try {
        // On a server, several tills share the data; one application per computer still.
        const QString databaseFile = onServer ? documentsFile : Futures::waitFor(database.databasePath());
        lock.emplace(databaseFile);
        channel = std::make_unique<InstanceChannel>(databaseFile);
    } catch (const std::exception&) {
        // No documents folder: opening the database below says so.
    }
    if (lock && !lock->tryLock()) {
        Console::line(lock->error());
        // The running one shows its window; only when it does not answer is there anything to say.
        if (!channel->askToShow())
            QMessageBox::information(nullptr, QStringLiteral("Quorvel Pharmacy Management System"),
                                     lock->error());
        return 0;
    }

    try {
        const StartupProgressWindow progress(context.startupProgress());
        startDatabase(database, InitialPasswords::load());
    } catch (const std::exception& e) {
        const QString where = onServer
                                  ? QStringLiteral("Server: ") + ServerAddress::redact(context.databaseUrl())
                                  : QStringLiteral("File: ") + documentsFile;
        const QString reason = errorText(e);
        QMessageBox::critical(
            nullptr, QStringLiteral("Quorvel Pharmacy Management System"),
            QStringLiteral("The database could not be opened or prepared.\n\n%1\nReason: %2")
                .arg(where, reason));
        return 1;
    }

    // Automatic backups, when the administrator turned them on; runs beside the window.
    context.autoBackup().start();
    // Fiscal receipts go to the fiscal service from a thread of their own, never from the counter; a
    // read-only database has nothing it may write back.
    if (context.database().readOnlyReason().isEmpty())
        context.fiscal().queue().start();

    MyApp window;
    window.showPlaced();
    if (channel && channel->listen()) {
        QObject::connect(channel.get(), &InstanceChannel::showRequested, &window, [&window] {
            window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
            window.show();
            window.raise();
            window.activateWindow();
        });
    }
    // A counter left unattended locks after the idle time of the system settings.
    context.idleLock().start();
    return app.exec();
}
