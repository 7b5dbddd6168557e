#pragma once

#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The raw side of each comparison: SQLite's C API with prepared statements kept for reuse, rows
// read into plain structs with UTF-8 strings. No Qt on this path.
class RawDb final {
public:
    using Statement = sqlite3_stmt*;
    // Where the two backends' SQL cannot be the same words: the schema version, and "contains".
    static constexpr const char* schemaVersionSql = "PRAGMA user_version";
    static std::string contains(const char* column)
    {
        return std::string("instr(lower(") + column + "), ?) > 0";
    }

    explicit RawDb(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~RawDb()
    {
        for (auto& [sql, s] : m_statements)
            sqlite3_finalize(s);
        sqlite3_close_v2(m_db);
    }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    sqlite3* handle() const { return m_db; }

    // The statement of that text, reset and unbound.
    sqlite3_stmt* statement(const char* sql)
    {
        auto it = m_statements.find(sql);
        if (it != m_statements.end()) {
            sqlite3_reset(it->second);
            sqlite3_clear_bindings(it->second);
            return it->second;
        }
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        m_statements.emplace(sql, s);
        return s;
    }

    // The same as statement(): the file plans a statement for the values it is run with.
    sqlite3_stmt* planned(const char* sql) { return statement(sql); }

    void exec(const char* sql)
    {
        sqlite3_stmt* s = statement(sql);
        step(s);
    }

    // Steps to the end; true when a row came first (the statement then stays on that row).
    bool step(sqlite3_stmt* s)
    {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return false;
    }

private:
    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
};

namespace Raw {

// What the cases read and bind, as functions of the statement: raw_pg.h gives the same over libpq,
// so that a case is written once for both backends.
inline long long integer(sqlite3_stmt* s, int column)
{
    return sqlite3_column_int64(s, column);
}
inline double real(sqlite3_stmt* s, int column)
{
    return sqlite3_column_double(s, column);
}
inline bool isNull(sqlite3_stmt* s, int column)
{
    return sqlite3_column_type(s, column) == SQLITE_NULL;
}
inline std::string_view bytes(sqlite3_stmt* s, int column)
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return {data ? data : "", size_t(sqlite3_column_bytes(s, column))};
}
inline std::string text(sqlite3_stmt* s, int column)
{
    return std::string(bytes(s, column));
}
inline void bindInt(sqlite3_stmt* s, int i, long long v)
{
    sqlite3_bind_int64(s, i, v);
}
inline void bindReal(sqlite3_stmt* s, int i, double v)
{
    sqlite3_bind_double(s, i, v);
}
// The text must outlive the statement's run.
inline void bindText(sqlite3_stmt* s, int i, std::string_view v)
{
    sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_STATIC);
}
inline void bindNull(sqlite3_stmt* s, int i)
{
    sqlite3_bind_null(s, i);
}
// Ends the statement's run early (a statement left on a row keeps SQLite's read lock).
inline void reset(sqlite3_stmt* s)
{
    sqlite3_reset(s);
}

// The text of a whole result in one buffer: a row holds offsets, so reading a row allocates nothing.
struct Text {
    unsigned offset = 0;
    int size = -1; // -1: NULL
    bool isNull() const { return size < 0; }
};

class Arena {
public:
    template <class S> Text add(S s, int column)
    {
        if (isNull(s, column))
            return {};
        const std::string_view v = bytes(s, column);
        const Text t{unsigned(m_bytes.size()), int(v.size())};
        m_bytes.append(v.data(), v.size());
        m_bytes.push_back('\0');
        return t;
    }
    const char* c_str(Text t) const { return t.isNull() ? nullptr : m_bytes.data() + t.offset; }
    std::string_view view(Text t) const
    {
        return t.isNull() ? std::string_view() : std::string_view(c_str(t), size_t(t.size));
    }
    void clear() { m_bytes.clear(); }

private:
    std::string m_bytes;
};

struct Drug {
    long long id, categoryId, quantity, reorderLevel, expiryDate, createdAt, updatedAt;
    Text name, batchNumber, supplier, unit, genericName, supplierContact, barcode;
    double buyingPrice, sellingPrice;
};

// From "SELECT * FROM drugs ...": the columns in table order.
template <class S> Drug drug(S s, Arena& a)
{
    return {integer(s, 0),  integer(s, 3), integer(s, 7), integer(s, 8), integer(s, 9), integer(s, 14),
            integer(s, 15), a.add(s, 1),   a.add(s, 4),   a.add(s, 10),  a.add(s, 12),  a.add(s, 2),
            a.add(s, 11),   a.add(s, 13),  real(s, 5),    real(s, 6)};
}

struct Sale {
    long long id, cashierId, saleDate, isCancelled;
    Text receiptNumber, paymentMethod, customerName, customerPhone;
    double totalAmount, discount, finalAmount;
};

template <class S> Sale sale(S s, Arena& a)
{
    return {integer(s, 0), integer(s, 8), integer(s, 9), integer(s, 10), a.add(s, 1), a.add(s, 5),
            a.add(s, 6),   a.add(s, 7),   real(s, 2),    real(s, 3),     real(s, 4)};
}

struct ActivityRow {
    long long id, userId, timestamp;
    Text action, module, details, ipAddress, username;
};

// A whole result: the rows and the buffer that holds their text.
template <class T> struct Rows {
    std::vector<T> items;
    Arena text;
};

template <class T, class Db, class Read> Rows<T> rows(Db& db, typename Db::Statement s, Read read)
{
    Rows<T> out;
    while (db.step(s))
        out.items.push_back(read(s, out.text));
    return out;
}

} // namespace Raw
