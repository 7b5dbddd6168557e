#include "services/startup.h"

#include "database/app_database.h"
#include "database/seeding.h"
#include "services/access_rights.h"
#include "util/console.h"
#include "util/futures.h"

#include <QSettings>
#include <QStandardPaths>

InitialPasswords InitialPasswords::defaults()
{
    // The shipped defaults of the start-up settings; installations override them.
    return {QStringLiteral("tulip704"), QStringLiteral("marblew586"), QStringLiteral("pearl952")};
}

InitialPasswords InitialPasswords::load(const QString& settingsFile)
{
    InitialPasswords p = defaults();
    const QString file = settingsFile.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                   QStringLiteral("/QuorvelPharmacy/startup.ini")
                             : settingsFile;
    const QSettings ini(file, QSettings::IniFormat);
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

QFuture<void> createDefaultUsers(AppDatabase& database, const InitialPasswords& passwords)
{
    return database.run([passwords](Connection& c) {
        try {
            // Both answers are taken before anything is created, as from one read of every account
            // (active or not); asking SQLite keeps a start on a file with thousands of accounts quick.
            auto hasRole = [&c](const QString& role) {
                return c.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM users WHERE role = ?)"), {role})
                           .toLongLong() != 0;
            };
            const QString cashierRole = AccessRights::roleName(Role::Cashier);
            const QString stockManagerRole = AccessRights::roleName(Role::StockManager);
            const bool hasCashier = hasRole(cashierRole);
            const bool hasStockManager = hasRole(stockManagerRole);
            if (!hasCashier) {
                ops::createUser(c, UsersCompanion{.username = QStringLiteral("cashier"),
                                                  .password = ops::hashPassword(passwords.cashier),
                                                  .fullName = QStringLiteral("Kelmo Cashier"),
                                                  .email = seeding::cashierEmail,
                                                  .phone = QStringLiteral("+233240000002"),
                                                  .role = cashierRole,
                                                  .isActive = true});
                console::line(QStringLiteral("✅ Cashier user created: cashier"));
            }
            if (!hasStockManager) {
                ops::createUser(c, UsersCompanion{.username = QStringLiteral("stockmanager"),
                                                  .password = ops::hashPassword(passwords.stockManager),
                                                  .fullName = QStringLiteral("Ravia Stock Manager"),
                                                  .email = seeding::stockManagerEmail,
                                                  .phone = QStringLiteral("+233240000003"),
                                                  .role = stockManagerRole,
                                                  .isActive = true});
                console::line(QStringLiteral("✅ Stock Manager user created: stockmanager"));
            }
        } catch (const std::exception& e) {
            console::line(QStringLiteral("Error creating default users: ") + errorText(e));
        }
    });
}

void seedDatabase(AppDatabase& database, const InitialPasswords& passwords)
{
    futures::waitFor(database.initializeDefaultData(passwords.admin));
    futures::waitFor(createDefaultUsers(database, passwords));
}
