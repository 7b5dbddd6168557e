#include "config/app_theme.h"
#include "database/app_database.h"
#include "platform/folders.h"
#include "platform/gui/qt_file_dialogs.h"
#include "platform/gui/qt_print_service.h"
#include "platform/preference_store.h"
#include "services/app_context.h"
#include "services/startup.h"
#include "util/clock.h"
#include "util/futures.h"
#include "views/my_app.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    Clock::settleLocalZone();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel Pharmacy Management System"));
    // Fonts and style first, so that even the error window below looks like the application.
    AppTheme::lightTheme();

    AppContext context({std::make_unique<SystemFolders>(), std::make_unique<PreferenceStore>(),
                        std::make_unique<QtFileDialogs>(), std::make_unique<QtPrintService>()});
    AppDatabase& database = context.database();
    try {
        seedDatabase(database, InitialPasswords::load());
    } catch (const std::exception& e) {
        const QString path = QDir(context.folders().documents()).filePath(QString::fromLatin1(AppDatabase::fileName));
        const QString reason = errorText(e);
        QMessageBox::critical(nullptr, QStringLiteral("Quorvel Pharmacy Management System"),
                              QStringLiteral("The database could not be opened or prepared.\n\nFile: %1\nReason: %2")
                                  .arg(path, reason));
        return 1;
    }

    MyApp window;
    window.show();
    return app.exec();
}
