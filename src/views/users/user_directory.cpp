#include "views/users/user_directory.h"

#include "services/access_rights.h"
#include "services/auth_service.h"
#include "util/palette.h"

using AccessRights::roleName;

namespace Users {

QStringList roles()
{
    return {roleName(Role::Admin), roleName(Role::Cashier), roleName(Role::StockManager)};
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
    const std::pair<Role, QString> roleIcons[] = {
        {Role::Admin, QStringLiteral("admin_panel_settings")},
        {Role::Cashier, QStringLiteral("point_of_sale")},
        {Role::StockManager, QStringLiteral("inventory")},
    };
    QList<RoleDescription> out;
    for (const auto& [role, icon] : roleIcons) {
        RoleDescription description{roleName(role), icon, {}};
        const Permissions granted = AuthService::permissions(role);
        for (Permission permission : AccessRights::allPermissions()) {
            if (granted.testFlag(permission))
                description.permissions.append(AccessRights::permissionText(permission));
        }
        out.append(description);
    }
    return out;
}

} // namespace Users
