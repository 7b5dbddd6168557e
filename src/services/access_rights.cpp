#include "services/access_rights.h"

#include <array>
#include <utility>

namespace {

const std::array<std::pair<Role, const char*>, 3> roleNames{{
    {Role::Admin, "Admin"},
    {Role::Cashier, "Cashier"},
    {Role::StockManager, "Stock Manager"},
}};

const std::array<std::pair<Permission, const char*>, 10> permissionKeys{{
    {Permission::Sales, "sales"},
    {Permission::ViewSales, "view_sales"},
    {Permission::Inventory, "inventory"},
    {Permission::ViewInventory, "view_inventory"},
    {Permission::ViewReports, "view_reports"},
    {Permission::ManageUsers, "manage_users"},
    {Permission::ManageSettings, "manage_settings"},
    {Permission::ApproveVoids, "approve_voids"},
    {Permission::ViewFinancials, "view_financials"},
    {Permission::ViewActivityLog, "view_activity_log"},
}};

} // namespace

namespace AccessRights {

QString roleName(Role role)
{
    for (const auto& [candidate, name] : roleNames) {
        if (candidate == role)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<Role> roleNamed(const QString& name)
{
    for (const auto& [role, text] : roleNames) {
        if (name == QLatin1String(text))
            return role;
    }
    return std::nullopt;
}

QString permissionKey(Permission permission)
{
    for (const auto& [candidate, key] : permissionKeys) {
        if (candidate == permission)
            return QString::fromLatin1(key);
    }
    return {};
}

std::optional<Permission> permissionWithKey(const QString& key)
{
    for (const auto& [permission, text] : permissionKeys) {
        if (key == QLatin1String(text))
            return permission;
    }
    return std::nullopt;
}

} // namespace AccessRights
