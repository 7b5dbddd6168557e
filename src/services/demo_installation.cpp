#include "services/demo_installation.h"

#include "database/app_database.h"
#include "database/database_error.h"
#include "services/demo_data.h"
#include "services/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <sqlite3.h>

namespace {

// Owns one read-only handle for the look before anything is written.
class ReadOnlyFile final {
public:
    explicit ReadOnlyFile(const QString& path)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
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

} // namespace

bool databaseHoldsSales(const QString& path)
{
    ReadOnlyFile file(path);
    // A file the application has not yet prepared has no sales table, hence no sales.
    if (file.integer("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'sales'") == 0)
        return false;
    return file.integer("SELECT EXISTS (SELECT 1 FROM sales)") != 0;
}

int writeDemoInstallation(const QString& documentsFolder, const InitialPasswords& passwords, QTextStream& out,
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
            throw DatabaseError(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(documentsFolder)));
        out << "Writing demo data to " << QDir::toNativeSeparators(path) << Qt::endl;
        AppDatabase database(AppDatabase::openConnection([documentsFolder] { return documentsFolder; }));
        seedDatabase(database, passwords);
        const Demo::Summary summary = Demo::fill(database);
        for (const QString& line : Demo::describe(summary))
            out << line << '\n';
        out << "Sales were made by the seeded account \"cashier\". Start the application and sign in with the "
               "initial passwords (see --help)."
            << Qt::endl;
        return 0;
    } catch (const Demo::AlreadyInUse&) {
        refuse(err, path);
        return 1;
    } catch (const std::exception& e) {
        err << "No demo data was written: " << errorText(e) << Qt::endl;
        return 1;
    }
}
