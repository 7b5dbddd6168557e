#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <optional>

// The roles an account can hold and the permissions a role grants. What each role holds is decided
// in one place, AuthService::permissions(); screens, the sidebar and the dashboard ask for a
// Permission, never for a role or a text.
//
// A new permission: add it below (the next free bit), give it a key and a text in access_rights.cpp, grant
// it to the roles that hold it in AuthService::permissions(). The administrator holds every
// permission, present and future.
enum class Role {
    Admin,
    Cashier,
    StockManager,
};

enum class Permission : unsigned {
    Sales = 1u << 0,           // sell at the counter
    ViewSales = 1u << 1,       // look at recorded sales
    Inventory = 1u << 2,       // add, edit and delete drugs
    ViewInventory = 1u << 3,   // look at the drug catalogue
    ViewReports = 1u << 4,     // the reports screen
    ManageUsers = 1u << 5,     // the users screen
    ManageSettings = 1u << 6,  // the settings screen, backup and restore
    ApproveVoids = 1u << 7,    // void a recorded sale or take items back, and approve another user's request
    ViewFinancials = 1u << 8,  // profit and loss, and the sales of any period in the reports
    ViewActivityLog = 1u << 9, // the activity log
    Buying = 1u << 10,         // suppliers, purchase orders, what is owed to suppliers, returns to them
};
Q_DECLARE_FLAGS(Permissions, Permission)
Q_DECLARE_OPERATORS_FOR_FLAGS(Permissions)

namespace AccessRights {

// The stored texts of the roles: "Admin", "Cashier", "Stock Manager" (exact, case and space count).
QString roleName(Role role);
// The role whose stored text is exactly `name`; none for any other text ("admin" included).
std::optional<Role> roleNamed(const QString& name);

// Every permission, in the order of the enum.
QList<Permission> allPermissions();
// The permission's key ("sales", "view_reports", ...), as the session's keyed questions name it.
QString permissionKey(Permission permission);
// What the permission grants, in a few words ("Open the reports").
QString permissionText(Permission permission);
// The permission with exactly this key; none for any other text.
std::optional<Permission> permissionWithKey(const QString& key);

} // namespace AccessRights
