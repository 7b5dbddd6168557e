#pragma once

#include "database/records.h"
#include "util/palette.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

// The widget-free rules of the users screen: role colours, the search filter of the two list tabs
// and what each role holds.
namespace Users {

// The roles an account can be given, in the order the dialogs offer them.
QStringList roles();

// Red, green, blue for the three roles (compared exactly); grey for any other text.
QRgb roleColor(const QString& role);
inline constexpr QRgb unknownRoleColor = Palette::textHint;

// The search of both list tabs: the lower-cased text, untrimmed, inside the lower-cased full name,
// username or e-mail. Phone and role are not searched. An empty text matches every row.
bool matchesSearch(const User& user, const QString& searchText);
// The rows of one tab (active or inactive), in list order, that match the search.
QList<User> filterUsers(const QList<User>& users, bool active, const QString& searchText);

// One role in the "Roles & Permissions" tab: the texts of the permissions it holds, from the
// permission table (AccessRights) and the roles' grants (AuthService::permissions).
struct RoleDescription {
    QString role;
    QString iconName;
    QStringList permissions;
};
QList<RoleDescription> roleDescriptions();

} // namespace Users
