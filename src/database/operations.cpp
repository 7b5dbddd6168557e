#include "database/operations.h"

#include "database/operations_suppliers.h"
#include "database/period_index.h"
#include "database/stock_rules.h"

#include "database/database_error.h"
#include "database/password_hash.h"
#include "database/validation.h"
#include "util/clock.h"

#include <QHash>

namespace Ops {

QPair<QString, QVariantList> insertStatement(const TableInfo& table, const FieldValues& values,
                                             const QString& text)
{
    Validation::check(table, values, true, text);
    const ColumnValues columns = Companion::toColumns(table, values);
    if (columns.isEmpty())
        return {QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(table.name), {}};
    QStringList names, marks;
    QVariantList args;
    for (const auto& [name, value] : columns) {
        // A NULL for a column a later step added, without a default, is what leaving it out stores:
        // left out, the statement also fits a table of an earlier version (the upgrade's tests).
        if (const ColumnInfo* column = table.column(name);
            value.isNull() && column && column->since > 1 && !column->hasDefault())
            continue;
        names << QLatin1Char('"') + name + QLatin1Char('"');
        marks << QStringLiteral("?");
        args << value;
    }
    return {QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                .arg(table.name, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            args};
}

FieldValues heldValues(Connection& c, const TableInfo& table, FieldValues values)
{
    const int held = Migrations::versionAfter(c.upgrade().steps);
    for (qsizetype i = 0; i < values.size() && i < table.columns.size(); ++i)
        if (table.columns[i].since > held)
            values[i].reset();
    return values;
}

qint64 insert(Connection& c, const TableInfo& table, const FieldValues& values, const QString& text)
{
    const auto [sqlText, args] = insertStatement(table, heldValues(c, table, values), text);
    c.execute(sqlText, args);
    return c.lastInsertRowId();
}

qint64 updateById(Connection& c, const TableInfo& table, const FieldValues& values, const QString& text,
                  qint64 id)
{
    Validation::check(table, values, false, text);
    const ColumnValues columns = Companion::toColumns(table, heldValues(c, table, values));
    if (columns.isEmpty())
        return 0;
    QStringList sets;
    QVariantList args;
    for (const auto& [name, value] : columns) {
        sets << QLatin1Char('"') + name + QStringLiteral("\" = ?");
        args << value;
    }
    args << id;
    return c.execute(
        QStringLiteral("UPDATE \"%1\" SET %2 WHERE id = ?").arg(table.name, sets.join(QStringLiteral(", "))),
        args);
}

std::optional<User> findActiveUser(Connection& c, const QString& username, const QString& password)
{
    const auto user = c.selectOne<User>(
        QStringLiteral("SELECT * FROM users WHERE username = ? AND is_active = 1"), {username});
    if (!user) {
        PasswordHash::spendMatchTime(password); // an unknown name answers no sooner than a known one
        return std::nullopt;
    }
    if (!PasswordHash::matches(user->password, password))
        return std::nullopt;
    return user;
}

void recordSignIn(Connection& c, User& user, const QString& password)
{
    // A read-only database still lets staff sign in to look, report and back up.
    if (!c.readOnlyReason().isEmpty())
        return;
    const qint64 now = toEpochSeconds(Clock::now());
    if (PasswordHash::isOutdated(user.password)) {
        // The password is at hand only now: a first-version hash becomes a salted one. Only the
        // hash just checked is replaced, never one set meanwhile.
        const QString renewed = PasswordHash::make(password);
        if (c.execute(
                QStringLiteral("UPDATE users SET last_login = ?, password = ? WHERE id = ? AND password = ?"),
                {now, renewed, user.id, user.password}) > 0) {
            user.password = renewed;
            return;
        }
    }
    c.execute(QStringLiteral("UPDATE users SET last_login = ? WHERE id = ?"), {now, user.id});
}

std::optional<User> authenticateUser(Connection& c, const QString& username, const QString& password)
{
    std::optional<User> user = findActiveUser(c, username, password);
    if (user)
        recordSignIn(c, *user, password); // lastLogin stays the previous sign-in's
    return user;
}

// Finds inactive users too, unlike findActiveUser().
std::optional<User> getUserByUsername(Connection& c, const QString& username)
{
    return c.selectOne<User>(QStringLiteral("SELECT * FROM users WHERE username = ?"), {username});
}

std::optional<User> getUserById(Connection& c, qint64 id)
{
    return c.selectOne<User>(QStringLiteral("SELECT * FROM users WHERE id = ?"), {id});
}

QList<User> getAllUsers(Connection& c)
{
    return c.select<User>(Sql::allUsers);
}

QSet<QString> allUsernames(Connection& c)
{
    QSet<QString> names;
    c.forEachRow(QStringLiteral("SELECT username FROM users"), {}, nullptr,
                 [&names](const Row& row) { names.insert(row.text(0)); });
    return names;
}

bool hasUserWithRole(Connection& c, const QString& role)
{
    return c.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM users WHERE role = ?)"), {role})
               .toLongLong() != 0;
}

qint64 firstActiveUserWithRole(Connection& c, const QString& role)
{
    return c
        .scalar(QStringLiteral("SELECT COALESCE(MIN(id), 0) FROM users WHERE role = ? AND is_active = 1"),
                {role})
        .toLongLong();
}

User createUser(Connection& c, const UsersCompanion& companion)
{
    return insertReturning<User>(c, companion);
}

bool updateUser(Connection& c, const UsersCompanion& companion, qint64 id)
{
    return updateById(c, companion, id) > 0;
}

qint64 logActivity(Connection& c, const ActivityLogsCompanion& companion)
{
    return insert(c, companion);
}

std::optional<Setting> getSetting(Connection& c, const QString& key)
{
    return c.selectOne<Setting>(QStringLiteral("SELECT * FROM settings WHERE \"key\" = ?"), {key});
}

// Inserts the setting on first use and overwrites it afterwards. The lookup and the write are
// separate statements, so the choice between them holds only while nobody else adds or removes the
// key in between.
void setSetting(Connection& c, const QString& key, const QString& value, const QString& type)
{
    const QDateTime now = Clock::now();
    if (!getSetting(c, key)) {
        insert(c, SettingsCompanion{.key = key, .value = value, .type = type, .updatedAt = now});
        return;
    }
    // This companion serves only for validation. The statement is written out because settings are
    // found by key, while updateById() finds rows by id.
    SettingsCompanion changes{.value = value, .type = type, .updatedAt = now};
    Validation::check(changes, false);
    c.execute(QStringLiteral("UPDATE settings SET value = ?, type = ?, updated_at = ? WHERE \"key\" = ?"),
              {value, type, toEpochSeconds(now), key});
}

std::optional<Drug> getDrugById(Connection& c, qint64 id)
{
    return c.selectOne<Drug>(QStringLiteral("SELECT * FROM drugs WHERE id = ?"), {id});
}

Drug createDrug(Connection& c, const DrugsCompanion& companion)
{
    const Drug stored = insertReturning<Drug>(c, companion);
    linkSuppliers(c);
    return stored.supplierId ? stored : *getDrugById(c, stored.id); // with the supplier record it names
}

bool updateDrug(Connection& c, const DrugsCompanion& companion, qint64 id)
{
    if (updateById(c, companion.withUpdatedAt(Clock::now()), id) == 0)
        return false;
    if (companion.supplier) {
        // The supplier text may name another supplier now.
        c.execute(QStringLiteral("UPDATE drugs SET supplier_id = NULL WHERE id = ?"), {id});
        linkSuppliers(c);
    }
    return true;
}

qint64 deleteDrug(Connection& c, qint64 id, qint64 userId)
{
    const DrugRegister::Batch before = registerBatch(c, id);
    const qint64 deleted = c.execute(QStringLiteral("DELETE FROM drugs WHERE id = ?"), {id});
    if (deleted > 0)
        noteBatchDeleted(c, before, userId);
    return deleted;
}

QList<Drug> getAllDrugs(Connection& c)
{
    return c.select<Drug>(Sql::allDrugs);
}

qint64 countDrugs(Connection& c)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM drugs")).toLongLong();
}

QList<DrugCategory> getAllCategories(Connection& c)
{
    return c.select<DrugCategory>(Sql::allCategories);
}

QList<qint64> completeSale(Connection& c, qint64 saleId, const QList<SaleItemsCompanion>& items,
                           qint64 movementUserId, const DrugRegister::Context& context)
{
    const QDateTime now = Clock::now();
    QHash<qint64, qint64> lowered; // units this sale has taken so far, by drug
    QList<qint64> ids;
    for (SaleItemsCompanion item : items) {
        item.saleId = saleId;
        ids << insert(c, item);
        const qint64 drugId = item.drugId.value_or(0);
        const qint64 quantity = item.quantity.value_or(0);
        // The cart checked the stock when the line was made; another window or till may have sold
        // since. Checked and lowered in one statement, under the transaction's write lock.
        const QVariant newStock =
            c.scalar(QStringLiteral("UPDATE drugs SET quantity = quantity - ?, updated_at = ? "
                                    "WHERE id = ? AND quantity >= ? RETURNING quantity"),
                     {quantity, now, drugId, quantity});
        if (!newStock.isValid()) {
            const auto drug = getDrugById(c, drugId);
            if (!drug)
                continue; // deleted since it was added to the cart: the item stays, no stock change
            // What the shelf held before this sale: the cart's lines of one batch count together.
            throw NotEnoughStock(item.drugName.value_or(drug->name), drug->quantity + lowered.value(drugId));
        }
        lowered[drugId] += quantity;
        recordMovement(c,
                       StockMovementsCompanion{.drugId = drugId,
                                               .movementType = StockRules::MovementType::out,
                                               .quantity = quantity,
                                               .previousStock = newStock.toLongLong() + quantity,
                                               .newStock = newStock.toLongLong(),
                                               .reason = std::optional(StockRules::Reason::sale(saleId)),
                                               .userId = movementUserId},
                       context);
    }
    return ids;
}

// Both ends are inclusive and follow the time zone of the given time: any moment on 14 March gives
// 00:00:00 to 23:59:59 of that day.
QPair<QDateTime, QDateTime> todayBounds(const QDateTime& now)
{
    // Dates are stored in whole seconds: the last second before the next midnight closes the day,
    // so a sale at 00:00:00 belongs to one day only (and a day with a clock change keeps its length).
    return {now.date().startOfDay(), now.date().addDays(1).startOfDay().addSecs(-1)};
}

double getTodayTotalSales(Connection& c)
{
    const auto [start, end] = todayBounds(Clock::now());
    const qint64 from = toEpochSeconds(start);
    const qint64 to = toEpochSeconds(end);
    double total = 0;
    for (const IdRange& range : c.periods().sales(c, from, to)) {
        c.forEachRow(
            QStringLiteral("SELECT final_amount FROM sales WHERE id >= ? AND id <= ? AND sale_date >= ? "
                           "AND sale_date <= ? AND is_cancelled = 0 ORDER BY id"),
            {range.first, range.last, from, to}, nullptr, [&](const Row& row) { total += row.real(0); },
            Fetch::Planned);
    }
    return total;
}

} // namespace Ops
