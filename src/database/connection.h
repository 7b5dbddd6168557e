#pragma once

#include "database/change_set.h"
#include "database/migrations.h"
#include "database/server_address.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;
struct ColumnInfo;
struct TableInfo;
class PeriodIndexes;

// How a server is asked for a read's rows; the file reads every statement alike, a row at a time.
enum class Fetch : quint8 {
    // Prepared once and kept, the whole result at once: lookups by key, whose best plan does not
    // depend on the values, and reads whose visit runs statements of its own.
    Whole,
    // Planned anew for the values given, the whole result at once: a read of a range of ids
    // (a plan shared between a day's range and ten years' fits one of them only) that gives a row
    // or a few, like an aggregate.
    Planned,
    // Planned anew, the rows fetched a slice at a time through a cursor, so that a long period
    // never sits in memory whole. The visit must run no statement of its own.
    InSlices,
};

// One result row, read by the columns of a table descriptor: field k of the record is the
// result column whose name equals the k-th column of the table (a column that a later version
// added and the database does not have yet reads as NULL). The row is one step of a SQLite
// statement, or one row of a PostgreSQL result (whose values come as text).
class Row final {
public:
    Row(sqlite3_stmt* statement, const std::vector<int>* columnOfField)
        : m_statement(statement), m_map(columnOfField)
    {
    }
    Row(pg_result* result, const std::vector<int>* columnOfField) : m_result(result), m_map(columnOfField) {}

    bool isNull(int field) const;
    qint64 integer(int field) const;
    double real(int field) const;
    QString text(int field) const;
    // The text's UTF-8 bytes as SQLite holds them: no copy, valid until the next row.
    QByteArrayView utf8(int field) const;
    bool flag(int field) const { return integer(field) != 0; }
    QDateTime dateTime(int field) const;
    // The value when it is stored as an integer; none for NULL, text, real numbers and blobs.
    std::optional<qint64> exactInteger(int field) const;
    std::optional<QString> optText(int field) const;
    std::optional<QDateTime> optDateTime(int field) const;

    // Raw access by result-column position, for aggregate queries.
    QVariant value(int resultColumn) const;

    // A NULL-able column that a later version's step added may be absent from a database of an
    // earlier version (read as it is, read-only): its field reads as NULL. So may one whose default
    // is its initial value: a flag or count then reads as 0, a text as empty.
    static bool mayBeAbsent(const ColumnInfo& column);
    static constexpr int absent = -1;

private:
    friend class Connection;
    int column(int field) const { return m_map ? (*m_map)[size_t(field)] : field; }
    void requireNotNull(int field) const;
    const char* serverText(int resultColumn) const;

    sqlite3_stmt* m_statement = nullptr;
    pg_result* m_result = nullptr;
    int m_row = 0; // of m_result
    const std::vector<int>* m_map;
};

// The only database connection of the application: the SQLite file, or a PostgreSQL server when
// the location is a postgresql:// address (see Dialect). Lives on the database worker thread and is
// touched by nothing else. Opens lazily: the first statement opens the file or the server and
// prepares its tables (Migrations::prepare: made when new, upgraded when older, refused when newer).
class Connection final {
public:
    // The file's path, or the server's address.
    using PathProvider = std::function<QString()>;
    // How long a statement waits for another process's lock on the file.
    static constexpr int busyTimeoutMs = 5000;

    explicit Connection(PathProvider pathProvider, Migrations::Upgrade upgrade = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void ensureOpen();
    void close();
    bool isOpen() const { return m_db != nullptr || m_server != nullptr; }
    // From now on the file is opened read-only and every statement that would write is refused
    // with "Read only: " + reason, before it runs. Reopens an open connection.
    void setReadOnly(const QString& reason);
    // Empty while the connection may write.
    const QString& readOnlyReason() const { return m_readOnlyReason; }

    // While `held` reads true (the screen is locked), every write is refused with SessionLocked
    // before it runs, except the session's own (inside a SessionWork scope: sign-in, unlock and
    // their activity rows) and the file's opening.
    void setWriteHold(std::shared_ptr<const std::atomic<bool>> held) { m_writeHold = std::move(held); }
    class SessionWork final {
    public:
        explicit SessionWork(Connection& c) : m_c(c) { ++m_c.m_sessionWork; }
        ~SessionWork() { --m_c.m_sessionWork; }
        SessionWork(const SessionWork&) = delete;
        SessionWork& operator=(const SessionWork&) = delete;

    private:
        Connection& m_c;
    };
    // Throws SessionLocked while writes are held; a transaction asks just before its COMMIT.
    void requireWritesAllowed() const;
    // The path of the open file, or of the file that the next opening will use; in server mode
    // the server's address (with its password: never show it, see ServerAddress::redact).
    QString filePath();
    bool isServer();
    bool inTransaction() const;
    // How the database is prepared when it opens; its steps give the version it is brought to.
    const Migrations::Upgrade& upgrade() const { return m_upgrade; }

    // Runs a statement that returns no rows; gives the number of rows it changed.
    qint64 execute(const QString& sql, const QVariantList& args = {});
    qint64 lastInsertRowId() const;

    // Rows mapped through Record::fromRow, with the record's table giving the columns by name.
    template <class Record> QList<Record> select(const QString& sql, const QVariantList& args = {})
    {
        QList<Record> out;
        forEachRow(sql, args, &Record::table(), [&](const Row& row) { out.append(Record::fromRow(row)); });
        return out;
    }
    template <class Record> std::optional<Record> selectOne(const QString& sql, const QVariantList& args = {})
    {
        std::optional<Record> out;
        forEachRow(sql, args, &Record::table(), [&](const Row& row) {
            if (!out)
                out = Record::fromRow(row);
        });
        return out;
    }
    // Calls visit for every result row. With no table, fields are result-column positions.
    void forEachRow(const QString& sql, const QVariantList& args, const TableInfo* table,
                    const std::function<void(const Row&)>& visit, Fetch fetch = Fetch::Whole);
    QVariant scalar(const QString& sql, const QVariantList& args = {});

    // The rows changed since the last call (from SQLite's update hook, or announced by the
    // server's other connections), table by table; clears them.
    ChangeSet takeChanges();
    void forgetChanges();
    // Server mode: takes in what other connections announced since the last call (never waits).
    // True when something arrived; it is then part of the next takeChanges().
    bool receiveAnnouncements();
    // Server mode: every row of the table changed by a statement that names no rows (TRUNCATE).
    void noteRewritten(const QString& table);
    // True while working on a server (connected, or lost and to be reconnected), whose
    // announcements may arrive at any time.
    bool listens() const { return m_server != nullptr || m_serverWasOpen; }
    // Server mode, when idle: a connection that was lost (not closed) is made again, every few
    // seconds until the server answers; true once it is (everything is then read anew, as the
    // other tills' writes meanwhile went unheard).
    bool reconnectIfLost();

    // The period index of the sales and their items; forgotten whenever the file is closed.
    PeriodIndexes& periods() { return *m_periods; }

    sqlite3* handle() { return m_db; }

private:
    struct ServerStatement;
    sqlite3_stmt* prepare(const QString& sql);
    void bind(sqlite3_stmt* statement, const QVariantList& args);
    [[noreturn]] void fail(const QString& context = {});
    static void onUpdate(void* self, int op, const char* database, const char* table, long long rowid);

    bool isServerOpenOrNext();
    void openServer();
    // The statement translated, and prepared when `prepared`.
    ServerStatement statementOnServer(const QString& sql, bool prepared);
    // Sends the statement; visit sees the rows of the result.
    qint64 runOnServer(const QString& sql, const QVariantList& args, const TableInfo* table,
                       const std::function<void(const Row&)>* visit, Fetch fetch = Fetch::Whole);
    void fetchInSlices(const ServerStatement& statement, const std::vector<const char*>& values,
                       const std::vector<int>& lengths, const std::vector<int>& formats,
                       const TableInfo* table, const std::function<void(const Row&)>& visit);
    void simpleOnServer(const char* sql);
    void noteServerWrite(const QString& table, qint64 id);
    void announceOnServer();
    [[noreturn]] void failOnServer(pg_result* result, const QString& context = {});
    void settleLostBackend();

    bool writesHeld() const { return m_sessionWork == 0 && m_writeHold && m_writeHold->load(); }

    PathProvider m_pathProvider;
    Migrations::Upgrade m_upgrade;
    QString m_path;
    QString m_readOnlyReason;
    std::shared_ptr<const std::atomic<bool>> m_writeHold;
    int m_sessionWork = 0;
    sqlite3* m_db = nullptr;
    QHash<QString, sqlite3_stmt*> m_statements;
    pg_conn* m_server = nullptr;
    std::unique_ptr<QHash<QString, ServerStatement>> m_serverStatements;
    qint64 m_serverLastInsertId = 0;
    qint64 m_serverPrepared = 0; // statements prepared so far: their names
    int m_openCursors = 0;       // reads fetching in slices, one inside another
    bool m_sliceAsked = false;   // the next slice of a read is on its way: no other statement now
    bool m_serverWasOpen = false;
    std::optional<ServerAddress> m_address;
    // The server's session of this connection, and that of a connection lost (to be settled before
    // the next one asks anything).
    struct LostBackend {
        int pid = 0;
        QByteArray started;
    };
    std::optional<LostBackend> m_backend;
    std::optional<LostBackend> m_lostBackend;
    bool m_outcomeAtStake = false;
    static constexpr std::chrono::seconds reconnectPause{2};
    std::chrono::steady_clock::time_point m_lastReconnect{};
    QByteArray m_channel;
    ChangeSet m_unannounced; // server mode: this connection's writes not yet told to the others
    ChangeSet m_changes;
    std::unique_ptr<PeriodIndexes> m_periods;
};

// Encodes a local date-time as stored: whole seconds since the epoch, the fraction dropped.
qint64 toEpochSeconds(const QDateTime& moment);
QDateTime fromEpochSeconds(qint64 seconds);
