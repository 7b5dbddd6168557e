#include "services/access_rights.h"

#include <array>
#include <utility>

namespace {

const std::array<std::pair<Role, const char*>, 3> roleNames{{
    {Role::Admin, "Admin"},
    {Role::Cashier, "Cashier"},
    {Role::StockManager, "Stock Manager"},
}};

struct PermissionEntry {
    Permission permission;
    const char* key;
    const char* text; // what it grants, as the "Roles & Permissions" tab lists it
};

const std::array<PermissionEntry, 11> permissionTable{{
    {Permission::Sales, "sales", "Sell at the counter, print receipts, cash up own sales"},
    {Permission::ViewSales, "view_sales", "Look at recorded sales"},
    {Permission::Inventory, "inventory",
     "Add, edit and delete drugs; deliveries, adjustments and stock takes"},
    {Permission::ViewInventory, "view_inventory", "Look at the drug catalogue"},
    {Permission::ViewReports, "view_reports", "Open the reports"},
    {Permission::ManageUsers, "manage_users", "Manage user accounts"},
    {Permission::ManageSettings, "manage_settings", "Change the settings; back up and restore the database"},
    {Permission::ApproveVoids, "approve_voids",
     "Void sales and take items back; approve another user's request"},
    {Permission::ViewFinancials, "view_financials", "See profit and loss, and the sales of any period"},
    {Permission::ViewActivityLog, "view_activity_log", "Read the activity log"},
    {Permission::Buying, "buying",
     "Suppliers, purchase orders, supplier invoices and payments, returns to suppliers"},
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

QList<Permission> allPermissions()
{
    QList<Permission> all;
    for (const PermissionEntry& entry : permissionTable)
        all.append(entry.permission);
    return all;
}

QString permissionKey(Permission permission)
{
    for (const PermissionEntry& entry : permissionTable) {
        if (entry.permission == permission)
            return QString::fromLatin1(entry.key);
    }
    return {};
}

QString permissionText(Permission permission)
{
    for (const PermissionEntry& entry : permissionTable) {
        if (entry.permission == permission)
            return QString::fromUtf8(entry.text);
    }
    return {};
}

std::optional<Permission> permissionWithKey(const QString& key)
{
    for (const PermissionEntry& entry : permissionTable) {
        if (key == QLatin1String(entry.key))
            return entry.permission;
    }
    return std::nullopt;
}

} // namespace AccessRights
