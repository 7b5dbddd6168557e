#pragma once

#include "raw_sqlite.h"

#include "database/dialect.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <libpq-fe.h>
#include <memory>

// The raw side on a PostgreSQL server: libpq with statements prepared once (PQprepare) and run
// with PQexecPrepared, parameters and results as text, the rows parsed into the same plain structs
// as from SQLite. The cases' SQL goes through the application's own translation, so both sides
// send the server the same statements.
namespace Raw {

// A prepared statement, its parameters for the next run, and the whole result of the last one.
struct PgStatement {
    std::string name;
    std::vector<std::string> values;
    std::vector<bool> nulls;
    PGresult* result = nullptr;
    int row = -1;
    int rowCount = 0;
    bool ran = false;
    bool planned = false; // run unprepared, so that the server plans it for the values given
    std::string text;     // the translated statement, for the planned ones

    void clearResult()
    {
        PQclear(result);
        result = nullptr;
        row = -1;
        rowCount = 0;
        ran = false;
    }
};

inline std::string_view bytes(PgStatement* s, int column)
{
    return {PQgetvalue(s->result, s->row, column), size_t(PQgetlength(s->result, s->row, column))};
}
inline bool isNull(PgStatement* s, int column)
{
    return PQgetisnull(s->result, s->row, column) != 0;
}
inline long long integer(PgStatement* s, int column)
{
    const std::string_view v = bytes(s, column);
    long long out = 0;
    std::from_chars(v.data(), v.data() + v.size(), out);
    return out;
}
inline double real(PgStatement* s, int column)
{
    const std::string_view v = bytes(s, column);
    double out = 0;
    std::from_chars(v.data(), v.data() + v.size(), out); // not the C locale's strtod
    return out;
}
inline std::string text(PgStatement* s, int column)
{
    return std::string(bytes(s, column));
}

inline void bindText(PgStatement* s, int i, std::string_view v)
{
    s->values[size_t(i - 1)].assign(v.data(), v.size());
    s->nulls[size_t(i - 1)] = false;
}
inline void bindInt(PgStatement* s, int i, long long v)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    bindText(s, i, std::string_view(digits, size_t(end - digits)));
}
inline void bindReal(PgStatement* s, int i, double v)
{
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr; // shortest exact form
    bindText(s, i, std::string_view(digits, size_t(end - digits)));
}
inline void bindNull(PgStatement* s, int i)
{
    s->nulls[size_t(i - 1)] = true;
}
inline void reset(PgStatement* s)
{
    s->clearResult();
}

} // namespace Raw

class RawPg final {
public:
    using Statement = Raw::PgStatement*;
    static constexpr const char* schemaVersionSql =
        "SELECT obj_description(to_regclass('settings'), 'pg_class')";
    static std::string contains(const char* column)
    {
        return std::string("strpos(lower(") + column + "), ?) > 0";
    }

    explicit RawPg(const std::string& url) : m_server(PQconnectdb(url.c_str()))
    {
        if (PQstatus(m_server) != CONNECTION_OK) {
            const std::string error = PQerrorMessage(m_server);
            PQfinish(m_server);
            throw std::runtime_error(error);
        }
        PQsetNoticeProcessor(
            m_server, [](void*, const char*) {}, nullptr);
    }
    ~RawPg()
    {
        for (auto& [sql, s] : m_statements)
            s->clearResult();
        PQfinish(m_server);
    }
    RawPg(const RawPg&) = delete;
    RawPg& operator=(const RawPg&) = delete;

    // The statement of that text, its last result dropped and its parameters unbound.
    Statement statement(const char* sql)
    {
        auto it = m_statements.find(sql);
        if (it != m_statements.end()) {
            Raw::PgStatement* s = it->second.get();
            s->clearResult();
            std::fill(s->nulls.begin(), s->nulls.end(), true);
            return s;
        }
        const Dialect::ServerStatement translated = Dialect::toServer(QString::fromUtf8(sql));
        auto s = std::make_unique<Raw::PgStatement>();
        s->name = "r" + std::to_string(m_statements.size() + 1);
        s->values.resize(size_t(translated.parameterCount));
        s->nulls.assign(size_t(translated.parameterCount), true);
        PGresult* prepared = PQprepare(m_server, s->name.c_str(), translated.text.constData(), 0, nullptr);
        check(prepared, PGRES_COMMAND_OK);
        PQclear(prepared);
        return m_statements.emplace(sql, std::move(s)).first->second.get();
    }

    // A read of a range of ids: planned for its values at every run (PQexecParams), as the fastest
    // raw reader of a period would send it; a shared plan fits one range only.
    Statement planned(const char* sql)
    {
        Statement s = statement(sql);
        if (!s->planned) {
            s->planned = true;
            s->text = Dialect::toServer(QString::fromUtf8(sql)).text.toStdString();
        }
        return s;
    }

    void exec(const char* sql) { step(statement(sql)); }

    // The first call runs the statement and fetches its whole result; each call moves to the next
    // row and says whether there is one.
    bool step(Statement s)
    {
        if (!s->ran) {
            std::vector<const char*> values(s->values.size());
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = s->nulls[i] ? nullptr : s->values[i].c_str();
            s->result = s->planned ? PQexecParams(m_server, s->text.c_str(), int(values.size()), nullptr,
                                                  values.data(), nullptr, nullptr, 0)
                                   : PQexecPrepared(m_server, s->name.c_str(), int(values.size()),
                                                    values.data(), nullptr, nullptr, 0);
            s->ran = true;
            check(s->result,
                  PQresultStatus(s->result) == PGRES_TUPLES_OK ? PGRES_TUPLES_OK : PGRES_COMMAND_OK);
            s->rowCount = PQntuples(s->result);
        }
        return ++s->row < s->rowCount;
    }

private:
    void check(PGresult* result, ExecStatusType wanted)
    {
        if (PQresultStatus(result) == wanted)
            return;
        const std::string error = result ? PQresultErrorMessage(result) : PQerrorMessage(m_server);
        throw std::runtime_error(error);
    }

    PGconn* m_server;
    std::unordered_map<std::string, std::unique_ptr<Raw::PgStatement>> m_statements;
};
