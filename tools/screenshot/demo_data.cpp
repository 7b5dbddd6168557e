#include "screenshot/demo_data.h"

#include "database/app_database.h"
#include "util/futures.h"

namespace demo {
namespace {

void addUser(AppDatabase& db, const QString& username, const QString& fullName, const QString& email,
             const QString& phone, const QString& role, bool active)
{
    UsersCompanion user;
    user.username = username;
    user.password = AppDatabase::hashPassword(QStringLiteral("demo-only-") + username);
    user.fullName = fullName;
    user.email = email;
    user.phone = phone;
    user.role = role;
    user.isActive = active;
    futures::waitFor(db.createUser(user));
}

// Two accounts beside the seeded ones, one of them deactivated, so the users screen has both tabs.
void addUsers(AppDatabase& db)
{
    addUser(db, QStringLiteral("grace"), QStringLiteral("Grace Nakato"), QStringLiteral("grace@quorvel.example"),
            QStringLiteral("+256 700 123456"), QStringLiteral("Cashier"), true);
    addUser(db, QStringLiteral("peter"), QStringLiteral("Peter Okello"), QStringLiteral("peter@quorvel.example"),
            QStringLiteral("+256 772 654321"), QStringLiteral("Stock Manager"), false);
}

} // namespace

void fill(AppDatabase& database)
{
    addUsers(database);
    // Inventory (drugs with low and expiring batches) and a few days of sales go here.
}

} // namespace demo
