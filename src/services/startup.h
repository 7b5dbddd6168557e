#pragma once

#include "util/task_progress.h"

#include <QFuture>
#include <QString>
#include <mutex>

class AppDatabase;
class DatabaseError;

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

// The PostgreSQL server to work on (postgresql://user@host/database), or empty for the SQLite file
// in the documents folder: QUORVEL_DATABASE_URL, else databaseUrl in the start-up settings file
// (settingsFile, or the platform's "QuorvelPharmacy/startup.ini").
QString databaseUrl(const QString& settingsFile = {});

// The start-up settings file (settingsFile, or the platform's "QuorvelPharmacy/startup.ini") made
// readable by its owner only: it may hold the server's address with its password.
void protectStartupSettings(const QString& settingsFile = {});

// Makes sure a Cashier and a Stock Manager account exist, both or neither (one transaction).
// Never fails: an error is written to the console as "Error creating default users: " and the text.
QFuture<void> createDefaultUsers(AppDatabase& database, const InitialPasswords& passwords);

// The seeding of every start: initializeDefaultData, then createDefaultUsers, as one transaction
// (a start killed half-way leaves everything or nothing). Throws when the database cannot be
// opened or seeded.
void seedDatabase(AppDatabase& database, const InitialPasswords& passwords);

// What the opening of the database is doing at start-up (the upgrade of a large file takes
// seconds), for the window to show meanwhile: reported on the database worker, read anywhere.
class StartupProgress final {
public:
    void report(const QString& stage, qint64 done, qint64 total);
    // Empty while the opening has said nothing (a database that needs no upgrade).
    QString stage() const;
    // 0..1, or negative while the amount is not known.
    double fraction() const { return m_amount.fraction(); }

private:
    mutable std::mutex m_mutex;
    QString m_stage;
    TaskProgress m_amount;
};

struct StartupOutcome {
    // Why the database is open read-only ("the disk is full"), or empty.
    QString readOnlyReason;
};

// The database work of every start: what an interrupted restore left beside the file is dealt
// with, then the file is opened (made, or upgraded from an earlier version) and seeded. A file that
// can be read but not written (a full disk, a read-only file or folder, a lock held by another
// program beyond the busy timeout, a file of a later release) is opened read-only, so that staff
// can still look, report and back up. Throws when the file cannot be used at all.
StartupOutcome startDatabase(AppDatabase& database, const InitialPasswords& passwords);

// The reason a write failure makes the database read-only (NewerSchema's sentence for a database
// of a later release), or empty when the error is of another kind (a damaged file, say).
QString readOnlyReasonFor(const DatabaseError& error);
