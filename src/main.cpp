#include "config/app_theme.h"
#include "database/app_database.h"
#include "platform/folders.h"
#include "platform/gui/qt_file_dialogs.h"
#include "platform/gui/qt_print_service.h"
#include "platform/preference_store.h"
#include "services/app_context.h"
#include "services/auto_backup.h"
#include "services/demo_installation.h"
#include "services/idle_lock.h"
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
#include <QTextStream>

namespace {

// --help, --version and --demo-data answer on the console, before any window system is needed.
std::optional<int> answerCommandLine(int argc, char* argv[])
{
    bool asked = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        asked = asked || arg == "--help" || arg == "-h" || arg == "--version" || arg == "-v" || arg == "--demo-data";
    }
    if (!asked)
        return std::nullopt;
    QCoreApplication console(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-pharmacy"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Quorvel Pharmacy Management System: sales, stock, reports and backups for a small pharmacy.\n"
        "Data: quorvel_pharmacy.db in your Documents folder.\n"
        "Initial passwords of the seeded accounts: QUORVEL_INITIAL_ADMIN_PASSWORD,\n"
        "QUORVEL_INITIAL_CASHIER_PASSWORD, QUORVEL_INITIAL_STOCK_MANAGER_PASSWORD."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption demoOption(
        QStringLiteral("demo-data"),
        QStringLiteral("Fill the database with a demo pharmacy (drugs, three months of sales) to try the "
                       "application out, then exit. Refused when the database already holds a sale."));
    parser.addOption(demoOption);
    parser.process(console); // prints and exits for --help and --version
    if (parser.isSet(demoOption)) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        const QString documents = SystemFolders().documents();
        InstanceLock lock(QDir(documents).filePath(QString::fromLatin1(AppDatabase::fileName)));
        if (!documents.isEmpty() && !lock.tryLock()) {
            err << lock.error() << Qt::endl;
            return 1;
        }
        return writeDemoInstallation(documents, InitialPasswords::load(), out, err);
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    Clock::settleLocalZone();
    if (const auto status = answerCommandLine(argc, argv))
        return *status;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel Pharmacy Management System"));
    // Fonts and style first, so that even the error window below looks like the application.
    AppTheme::lightTheme();

    AppContext context({std::make_unique<SystemFolders>(), std::make_unique<PreferenceStore>(),
                        std::make_unique<QtFileDialogs>(), std::make_unique<QtPrintService>()});
    AppDatabase& database = context.database();

    // One application per database: a second one beside it would write the same file unseen.
    std::optional<InstanceLock> lock;
    try {
        lock.emplace(futures::waitFor(database.databasePath()));
    } catch (const std::exception&) {
        // No documents folder: opening the database below says so.
    }
    if (lock && !lock->tryLock()) {
        console::line(lock->error());
        QMessageBox::information(nullptr, QStringLiteral("Quorvel Pharmacy Management System"), lock->error());
        return 0;
    }

    try {
        startDatabase(database, InitialPasswords::load());
    } catch (const std::exception& e) {
        const QString path = QDir(context.folders().documents()).filePath(QString::fromLatin1(AppDatabase::fileName));
        const QString reason = errorText(e);
        QMessageBox::critical(nullptr, QStringLiteral("Quorvel Pharmacy Management System"),
                              QStringLiteral("The database could not be opened or prepared.\n\nFile: %1\nReason: %2")
                                  .arg(path, reason));
        return 1;
    }

    // Automatic backups, when the administrator turned them on; runs beside the window.
    context.autoBackup().start();

    MyApp window;
    window.show();
    // A counter left unattended locks after the idle time of the system settings.
    context.idleLock().start();
    return app.exec();
}
