#include "views/users/user_directory.h"

#include "services/access_rights.h"
#include "util/palette.h"

using AccessRights::roleName;

namespace Users {

QStringList roles()
{
    return {roleName(Role::Admin), roleName(Role::Cashier), roleName(Role::StockManager),
            roleName(Role::Pharmacist)};
}

QRgb roleColor(const QString& role)
{
    const std::optional<Role> known = AccessRights::roleNamed(role);
    if (!known)
        return unknownRoleColor;
    switch (*known) {
    case Role::Admin:
        return Palette::error;
    case Role::Cashier:
        return Palette::primary;
    case Role::StockManager:
        return Palette::secondary;
    case Role::Pharmacist:
        return Palette::teal;
    }
    return unknownRoleColor;
}

bool matchesSearch(const User& user, const QString& searchText)
{
    if (searchText.isEmpty())
        return true;
    const QString needle = searchText.toLower();
    return user.fullName.toLower().contains(needle) || user.username.toLower().contains(needle) ||
           user.email.toLower().contains(needle);
}

QList<User> filterUsers(const QList<User>& users, bool active, const QString& searchText)
{
    QList<User> out;
    for (const User& user : users) {
        if (user.isActive == active && matchesSearch(user, searchText))
            out.append(user);
    }
    return out;
}

QList<RoleDescription> roleDescriptions()
{
    return {
        {roleName(Role::Admin),
         QStringLiteral("admin_panel_settings"),
         {QStringLiteral("Full system access"), QStringLiteral("User management"),
          QStringLiteral("System configuration"), QStringLiteral("Database backup/restore"),
          QStringLiteral("View all reports"), QStringLiteral("Manage all modules")}},
        {roleName(Role::Cashier),
         QStringLiteral("point_of_sale"),
         {QStringLiteral("Process sales"), QStringLiteral("Generate receipts"),
          QStringLiteral("View own sales"), QStringLiteral("View inventory (read-only)"),
          QStringLiteral("Basic reports access")}},
        {roleName(Role::StockManager),
         QStringLiteral("inventory"),
         {QStringLiteral("Manage inventory"), QStringLiteral("Add/edit/delete drugs"),
          QStringLiteral("Stock adjustments"), QStringLiteral("View stock reports"),
          QStringLiteral("Manage suppliers")}},
        {roleName(Role::Pharmacist),
         QStringLiteral("local_pharmacy"),
         {QStringLiteral("Dispense prescription medicines"), QStringLiteral("Approve Class A and B supplies"),
          QStringLiteral("Patients and prescriptions"), QStringLiteral("Keep the registers"),
          QStringLiteral("Process sales")}},
    };
}

} // namespace Users
