#include "views/users/user_directory.h"

namespace users {

QStringList roles()
{
    return {adminRole, cashierRole, stockManagerRole};
}

QRgb roleColor(const QString& role)
{
    if (role == adminRole)
        return 0xFFF44336;
    if (role == cashierRole)
        return 0xFF2E7D32;
    if (role == stockManagerRole)
        return 0xFF1976D2;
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
        {adminRole,
         QStringLiteral("admin_panel_settings"),
         {QStringLiteral("Full system access"), QStringLiteral("User management"),
          QStringLiteral("System configuration"), QStringLiteral("Database backup/restore"),
          QStringLiteral("View all reports"), QStringLiteral("Manage all modules")}},
        {cashierRole,
         QStringLiteral("point_of_sale"),
         {QStringLiteral("Process sales"), QStringLiteral("Generate receipts"),
          QStringLiteral("View own sales"), QStringLiteral("View inventory (read-only)"),
          QStringLiteral("Basic reports access")}},
        {stockManagerRole,
         QStringLiteral("inventory"),
         {QStringLiteral("Manage inventory"), QStringLiteral("Add/edit/delete drugs"),
          QStringLiteral("Stock adjustments"), QStringLiteral("View stock reports"),
          QStringLiteral("Manage suppliers")}},
    };
}

} // namespace users
