#pragma once

#include "database/connection.h"

#include <QString>
#include <QStringList>

// The data every installation needs, created when missing at each start.
namespace Seeding {

const QStringList& defaultCategoryNames();

// Seeded e-mail addresses (5 to 100 characters, as the users table asks).
inline const QString adminEmail = QStringLiteral("admin@quorvelpharmacy.co.ug");
inline const QString cashierEmail = QStringLiteral("cashier@quorvelpharmacy.co.ug");
inline const QString stockManagerEmail = QStringLiteral("stock@quorvelpharmacy.co.ug");

// The "admin" account when missing, each default category when missing, the three tax categories
// while there is none, the seven settings rows, and the dispensing lists.
void initializeDefaultData(Connection& c, const QString& adminPassword);
// The legal classes (Uganda's) and the shorthand of directions, once: while the classes are empty.
// Nothing on a database of a version before they came.
void seedDispensingLists(Connection& c);

} // namespace Seeding
