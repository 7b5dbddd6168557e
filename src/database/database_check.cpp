#include "database/database_check.h"

#include "database/database_error.h"
#include "database/migrations.h"
#include "database/schema.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <sqlite3.h>

namespace DatabaseCheck {
namespace {

// One read-only connection, closed with the object.
class Reader final {
public:
    explicit Reader(const QByteArray& uriOrName, int flags)
    {
        // SQLite normally hands back a handle even when opening fails, so it must still be closed,
        // and its message copied before that. Setting it to null afterwards is what isOpen reports
        // and keeps the destructor from closing it twice.
        if (sqlite3_open_v2(uriOrName.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~Reader() { sqlite3_close(m_db); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    const QString& error() const { return m_error; }
    sqlite3* handle() { return m_db; }

    // Calls visit for every row; false when the statement fails.
    bool query(const QString& sql, const std::function<void(sqlite3_stmt*)>& visit)
    {
        sqlite3_stmt* statement = nullptr;
        // On failure SQLite leaves the statement null, so there is nothing to finalize on this
        // path.
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            return false;
        int rc;
        // Rows already visited stay visited if a later step fails, so a caller must discard what
        // it gathered when query gives false, as column and schemaObjects do.
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            visit(statement);
        // Must come before the connection closes: sqlite3_close refuses while a statement is still
        // open.
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE;
    }
    // The first column of every row as text.
    std::optional<QStringList> column(const QString& sql)
    {
        QStringList out;
        if (!query(sql, [&out](sqlite3_stmt* s) { out << text(s, 0); }))
            return std::nullopt;
        return out;
    }

    static QString text(sqlite3_stmt* statement, int column)
    {
        // A NULL value has no text and a length of 0, and so becomes an empty string.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    }

private:
    sqlite3* m_db = nullptr;
    QString m_error;
};

struct SchemaObject {
    QString type;
    // For an index, the table it belongs to; for a table, its own name.
    QString table;
    QString sql; // whitespace collapsed; empty for the indexes SQLite makes itself
};

std::optional<QHash<QString, SchemaObject>> schemaObjects(Reader& db)
{
    QHash<QString, SchemaObject> out;
    const bool ok = db.query(
        QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"), [&out](sqlite3_stmt* s) {
            out.insert(Reader::text(s, 1),
                       {Reader::text(s, 0), Reader::text(s, 2), Reader::text(s, 3).simplified()});
        });
    return ok ? std::optional(out) : std::nullopt;
}

// What a file of this system holds at each version, made by the same statements that make and
// upgrade one: index 0 is version 1.
const QList<QHash<QString, SchemaObject>>& ownSchemas()
{
    static const QList<QHash<QString, SchemaObject>> own = [] {
        QList<QHash<QString, SchemaObject>> out;
        for (int version = 1; version <= Schema::version; ++version) {
            Reader memory(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            for (const QString& statement : Migrations::fileStatements(version))
                sqlite3_exec(memory.handle(), statement.toUtf8().constData(), nullptr, nullptr, nullptr);
            out << schemaObjects(memory).value_or(QHash<QString, SchemaObject>());
        }
        return out;
    }();
    return own;
}

QString checkSchema(Reader& db, int version)
{
    const auto found = schemaObjects(db);
    if (!found)
        return QStringLiteral("The file is not a Quorvel Pharmacy database");
    const QHash<QString, SchemaObject>& own = ownSchemas()[version - 1];
    for (auto it = own.constBegin(); it != own.constEnd(); ++it)
        if (it->type == QLatin1String("table") && !found->contains(it.key()))
            return QStringLiteral("The file has no table %1").arg(it.key());
    for (auto it = found->constBegin(); it != found->constEnd(); ++it) {
        const QString& name = it.key();
        // Statistics that ANALYZE keeps only guide SQLite's choice of query plan.
        if (it->type == QLatin1String("table") && name.startsWith(QLatin1String("sqlite_stat")))
            continue;
        const auto ownObject = own.constFind(name);
        if (ownObject == own.constEnd() || ownObject->type != it->type || ownObject->table != it->table)
            return QStringLiteral("The file holds an object this system does not make: %1 %2")
                .arg(it->type, name);
        if (ownObject->sql != it->sql) {
            if (it->type == QLatin1String("table"))
                return QStringLiteral("The table %1 does not have the columns of this system").arg(name);
            return QStringLiteral("The file holds an object this system does not make: %1 %2")
                .arg(it->type, name);
        }
    }
    return {};
}

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// Every numeric column holds numbers of its kind: one scan per table of the version. The file's
// schema has been found to be this system's own by now, so the columns' types are read from it.
QString checkValueTypes(Reader& db, int version)
{
    QStringList tables;
    const QHash<QString, SchemaObject>& own = ownSchemas()[version - 1];
    for (auto it = own.constBegin(); it != own.constEnd(); ++it)
        if (it->type == QLatin1String("table") && !it.key().startsWith(QLatin1String("sqlite_")))
            tables << it.key();
    tables.sort();
    for (const QString& table : std::as_const(tables)) {
        QStringList cases;
        const bool read =
            db.query(QStringLiteral("SELECT name, type, \"notnull\" FROM pragma_table_info('%1')").arg(table),
                     [&cases](sqlite3_stmt* s) {
                         const QString name = Reader::text(s, 0);
                         const QString type = Reader::text(s, 1);
                         QString allowed;
                         if (type == QLatin1String("INTEGER"))
                             allowed = QStringLiteral("'integer'");
                         else if (type == QLatin1String("REAL"))
                             allowed = QStringLiteral("'real', 'integer'");
                         else
                             return;
                         if (sqlite3_column_int(s, 2) == 0)
                             allowed += QStringLiteral(", 'null'");
                         cases << QStringLiteral("WHEN typeof(%1) NOT IN (%2) THEN '%3|%4'")
                                      .arg(quoted(name), allowed, name, type);
                     });
        if (!read)
            return QStringLiteral("The table %1 cannot be read").arg(table);
        if (cases.isEmpty())
            continue;
        const QString sql =
            QStringLiteral("SELECT bad FROM (SELECT CASE %1 END AS bad FROM %2) WHERE bad IS NOT NULL "
                           "LIMIT 1")
                .arg(cases.join(QLatin1Char(' ')), quoted(table));
        const auto bad = db.column(sql);
        if (!bad)
            return QStringLiteral("The table %1 cannot be read").arg(table);
        if (!bad->isEmpty()) {
            const QStringList column = bad->first().split(QLatin1Char('|'));
            return QStringLiteral("The column %1.%2 holds values that are not %3")
                .arg(table, column[0],
                     column[1] == QLatin1String("INTEGER") ? QStringLiteral("integers")
                                                           : QStringLiteral("numbers"));
        }
    }
    return {};
}

// A schema problem that means the file is not one of this system's at all (rather than one of its
// files changed by hand).
bool isForeign(const QString& schemaProblem)
{
    // Tied to the opening words of checkSchema's messages: rewording those changes how a file is
    // classed.
    return schemaProblem.startsWith(QLatin1String("The file is not a ")) ||
           schemaProblem.startsWith(QLatin1String("The file has no table "));
}

// Ids far beyond what years of business use (2^62): a counter there is one written by hand.
constexpr qint64 exhaustedIdCounter = qint64(1) << 62;

// What kind of file a refusal found, for the sentences a restore shows.
enum class Finding { Fine, Foreign, Newer, Other };

QString check(const QString& path, bool values, Newer newer, Finding* finding = nullptr)
{
    Finding ignored = Finding::Fine;
    Finding& kind = finding ? *finding : ignored;
    kind = Finding::Other;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("The file cannot be read");
        if (file.read(16) != QByteArray("SQLite format 3\0", 16)) {
            kind = Finding::Foreign;
            return QStringLiteral("The file is not a Quorvel Pharmacy database");
        }
    }
    // Immutable: nothing of the file is changed, and no journal or WAL beside it is read.
    const QByteArray uri =
        QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toUtf8() + "?mode=ro&immutable=1";
    Reader db(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (!db.isOpen())
        return QStringLiteral("The file cannot be opened: ") + db.error();
    if (db.column(QStringLiteral("PRAGMA integrity_check")) != QStringList{QStringLiteral("ok")})
        return QStringLiteral("The file is damaged (integrity check failed)");
    const std::optional<QStringList> recorded = db.column(QStringLiteral("PRAGMA user_version"));
    const qint64 version = recorded ? recorded->value(0).toLongLong() : 0;
    if (version > Schema::version) {
        // A later release marks its files with a higher number and keeps our tables (its steps
        // only add); a file without them is another program's, whatever its number.
        const bool later = !isForeign(checkSchema(db, Schema::version));
        kind = later ? Finding::Newer : Finding::Foreign;
        if (later && newer == Newer::Accepted) {
            kind = Finding::Fine;
            return {};
        }
        return QStringLiteral("The file has an unknown schema version");
    }
    if (version < 1) {
        kind = Finding::Foreign;
        return QStringLiteral("The file has an unknown schema version");
    }
    // A file of an earlier version is proven against the schema of its own version.
    if (QString problem = checkSchema(db, int(version)); !problem.isEmpty()) {
        kind = isForeign(problem) ? Finding::Foreign : Finding::Other;
        return problem;
    }
    if (!values)
        return {};
    if (QString problem = checkValueTypes(db, int(version)); !problem.isEmpty())
        return problem;
    if (db.column(
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM users WHERE role = 'Admin' AND is_active = 1)")) !=
        QStringList{QStringLiteral("1")})
        return QStringLiteral("The file has no active administrator");
    // A table whose id counter is at the end of its range takes no row: the first sign-in's
    // activity row would fail, and everyone would be shut out.
    if (const auto exhausted =
            db.column(QStringLiteral("SELECT name FROM sqlite_sequence WHERE seq >= %1 LIMIT 1")
                          .arg(exhaustedIdCounter));
        exhausted && !exhausted->isEmpty())
        return QStringLiteral("The table %1 has used up its row numbers").arg(exhausted->first());
    kind = Finding::Fine;
    return {};
}

} // namespace

QString checkDatabaseStructure(const QString& path, Newer newer)
{
    return check(path, false, newer);
}

QString checkDatabaseFile(const QString& path)
{
    return check(path, true, Newer::Refused);
}

QString backupRefusal(const QString& path)
{
    Finding finding = Finding::Fine;
    const QString problem = check(path, true, Newer::Refused, &finding);
    switch (finding) {
    case Finding::Fine:
        return {};
    case Finding::Foreign:
        return QStringLiteral("This file is not a backup of Quorvel Pharmacy.");
    case Finding::Newer:
        return NewerSchema::sentence();
    case Finding::Other:
        break;
    }
    // "The file is damaged (integrity check failed)" -> "This backup cannot be used: the file is damaged
    // ...".
    QString detail = problem;
    if (!detail.isEmpty())
        detail[0] = detail[0].toLower();
    return QStringLiteral("This backup cannot be used: %1.").arg(detail);
}

} // namespace DatabaseCheck
