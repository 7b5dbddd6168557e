#pragma once

#include <QFuture>
#include <QString>

class AppDatabase;

// The initial passwords of the three seeded accounts: start-up settings, never literals in the
// seeding logic and never logged. Defaults, then the settings file, then the environment
// (QUORVEL_INITIAL_ADMIN_PASSWORD, QUORVEL_INITIAL_CASHIER_PASSWORD,
// QUORVEL_INITIAL_STOCK_MANAGER_PASSWORD) decide.
struct InitialPasswords {
    QString admin;
    QString cashier;
    QString stockManager;

    static InitialPasswords defaults();
    // settingsFile: an INI file with initialAdminPassword, initialCashierPassword and
    // initialStockManagerPassword; empty means the platform's "QuorvelPharmacy/startup.ini".
    static InitialPasswords load(const QString& settingsFile = {});
};

// Makes sure a Cashier and a Stock Manager account exist. Never fails: an error is written to the
// console as "Error creating default users: " and the text.
QFuture<void> createDefaultUsers(AppDatabase& database, const InitialPasswords& passwords);

// The seeding of every start: initializeDefaultData, then createDefaultUsers, each awaited.
// Throws when the database cannot be opened or seeded.
void seedDatabase(AppDatabase& database, const InitialPasswords& passwords);
