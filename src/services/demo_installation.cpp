#include "services/demo_installation.h"

#include "database/app_database.h"
#include "database/database_error.h"
#include "services/demo_data.h"
#include "services/startup.h"
#include "util/futures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>
#include <sqlite3.h>

namespace {

// Owns one read-only handle for the look before anything is written.
class ReadOnlyFile final {
public:
    explicit ReadOnlyFile(const QString& path)
    {
        const int rc =
            sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        if (rc != SQLITE_OK)
            fail();
    }
    ~ReadOnlyFile() { sqlite3_close(m_db); }
    Q_DISABLE_COPY_MOVE(ReadOnlyFile)

    qint64 integer(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            fail();
        const int rc = sqlite3_step(statement);
        const qint64 value = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
        sqlite3_finalize(statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail();
        return value;
    }

private:
    [[noreturn]] void fail()
    {
        throw DatabaseError(m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory"));
    }
    sqlite3* m_db = nullptr;
};

void refuse(QTextStream& err, const QString& path)
{
    err << "The database already holds sales, so no demo data was written; nothing was changed.\n"
        << "Demo data only goes into a new installation or one without sales.\n"
        << "File: " << QDir::toNativeSeparators(path) << Qt::endl;
}

// A password nobody can guess, easy to type from the console: no look-alike letters or digits.
QString madePassword()
{
    static const QString alphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyz23456789");
    QString password;
    for (int i = 0; i < 12; ++i)
        password += alphabet[int(QRandomGenerator::system()->bounded(quint32(alphabet.size())))];
    return password;
}

DemoPasswords::Account accountFromEnvironment(const char* variable)
{
    if (qEnvironmentVariableIsSet(variable) && !qEnvironmentVariable(variable).isEmpty())
        return {qEnvironmentVariable(variable), QString::fromLatin1(variable)};
    return {madePassword(), {}};
}

QSet<QString> usernames(AppDatabase& database)
{
    return Futures::waitFor(database.run([](Connection& c) {
        QSet<QString> names;
        c.forEachRow(QStringLiteral("SELECT username FROM users"), {}, nullptr,
                     [&names](const Row& row) { names.insert(row.text(0)); });
        return names;
    }));
}

// How to sign in to each demo account after the seeding.
void writeSignIn(QTextStream& out, const DemoPasswords& passwords, const QSet<QString>& before,
                 const QSet<QString>& after)
{
    const std::tuple<QString, QString, const DemoPasswords::Account*> accounts[] = {
        {QStringLiteral("admin"), QStringLiteral("Admin"), &passwords.admin},
        {QStringLiteral("cashier"), QStringLiteral("Cashier"), &passwords.cashier},
        {QStringLiteral("stockmanager"), QStringLiteral("Stock Manager"), &passwords.stockManager},
    };
    out << "Sign in to the demo as one of these accounts:\n";
    for (const auto& [username, role, account] : accounts) {
        if (!after.contains(username))
            continue;
        out << "  " << username << " (" << role << "): ";
        if (before.contains(username))
            out << "an account from before, with its own password\n";
        else if (!account->variable.isEmpty())
            out << "the password you set in " << account->variable << '\n';
        else
            out << "password " << account->password << " (made for this demo; shown only this once)\n";
    }
    out.flush();
}

} // namespace

DemoPasswords DemoPasswords::fromEnvironment()
{
    return {accountFromEnvironment("QUORVEL_INITIAL_ADMIN_PASSWORD"),
            accountFromEnvironment("QUORVEL_INITIAL_CASHIER_PASSWORD"),
            accountFromEnvironment("QUORVEL_INITIAL_STOCK_MANAGER_PASSWORD")};
}

bool databaseHoldsSales(const QString& path)
{
    ReadOnlyFile file(path);
    // A file the application has not yet prepared has no sales table, hence no sales.
    if (file.integer("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'sales'") == 0)
        return false;
    return file.integer("SELECT EXISTS (SELECT 1 FROM sales)") != 0;
}

int writeDemoInstallation(const QString& documentsFolder, const DemoPasswords& passwords, QTextStream& out,
                          QTextStream& err)
{
    if (documentsFolder.isEmpty()) {
        err << "The documents folder could not be found; no demo data was written." << Qt::endl;
        return 1;
    }
    const QString path = QDir(documentsFolder).filePath(QString::fromLatin1(AppDatabase::fileName));
    try {
        // Looked at before the application's own connection opens it: that opening may already
        // write (schema, seeding), and a database with sales must stay exactly as it is.
        if (QFileInfo::exists(path) && databaseHoldsSales(path)) {
            refuse(err, path);
            return 1;
        }
        if (!QDir().mkpath(documentsFolder))
            throw DatabaseError(
                QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(documentsFolder)));
        out << "Writing demo data to " << QDir::toNativeSeparators(path) << Qt::endl;
        AppDatabase database(AppDatabase::openConnection([documentsFolder] { return documentsFolder; }));
        const QSet<QString> before = usernames(database);
        seedDatabase(database, passwords.initial());
        const Demo::Summary summary = Demo::fill(database);
        for (const QString& line : Demo::describe(summary))
            out << line << '\n';
        out << "Sales were made by the seeded account \"cashier\". Start the application to try it out.\n";
        writeSignIn(out, passwords, before, usernames(database));
        return 0;
    } catch (const Demo::AlreadyInUse&) {
        refuse(err, path);
        return 1;
    } catch (const std::exception& e) {
        err << "No demo data was written: " << errorText(e) << Qt::endl;
        return 1;
    }
}
