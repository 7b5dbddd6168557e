#pragma once

#include <QString>

#include "services/startup.h"

class QTextStream;

// The passwords of the accounts a demo installation creates (admin, cashier, stockmanager) and
// how the person who asked for the demo learns each one.
struct DemoPasswords {
    struct Account {
        QString password;
        QString variable; // the environment variable it came from; empty: made for this run
    };
    Account admin;
    Account cashier;
    Account stockManager;

    // Each account's QUORVEL_INITIAL_*_PASSWORD when set in the environment, else a random
    // password made now (printed once, when the account is created).
    static DemoPasswords fromEnvironment();
    InitialPasswords initial() const { return {admin.password, cashier.password, stockManager.password}; }
};

// The --demo-data command line: writes the demo pharmacy into the installation's own database,
// quorvel_pharmacy.db inside documentsFolder, after the start-up seeding of every start, then
// tells how to sign in: for each demo account it created, the variable that holds its password or
// the password made for it (the only time a password is ever written out); an account that existed
// before keeps its own. It never touches a database that already holds a sale. Gives the process's
// exit code: 0 when written, 1 when refused or failed (the reason goes to err).
int writeDemoInstallation(const QString& documentsFolder, const DemoPasswords& passwords, QTextStream& out,
                          QTextStream& err);
