#pragma once

#include "database/connection.h"
#include "database/operations_registers.h"
#include "database/records.h"
#include "database/stock_rules.h"

#include <QDateTime>
#include <QSet>
#include <optional>

// The data operations, written once as synchronous functions that run on the database worker
// with the connection. AppDatabase queues them as jobs; a transaction calls several in one job.
namespace Ops {

// ---- generic writes over partial records (validated first) ----
// Validates for insert and builds the INSERT statement of the present columns.
QPair<QString, QVariantList> insertStatement(const TableInfo& table, const FieldValues& values,
                                             const QString& text);
// The values as the connection's database can hold them: one held at an earlier version (the
// tests' and the benchmarks' old files) is written as that version wrote it, without the columns
// a later version added. Every write over partial records goes through here.
FieldValues heldValues(Connection& c, const TableInfo& table, FieldValues values);
qint64 insert(Connection& c, const TableInfo& table, const FieldValues& values, const QString& text);
template <class Companion> qint64 insert(Connection& c, const Companion& companion)
{
    return insert(c, Companion::table(), companion.values(), companion.toString());
}
// Inserts and reads the stored row back in the same statement.
template <class Record, class Companion> Record insertReturning(Connection& c, const Companion& companion);
// Updates the present fields of the row with that id; gives the number of changed rows.
qint64 updateById(Connection& c, const TableInfo& table, const FieldValues& values, const QString& text,
                  qint64 id);
template <class Companion> qint64 updateById(Connection& c, const Companion& companion, qint64 id)
{
    return updateById(c, Companion::table(), companion.values(), companion.toString(), id);
}

// ---- accounts, activity, settings rows ----
// The active account with this user name and password; a first-version password hash is replaced
// by a salted one (PasswordHash) as the sign-in time is written. The row as it was before the
// sign-in (lastLogin the previous one), with the password hash now stored.
std::optional<User> authenticateUser(Connection& c, const QString& username, const QString& password);
// The active account with exactly this user name and password, as the sign-in checks them; writes nothing.
std::optional<User> findActiveUser(Connection& c, const QString& username, const QString& password);
// After the password of the user was found right: writes the sign-in time, and replaces a
// first-version password hash by a salted one (user.password then holds it).
void recordSignIn(Connection& c, User& user, const QString& password);
std::optional<User> getUserByUsername(Connection& c, const QString& username);
std::optional<User> getUserById(Connection& c, qint64 id);
QList<User> getAllUsers(Connection& c);
QSet<QString> allUsernames(Connection& c);
// Whether any account, active or not, has the role.
bool hasUserWithRole(Connection& c, const QString& role);
// The lowest id of an active account with the role; 0 when there is none.
qint64 firstActiveUserWithRole(Connection& c, const QString& role);
User createUser(Connection& c, const UsersCompanion& companion);
bool updateUser(Connection& c, const UsersCompanion& companion, qint64 id);
qint64 logActivity(Connection& c, const ActivityLogsCompanion& companion);
std::optional<Setting> getSetting(Connection& c, const QString& key);
void setSetting(Connection& c, const QString& key, const QString& value, const QString& type);

// ---- inventory ----
std::optional<Drug> getDrugById(Connection& c, qint64 id);
Drug createDrug(Connection& c, const DrugsCompanion& companion);
bool updateDrug(Connection& c, const DrugsCompanion& companion, qint64 id);
// A register batch that still holds stock leaves its page of the classified drugs book, by userId.
qint64 deleteDrug(Connection& c, qint64 id, qint64 userId = 0);
QList<Drug> getAllDrugs(Connection& c);
qint64 countDrugs(Connection& c);
QList<DrugCategory> getAllCategories(Connection& c);

// ---- sales ----
// Stores the items of a sale in order and, for each drug that still exists, lowers its stock and
// writes an "OUT" movement recorded under movementUserId (with its entry in the classified drugs
// book for a register drug, as `context` says). Throws NotEnoughStock, having stored part of the
// sale, when a line asks for more than is left: the caller's transaction then stores none. Gives
// the stored items' ids, in order.
QList<qint64> completeSale(Connection& c, qint64 saleId, const QList<SaleItemsCompanion>& items,
                           qint64 movementUserId, const DrugRegister::Context& context = {});
double getTodayTotalSales(Connection& c);
// The day of `now`: its local midnight and its last second, both included (whole seconds: the
// same as midnight up to the next midnight, not included).
QPair<QDateTime, QDateTime> todayBounds(const QDateTime& now);

} // namespace Ops

// SQL shared by the one-shot and live forms of the same read.
namespace Sql {
inline const QString allUsers = QStringLiteral("SELECT * FROM users ORDER BY id");
inline const QString allDrugs = QStringLiteral("SELECT * FROM drugs ORDER BY id");
// StockRules::lowStockRule; the expiring condition is bound to the expiry bound.
inline const QString lowStockCondition = QStringLiteral("quantity <= reorder_level");
inline const QString expiringCondition = QStringLiteral("expiry_date <= ?");
inline const QString lowStockDrugs =
    QStringLiteral("SELECT * FROM drugs WHERE quantity <= reorder_level ORDER BY id");
inline const QString expiringDrugs = QStringLiteral("SELECT * FROM drugs WHERE expiry_date <= ? ORDER BY id");
inline const QString allCategories = QStringLiteral("SELECT * FROM drug_categories ORDER BY id");
inline const QString salesBetweenCondition =
    QStringLiteral("sale_date >= ? AND sale_date <= ? AND is_cancelled = 0");
inline const QString salesBetween = QStringLiteral(
    "SELECT * FROM sales WHERE sale_date >= ? AND sale_date <= ? AND is_cancelled = 0 ORDER BY id");
inline const QString allSaleItems = QStringLiteral("SELECT * FROM sale_items ORDER BY id");
inline const QString activityLogsNewestFirst =
    QStringLiteral("SELECT * FROM activity_logs ORDER BY timestamp DESC, id DESC");
} // namespace Sql

template <class Record, class Companion>
Record Ops::insertReturning(Connection& c, const Companion& companion)
{
    const auto [sqlText, args] = insertStatement(
        Companion::table(), heldValues(c, Companion::table(), companion.values()), companion.toString());
    std::optional<Record> stored;
    c.forEachRow(sqlText + QStringLiteral(" RETURNING *"), args, &Record::table(),
                 [&](const Row& row) { stored = Record::fromRow(row); });
    return *stored;
}
