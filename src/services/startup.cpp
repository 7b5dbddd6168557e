#include "services/startup.h"

#include "database/app_database.h"
#include "database/backup_operations.h"
#include "database/database_error.h"
#include "database/password_hash.h"
#include "database/seeding.h"
#include "services/access_rights.h"
#include "util/console.h"
#include "util/futures.h"
#include "util/private_files.h"

#include <QSettings>
#include <QStandardPaths>
#include <sqlite3.h>

InitialPasswords InitialPasswords::defaults()
{
    // The shipped defaults of the start-up settings; installations override them.
    return {QStringLiteral("tulip704"), QStringLiteral("marblew586"), QStringLiteral("pearl952")};
}

namespace {

QString startupSettingsFile(const QString& settingsFile)
{
    return settingsFile.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                        QStringLiteral("/QuorvelPharmacy/startup.ini")
                                  : settingsFile;
}

} // namespace

QString databaseUrl(const QString& settingsFile)
{
    if (qEnvironmentVariableIsSet("QUORVEL_DATABASE_URL"))
        return qEnvironmentVariable("QUORVEL_DATABASE_URL").trimmed();
    const QSettings ini(startupSettingsFile(settingsFile), QSettings::IniFormat);
    return ini.value(QStringLiteral("databaseUrl")).toString().trimmed();
}

void protectStartupSettings(const QString& settingsFile)
{
    PrivateFiles::restrict(startupSettingsFile(settingsFile));
}

InitialPasswords InitialPasswords::load(const QString& settingsFile)
{
    InitialPasswords p = defaults();
    const QSettings ini(startupSettingsFile(settingsFile), QSettings::IniFormat);
    p.admin = ini.value(QStringLiteral("initialAdminPassword"), p.admin).toString();
    p.cashier = ini.value(QStringLiteral("initialCashierPassword"), p.cashier).toString();
    p.stockManager = ini.value(QStringLiteral("initialStockManagerPassword"), p.stockManager).toString();
    auto fromEnvironment = [](const char* name, QString& target) {
        if (qEnvironmentVariableIsSet(name))
            target = qEnvironmentVariable(name);
    };
    fromEnvironment("QUORVEL_INITIAL_ADMIN_PASSWORD", p.admin);
    fromEnvironment("QUORVEL_INITIAL_CASHIER_PASSWORD", p.cashier);
    fromEnvironment("QUORVEL_INITIAL_STOCK_MANAGER_PASSWORD", p.stockManager);
    return p;
}

namespace {

// Creates the missing Cashier and Stock Manager accounts inside the caller's transaction, both or
// neither; gives the console lines to write once that transaction is committed.
QStringList createDefaultUsersIn(Connection& c, const InitialPasswords& passwords)
{
    QStringList lines;
    c.execute(QStringLiteral("SAVEPOINT default_users"));
    try {
        // Both answers are taken before anything is created, as from one read of every account
        // (active or not); asking SQLite keeps a start on a file with thousands of accounts quick.
        const QString cashierRole = AccessRights::roleName(Role::Cashier);
        const QString stockManagerRole = AccessRights::roleName(Role::StockManager);
        const bool hasCashier = Ops::hasUserWithRole(c, cashierRole);
        const bool hasStockManager = Ops::hasUserWithRole(c, stockManagerRole);
        if (!hasCashier) {
            Ops::createUser(c, UsersCompanion{.username = QStringLiteral("cashier"),
                                              .password = PasswordHash::make(passwords.cashier),
                                              .fullName = QStringLiteral("Kelmo Cashier"),
                                              .email = Seeding::cashierEmail,
                                              .phone = QStringLiteral("+233240000002"),
                                              .role = cashierRole,
                                              .isActive = true});
            lines << QStringLiteral("✅ Cashier user created: cashier");
        }
        if (!hasStockManager) {
            Ops::createUser(c, UsersCompanion{.username = QStringLiteral("stockmanager"),
                                              .password = PasswordHash::make(passwords.stockManager),
                                              .fullName = QStringLiteral("Ravia Stock Manager"),
                                              .email = Seeding::stockManagerEmail,
                                              .phone = QStringLiteral("+233240000003"),
                                              .role = stockManagerRole,
                                              .isActive = true});
            lines << QStringLiteral("✅ Stock Manager user created: stockmanager");
        }
        c.execute(QStringLiteral("RELEASE default_users"));
    } catch (const std::exception& e) {
        // A write refused for the whole file (read only, full, locked) ends the start's transaction;
        // anything else (a name taken) loses only these accounts.
        if (auto* error = dynamic_cast<const DatabaseError*>(&e);
            error && !readOnlyReasonFor(*error).isEmpty())
            throw;
        c.execute(QStringLiteral("ROLLBACK TO default_users"));
        c.execute(QStringLiteral("RELEASE default_users"));
        lines = {QStringLiteral("Error creating default users: ") + errorText(e)};
    }
    return lines;
}

void writeLines(const QStringList& lines)
{
    for (const QString& line : lines)
        Console::line(line);
}

} // namespace

QFuture<void> createDefaultUsers(AppDatabase& database, const InitialPasswords& passwords)
{
    QFuture<QStringList> created =
        database.transaction([passwords](Connection& c) { return createDefaultUsersIn(c, passwords); });
    return created.then([](const QStringList& lines) { writeLines(lines); })
        .onFailed([](const std::exception& e) {
            Console::line(QStringLiteral("Error creating default users: ") + errorText(e));
        });
}

void seedDatabase(AppDatabase& database, const InitialPasswords& passwords)
{
    writeLines(Futures::waitFor(database.transaction([passwords](Connection& c) {
        Seeding::initializeDefaultData(c, passwords.admin);
        return createDefaultUsersIn(c, passwords);
    })));
}

void StartupProgress::report(const QString& stage, qint64 done, qint64 total)
{
    {
        std::lock_guard lock(m_mutex);
        m_stage = stage;
    }
    m_amount.set(done, total);
}

QString StartupProgress::stage() const
{
    std::lock_guard lock(m_mutex);
    return m_stage;
}

QString readOnlyReasonFor(const DatabaseError& error)
{
    if (dynamic_cast<const NewerSchema*>(&error))
        return error.text(); // never written by this release
    switch (error.sqliteCode() & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("the disk is full");
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("the database file or its folder cannot be written");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("the database is in use by another program");
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return QStringLiteral("the database file cannot be written (%1)").arg(error.text());
    default:
        return {};
    }
}

StartupOutcome startDatabase(AppDatabase& database, const InitialPasswords& passwords)
{
    // A restore on the server is one transaction: nothing of it can be left half done.
    writeLines(Futures::waitFor(database.run([](Connection& c) {
        return c.isServer() ? QStringList() : Ops::recoverInterruptedRestore(c.filePath());
    })));
    try {
        seedDatabase(database, passwords);
        return {};
    } catch (const DatabaseError& e) {
        const QString reason = readOnlyReasonFor(e);
        if (reason.isEmpty())
            throw;
        Futures::waitFor(database.openReadOnly(reason));
        // Read only is of use only when the file can be read.
        Futures::waitFor(database.run([](Connection& c) { Ops::allUsernames(c); }));
        Console::line(QStringLiteral("Read only: ") + reason);
        return {reason};
    }
}
