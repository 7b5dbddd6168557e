#pragma once

#include "database/database_error.h"

#include <QDate>
#include <QString>

class AppDatabase;

// A believable small pharmacy for trying the application out and for screenshots: a few hundred
// drugs over the ten default categories (some low in stock, some expiring or expired), each entered
// with its opening stock, about three months of sales by the seeded cashier with their items and
// stock movements, supplier deliveries every ten days or so and a few adjustments by the stock
// manager (so every batch's stock card explains its stock), a few of the last two weeks' sales
// voided or partly returned, two more accounts and a little activity log. Everything is dated
// relative to Clock::today() and drawn from a fixed seed,
// so the same day gives the same pharmacy.
namespace Demo {

constexpr quint64 defaultSeed = 20250114;
// Days of sales, ending with today.
constexpr int salesDays = 92;

// What fill() left in the database, for the console and the tests.
struct Summary {
    qint64 drugs = 0;
    qint64 users = 0;
    qint64 sales = 0;
    qint64 saleItems = 0;
    qint64 stockMovements = 0;
    qint64 deliveries = 0;
    qint64 deliveryLines = 0;
    qint64 adjustments = 0;
    qint64 activityRows = 0;
    qint64 lowStock = 0;     // at or below their reorder level, as every screen counts them
    qint64 expiringSoon = 0; // within the next 30 days
    qint64 expired = 0;
    QDate firstSaleDay;
    QDate lastSaleDay;
};

// The database already holds sales: demo rows would mix with a pharmacy's real business.
class AlreadyInUse final : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// Writes the demo pharmacy into a database the start-up seeding has prepared, as one transaction:
// all of it or, on any error, nothing. Throws AlreadyInUse when a sale exists.
Summary fill(AppDatabase& database, quint64 seed = defaultSeed);

// The summary as the lines the command line prints.
QStringList describe(const Summary& summary);

} // namespace Demo
