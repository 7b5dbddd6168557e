#include "services/demo_installation.h"

#include "database/app_database.h"
#include "database/database_error.h"
#include "database/file_inspection.h"
#include "services/demo_data.h"
#include "services/startup.h"
#include "util/futures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>

namespace {

void refuse(QTextStream& err, const QString& path)
{
    err << "The database already holds sales, so no demo data was written; nothing was changed.\n"
        << "Demo data only goes into a new installation or one without sales.\n"
        << "File: " << QDir::toNativeSeparators(path) << Qt::endl;
}

// A password nobody can guess, easy to type from the console: no look-alike letters or digits.
QString madePassword()
{
    static const QString alphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyz23456789");
    QString password;
    for (int i = 0; i < 12; ++i)
        password += alphabet[int(QRandomGenerator::system()->bounded(quint32(alphabet.size())))];
    return password;
}

DemoPasswords::Account accountFromEnvironment(const char* variable)
{
    if (qEnvironmentVariableIsSet(variable) && !qEnvironmentVariable(variable).isEmpty())
        return {qEnvironmentVariable(variable), QString::fromLatin1(variable)};
    return {madePassword(), {}};
}

QSet<QString> usernames(AppDatabase& database)
{
    return Futures::waitFor(database.run([](Connection& c) { return Ops::allUsernames(c); }));
}

// How to sign in to each demo account after the seeding.
void writeSignIn(QTextStream& out, const DemoPasswords& passwords, const QSet<QString>& before,
                 const QSet<QString>& after)
{
    const std::tuple<QString, QString, const DemoPasswords::Account*> accounts[] = {
        {QStringLiteral("admin"), QStringLiteral("Admin"), &passwords.admin},
        {QStringLiteral("cashier"), QStringLiteral("Cashier"), &passwords.cashier},
        {QStringLiteral("stockmanager"), QStringLiteral("Stock Manager"), &passwords.stockManager},
    };
    out << "Sign in to the demo as one of these accounts:\n";
    for (const auto& [username, role, account] : accounts) {
        if (!after.contains(username))
            continue;
        out << "  " << username << " (" << role << "): ";
        if (before.contains(username))
            out << "an account from before, with its own password\n";
        else if (!account->variable.isEmpty())
            out << "the password you set in " << account->variable << '\n';
        else
            out << "password " << account->password << " (made for this demo; shown only this once)\n";
    }
    out.flush();
}

} // namespace

DemoPasswords DemoPasswords::fromEnvironment()
{
    return {accountFromEnvironment("QUORVEL_INITIAL_ADMIN_PASSWORD"),
            accountFromEnvironment("QUORVEL_INITIAL_CASHIER_PASSWORD"),
            accountFromEnvironment("QUORVEL_INITIAL_STOCK_MANAGER_PASSWORD")};
}

int writeDemoInstallation(const QString& documentsFolder, const DemoPasswords& passwords, QTextStream& out,
                          QTextStream& err)
{
    if (documentsFolder.isEmpty()) {
        err << "The documents folder could not be found; no demo data was written." << Qt::endl;
        return 1;
    }
    const QString path = QDir(documentsFolder).filePath(QString::fromLatin1(AppDatabase::fileName));
    try {
        // Looked at before the application's own connection opens it: that opening may already
        // write (schema, seeding), and a database with sales must stay exactly as it is.
        if (QFileInfo::exists(path) && databaseHoldsSales(path)) {
            refuse(err, path);
            return 1;
        }
        if (!QDir().mkpath(documentsFolder))
            throw DatabaseError(
                QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(documentsFolder)));
        out << "Writing demo data to " << QDir::toNativeSeparators(path) << Qt::endl;
        AppDatabase database(AppDatabase::openConnection([documentsFolder] { return documentsFolder; }));
        const QSet<QString> before = usernames(database);
        seedDatabase(database, passwords.initial());
        const Demo::Summary summary = Demo::fill(database);
        for (const QString& line : Demo::describe(summary))
            out << line << '\n';
        out << "Sales were made by the seeded account \"cashier\". Start the application to try it out.\n";
        writeSignIn(out, passwords, before, usernames(database));
        return 0;
    } catch (const Demo::AlreadyInUse&) {
        refuse(err, path);
        return 1;
    } catch (const std::exception& e) {
        err << "No demo data was written: " << errorText(e) << Qt::endl;
        return 1;
    }
}
