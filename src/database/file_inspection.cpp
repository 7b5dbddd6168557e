#include "database/file_inspection.h"

#include "database/database_error.h"

#include <QFile>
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

} // namespace

bool databaseHoldsSales(const QString& path)
{
    ReadOnlyFile file(path);
    // A file the application has not yet prepared has no sales table, hence no sales.
    if (file.integer("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'sales'") == 0)
        return false;
    return file.integer("SELECT EXISTS (SELECT 1 FROM sales)") != 0;
}
