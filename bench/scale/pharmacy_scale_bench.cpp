// The application at pharmacy scale, case by case against the fastest raw-SQLite way of giving the
// same result, in the same process on the same file. Run it on a file made by quorvel-bench-data:
//   build/bench/pharmacy_scale_bench --db /path/to/full.db [--repeat 5] [--filter REGEX] [--markdown]
// It works on a copy of the file, since the sale case adds sales.
// With --server postgresql://… the same cases run a second time on that server: the file is loaded
// into a new schema of it, and the raw side speaks libpq with the same statements.
#include "harness.h"
#include "process_memory.h"
#include "raw_pg.h"
#include "raw_sqlite.h"

#include "database/app_database.h"
#include "database/data_transfer.h"
#include "database/operations_sales.h"
#include "database/report_queries.h"
#include "database/sales_history_queries.h"
#include "database/seeding.h"
#include "database/server_address.h"
#include "database/stock_queries.h"
#include "documents/export_names.h"
#include "documents/table_report_document.h"
#include "documents/xlsx_report.h"
#include "logic/report_exports.h"
#include "logic/report_period.h"
#include "services/startup.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "util/memory.h"
#include "views/inventory/drug_table_model.h"
#include "views/sales/drug_search_model.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unordered_map>
#include <xlsxwriter.h>

namespace {

// Results go here so that the compiler keeps the work that made them.
std::atomic<size_t> g_sink{0};
// The figure passed in is a row count or an amount cut to a whole number; the running sum matters
// to nobody. Relaxed order is enough, because no other data is published through this counter.
void keep(size_t n)
{
    g_sink.fetch_add(n, std::memory_order_relaxed);
}

// Runs the event loop until the condition holds: deliveries and continuations reach this thread
// as events, just as they reach the window.
void waitUntil(const std::function<bool()>& condition)
{
    // The condition is tested before each wait, so one that already holds returns at once without
    // handling any event. Otherwise the thread sleeps until an event arrives, so the condition has
    // to be changed by something delivered to this thread. If the last event has passed and it is
    // still false, this call does not return.
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The first delivery of a live query, as a screen gets it when it opens.
template <class T> QList<T> firstDelivery(const LiveQuery<T>& query)
{
    // The two callbacks write to locals of this call by reference, so they may run only while this
    // frame waits. The context object given to listen lives in the same frame for that reason.
    QObject context;
    bool delivered = false;
    QString error;
    QList<T> rows;
    query.listen(
        &context,
        [&](const QList<T>& r) {
            rows = r;
            delivered = true;
        },
        [&](const QString& e) {
            // An error counts as a delivery too. Without setting the flag here, a failed query
            // would leave waitUntil asleep with nothing more to come.
            error = e;
            delivered = true;
        });
    waitUntil([&] { return delivered; });
    // The error is kept by the callback and thrown from here, out of the loop, so it passes
    // through the case and the harness up to the handler in main.
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    return rows;
}

// Every delivery of a live row list until it holds `count` rows: the whole list, as a screen holds
// it once the last slice has arrived.
template <class T> QList<T> wholeList(const LiveQuery<T>& query, qsizetype count)
{
    // A slice replaces the previous list instead of being appended to it, so the size reached
    // tells how far the delivery has come. With count 3000 and deliveries of 1000, 2000 and 3000
    // rows, the third ends the wait.
    QObject context;
    QList<T> rows;
    QString error;
    query.listen(
        &context, [&](const QList<T>& r) { rows = r; }, [&](const QString& e) { error = e; });
    // The count has to be one the query can reach: a larger one would wait without end. With a
    // count of 0 the condition holds before any delivery and the empty list is returned. An error
    // ends the wait whatever the size.
    waitUntil([&] { return rows.size() >= count || !error.isEmpty(); });
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    return rows;
}

// What a case gave, as a short text: its first figures as they are, then a hash of everything, so
// that both sides of a case can be compared exactly without keeping their rows.
class Digest {
public:
    // Figures are hashed as text, so both sides must add a figure with the same type. The integer
    // 5 and the double 5.0 both give "5", but one million gives "1000000" as an integer and
    // "1e+06" as a double, and the digests would differ although the value is the same.
    Digest& add(long long v) { return piece(std::to_string(v)); }
    Digest& add(int v) { return add(static_cast<long long>(v)); }
    Digest& add(double v)
    {
        // The shortest text that reads back as the same double is at most 24 characters, so 32 are
        // enough. Every last bit shows: 0.1 + 0.2 gives "0.30000000000000004", not "0.3". A side
        // that sums in another way and lands on a neighbouring double therefore fails the case.
        char digits[32];
        // to_chars writes no terminating zero, so the length comes from the end pointer it
        // returns.
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr; // exact, shortest
        return piece(std::string_view(digits, size_t(end - digits)));
    }
    Digest& add(std::string_view v) { return piece(v); }
    Digest& add(const std::string& v) { return piece(v); }
    // The readable pieces come first because the harness cuts outputs to 300 characters in its
    // mismatch message: the first figures are what a reader can compare there. The piece count
    // follows, then the hash as 16 hexadecimal digits.
    std::string text() const
    {
        char hash[24];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(m_hash));
        return m_head + " #" + std::to_string(m_pieces) + ":" + hash;
    }

private:
    // Each byte is mixed in by an exclusive or and then a multiplication, so the order of the
    // bytes and of the pieces matters. The multiplication wraps around in unsigned arithmetic,
    // which is defined. Both sides must therefore add their rows in the same order, not merely the
    // same rows.
    Digest& piece(std::string_view v)
    {
        if (m_pieces < 8)
            m_head.append(v).append(" ");
        for (char c : v)
            m_hash = (m_hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        // The byte 0xff does not occur in UTF-8 text, so it marks the end of a piece without
        // ambiguity. Without it the pieces "ab", "c" and "a", "bc" would give the same hash.
        m_hash = (m_hash ^ 0xff) * 1099511628211ULL; // between pieces
        ++m_pieces;
        return *this;
    }
    std::string m_head;
    unsigned long long m_hash = 14695981039346656037ULL;
    long long m_pieces = 0;
};

// The local day of a stored second, found with the C library; as in the application, the day of
// the previous row is kept so that the date arithmetic runs once per day.
struct RawDayFinder {
    // The starting pair is an empty stretch: any second is either below 0 or at least -1, so the
    // first call always computes a day before start is returned.
    long long start = 0, next = -1;
    long long dayStartOf(long long seconds)
    {
        // The cached day runs from start up to but not including next. Rows in date order hit it
        // nearly every time; rows in another order still get the right day, at the price of two
        // mktime calls for each change.
        if (seconds < start || seconds >= next) {
            time_t t = time_t(seconds);
            tm local{};
            localtime_r(&t, &local);
            local.tm_hour = local.tm_min = local.tm_sec = 0;
            // The value -1 lets mktime work out for itself whether daylight saving holds at that
            // midnight. The flag filled in by localtime_r belongs to the time of the sale, which
            // may lie on the other side of a clock change.
            local.tm_isdst = -1;
            start = mktime(&local);
            // The next midnight is asked for as a date rather than taken as start + 86400, because
            // a day with a clock change has 23 or 25 hours. mktime also normalises the date, so
            // day 32 of a month becomes the first of the following one.
            ++local.tm_mday;
            local.tm_isdst = -1;
            next = mktime(&local);
        }
        return start;
    }
};

// The date has ten characters and a terminating zero, which fits the 16 bytes. The raw sides of
// the exports call this once per row, so the cost of localtime_r is part of their time.
std::string dateText(long long seconds) // dd/MM/yyyy, local
{
    time_t t = time_t(seconds);
    tm local{};
    localtime_r(&t, &local);
    char out[16];
    std::strftime(out, sizeof out, "%d/%m/%Y", &local);
    return out;
}

// The amount is rounded to a whole number, halves away from zero, and the sign is taken off before
// grouping so that only digits are counted. For example, 1234567.5 gives "UGX 1,234,568" and -1500
// gives "UGX -1,500".
std::string moneyText(double amount) // "UGX 1,234"
{
    long long whole = std::llround(amount);
    const bool negative = whole < 0;
    std::string digits = std::to_string(negative ? -whole : whole);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the number of digits still to write is a multiple of
        // three. In "1234567" that is at i = 1 (six left) and i = 4 (three left). The test on i
        // keeps "500" from starting with a comma.
        if (i && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return std::string("UGX ") + (negative ? "-" : "") + grouped;
}

// The PDF writer takes text cells, while a ReportTable cell may hold a text or a number. This
// turns the table into texts inside the timed side, so the conversion counts towards the
// application's figure.
QList<QStringList> textRows(const ReportTable& table)
{
    QList<QStringList> out;
    out.reserve(table.rows.size());
    for (const ReportRow& row : table.rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const ReportCell& cell : row)
            cells << std::visit(
                [](const auto& v) -> QString {
                    // v arrives as a const reference, so its type is stripped by decay_t before it
                    // is compared with QString. The choice is made at compile time because
                    // QString::number has no form that takes a QString, and the other branch must
                    // not be compiled for it.
                    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QString>)
                        return v;
                    else
                        return QString::number(v);
                },
                cell);
        out.append(cells);
    }
    return out;
}

// A Raw::Text is only meaningful with the arena it was added to, so t and arena must come from the
// same rows. The QString holds its own copy and may outlive them. The length is passed along, so
// the bytes need no terminating zero here.
QString qs(const Raw::Arena& arena, Raw::Text t)
{
    const std::string_view v = arena.view(t);
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

// Reading the file back gives the raw side its result as bytes in memory, like the application's
// toBytes(). Removing it frees the fixed name for the next repeat.
QByteArray readAndRemove(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    file.close();
    file.remove();
    return bytes;
}

// On Linux the figure is in KiB and is the largest resident size the process has reached, not its
// present one; main divides it by 1024 to show MiB.
long peakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The cases, once: Db is the raw side (RawDb over the SQLite file, RawPg over a server) and `location`
// the file's path or the server's address, which the application's connection takes alike.
template <class Db> class ScaleBench final {
    using Statement = typename Db::Statement;

public:
    // The initialisers follow the order in which the members are declared: m_reports is given
    // m_db, so m_db has to exist first. The location is copied into the function handed to
    // DbWorker, which may call it after this constructor's argument is gone.
    ScaleBench(const QString& location, Harness& harness)
        : m_path(location), m_harness(harness), m_raw(location.toStdString()),
          m_db(std::make_unique<DbWorker>([location] { return location; })), m_reports(m_db)
    {
        // "Now" is pinned to the evening of the newest sale's day, so "today" has its sales
        // whatever day the benchmark runs.
        auto s = m_raw.statement("SELECT MAX(sale_date), MIN(sale_date) FROM sales");
        m_raw.step(s);
        m_now = fromEpochSeconds(Raw::integer(s, 0)).date().startOfDay().addSecs(20 * 3600);
        m_firstSale = fromEpochSeconds(Raw::integer(s, 1));
        Raw::reset(s); // a statement left on a row keeps a read lock
        // The pinned time is set before the background work and the cases, because calls such as
        // watchTodaySales take no date of their own. m_reports.watchDashboardSales is handed the
        // same m_now, so both agree on the day.
        Clock::setFixed(m_now);
        // The year starts at midnight 365 days before the pinned day and ends at the pinned time,
        // so its last day stops at the evening and not at midnight. The raw sides use the same two
        // ends, converted to seconds.
        m_year = {m_now.addDays(-365).date().startOfDay(), m_now};
        m_all = {m_firstSale.date().startOfDay(), m_now};
        // Each sale takes one piece of each of these drugs, so the stock must last for all runs.
        // The two sale cases run two sides, each with a warm-up: with 5 repeats that is 2 * 2 * (1
        // + 5) = 24 sales. More than 100 pieces therefore last up to 24 repeats, which make 100
        // sales.
        s = m_raw.statement("SELECT id, name, batch_number, selling_price FROM drugs WHERE quantity > 100 "
                            "ORDER BY id LIMIT 5");
        while (m_raw.step(s))
            m_cartDrugs.push_back({Raw::integer(s, 0), QString::fromUtf8(Raw::text(s, 1).c_str()),
                                   QString::fromUtf8(Raw::text(s, 2).c_str()), Raw::real(s, 3)});
        // Receipt numbers count up from the real time in milliseconds, not the pinned one. draft()
        // and rawSaleTransaction() both raise this one counter before use, so no two sales of a
        // run share a number, whichever side records them.
        m_receipt = QDateTime::currentMSecsSinceEpoch();
        m_drugCount = countOf(m_raw, "SELECT COUNT(*) FROM drugs");
        m_today = ReportPeriod::custom(m_now.date(), m_now.date());
        m_month = *ReportPeriods::forPreset(QStringLiteral("This Month"), m_now);
        finishBackgroundWork(m_db);
    }

    // The period index checked and the first deliveries made before anything is timed: the
    // cases measure reads, not the background check that follows the opening of a file.
    static void finishBackgroundWork(AppDatabase& db)
    {
        // The work is handed to the database's own connection and waited for here. The connection
        // is opened first, since the check goes through it. checkSome does its work in portions
        // and the empty loop body calls it again until it reports that nothing is left.
        Futures::waitFor(db.run([](Connection& c) {
            c.ensureOpen();
            while (c.periods().checkSome(c)) {
            }
        }));
        // Handles the events already queued and returns without waiting, so that they do not fall
        // into the first timed case.
        QCoreApplication::processEvents();
    }

    // Static, with the connection as a parameter, so that runAll can also count in the second
    // catalogue. The statement must give one row with a number in its first column. The number is
    // read before the reset, which gives up the row.
    static long long countOf(Db& db, const char* sql)
    {
        auto s = db.statement(sql);
        db.step(s);
        const long long n = Raw::integer(s, 0);
        Raw::reset(s);
        return n;
    }

    // The whole history has to stay last: exports() takes the label of the last entry for its
    // export of m_all.
    std::vector<std::pair<QString, ReportPeriod>> periods() const
    {
        return {{QStringLiteral("today"), m_today},
                {QStringLiteral("this month"), m_month},
                {QStringLiteral("1 year"), m_year},
                {QStringLiteral("whole history"), m_all}};
    }

    // The order is part of the measurement. The memory case runs first, before other cases have
    // grown the process, and the sale case comes before the period reads, so both sides of those
    // reads see the added sales. An empty bigCatalogue means that there is no second file to
    // search.
    void runAll(const QString& bigCatalogue)
    {
        reportsPeak();
        search(QStringLiteral("%1 drugs").arg(m_drugCount), m_db, m_raw);
        if (!bigCatalogue.isEmpty()) {
            // The second catalogue gets an application connection and a raw one of its own, both
            // closed at the end of this block. Its background check is finished before its search
            // is timed, just as the constructor does for the main file.
            AppDatabase big(std::make_unique<DbWorker>([bigCatalogue] { return bigCatalogue; }));
            Db bigRaw(bigCatalogue.toStdString());
            finishBackgroundWork(big);
            search(QStringLiteral("%1 drugs").arg(countOf(bigRaw, "SELECT COUNT(*) FROM drugs")), big,
                   bigRaw);
        }
        openAndSeed();
        firstReadAfterOpening();
        sale();
        for (const auto& [label, period] : periods())
            periodReads(label, period);
        stockAndActivity();
        exports();
        stall();
        stockCard(); // last: it adds movements that go back in time
    }

private:
    struct CartDrug {
        qint64 id;
        QString name, batch;
        double price;
    };

    // ---- one keystroke of the searches ----
    // The screens filter the delivered list in memory; the raw side asks SQLite for the matches on
    // every keystroke, which is what a screen without the list in memory would have to do.
    void search(const QString& size, AppDatabase& db, Db& rawDb)
    {
        // Loading the whole catalogue and filling two models takes long, so it is skipped when
        // neither case is wanted. The two names must match those given to compare below; if they
        // drift apart, a filter could choose a case here that compare leaves out, or the reverse.
        if (!m_harness.wanted(QStringLiteral("sales search keystroke, ") + size) &&
            !m_harness.wanted(QStringLiteral("inventory search keystroke, ") + size))
            return;
        // The whole catalogue, as the screens hold it once every slice has arrived.
        const QList<Drug> drugs = wholeList(db.watchAllDrugs(), countOf(rawDb, "SELECT COUNT(*) FROM drugs"));
        // Both models are filled once, outside the timed sides, so a run measures the filtering
        // and not the loading.
        DrugSearchModel sales;
        sales.setDrugs(drugs);
        DrugTableModel inventory;
        inventory.setDrugs(drugs);
        // Typing "amox" then "amoxi": each call is a new text, as from one keystroke.
        static const QString texts[] = {QStringLiteral("amox"), QStringLiteral("amoxi")};
        static const char* const patterns[] = {"amox", "amoxi"};
        // Each side has a counter of its own, so the interleaved runs give both the same sequence
        // of texts. The harness compares the outputs of the warm-up, when both counters stand at
        // 0, so the counts it checks are both for "amox".
        int turn = 0, rawTurn = 0;
        // The pattern once per column: "contains" has no common spelling in the two dialects.
        auto rawMatches = [&](const std::string& sql) {
            // Each search statement has three placeholders, one per column, numbered from 1, and
            // the loop fills them all with the same text. A fourth column in the SQL would need a
            // higher limit here.
            auto s = rawDb.statement(sql.c_str());
            for (int i = 1; i <= 3; ++i)
                Raw::bindText(s, i, patterns[rawTurn % 2]);
            ++rawTurn;
            // The matches are built as full rows and then counted, not counted in SQL, because a
            // screen without the list would need the rows to show them.
            return std::to_string(Raw::rows<Raw::Drug>(rawDb, s, Raw::drug<Statement>).items.size());
        };
        // Static, so the text is put together once and not during a run. This is a member of a
        // class template, so each backend has its own copy with its own spelling of "contains".
        // The third column differs between the two searches: barcode here, generic name for the
        // inventory.
        static const std::string salesSql = "SELECT * FROM drugs WHERE " + Db::contains("name") + " OR " +
                                            Db::contains("batch_number") + " OR " + Db::contains("barcode") +
                                            " ORDER BY id";
        static const std::string inventorySql = "SELECT * FROM drugs WHERE " + Db::contains("name") + " OR " +
                                                Db::contains("batch_number") + " OR " +
                                                Db::contains("generic_name") + " ORDER BY id";
        m_harness.compare(
            QStringLiteral("sales search keystroke, %1").arg(size),
            [&] {
                sales.setSearchText(texts[turn++ % 2]);
                return std::to_string(sales.matchCount());
            },
            [&] { return rawMatches(salesSql); },
            QStringLiteral("the whole catalogue filtered; target under 16 ms"));
        // Both sides start the second case with "amox" again. The counters must be reset together,
        // or the warm-up would compare the matches of different texts.
        turn = rawTurn = 0;
        m_harness.compare(
            QStringLiteral("inventory search keystroke, %1").arg(size),
            [&] {
                inventory.setFilter(DrugFilter{texts[turn++ % 2], std::nullopt});
                return std::to_string(inventory.rowCount());
            },
            [&] { return rawMatches(inventorySql); },
            QStringLiteral("the whole catalogue filtered; target under 16 ms"));
    }

    // ---- opening and seeding ----
    void openAndSeed()
    {
        // A local copy, because a lambda cannot capture a member by value under its own name.
        const QString path = m_path;
        const InitialPasswords passwords = InitialPasswords::defaults();
        m_harness.compare(
            QStringLiteral("open the file + start-up seeding"),
            [&] {
                // A new connection is opened in every run and closed when db leaves the lambda, so
                // opening, seeding and closing are all within the timed stretch. The raw side
                // likewise opens and closes r inside its lambda.
                AppDatabase db(std::make_unique<DbWorker>([path] { return path; }));
                seedDatabase(db, passwords);
                // Both sides give an empty text, so the harness has nothing to compare in this
                // case. The raw list of statements has to be kept in step with the seeding by
                // hand.
                return std::string();
            },
            [&] {
                Db r(path.toStdString());
                r.exec(Db::schemaVersionSql);
                auto s = r.statement("SELECT id FROM users WHERE username = ?");
                Raw::bindText(s, 1, "admin");
                r.step(s);
                // One lookup per default category, which finds out whether the name is already
                // there. The list comes from the application's own seeding code, so a new category
                // is looked up here too.
                for (const QString& name : Seeding::defaultCategoryNames()) {
                    const QByteArray utf8 = name.toUtf8();
                    s = r.statement("SELECT id FROM drug_categories WHERE name = ?");
                    Raw::bindText(s, 1, std::string_view(utf8.constData(), size_t(utf8.size())));
                    r.step(s);
                }
                // Each entry holds key, value and type, in that order, while the statement takes
                // value, type, time and key: entry 1 goes to parameter 1, entry 2 to parameter 2
                // and entry 0 to parameter 4. The update changes rows that exist; a key without a
                // row is passed over without an error.
                static const char* const keys[][3] = {
                    {"currency", "UGX", "string"},
                    {"lowStockThreshold", "10", "int"},
                    {"expiryWarningDays", "30", "int"},
                    {"companyName", "Quorvel Pharmacy Ltd", "string"},
                    {"companyAddress", "Kampala, Uganda", "string"},
                    {"companyPhone", "+256 XXX XXX XXX", "string"},
                    {"companyEmail", "info@quorvelpharmacy.co.ug", "string"}};
                r.exec("BEGIN IMMEDIATE");
                for (const auto& k : keys) {
                    s = r.statement(
                        "UPDATE settings SET value = ?, type = ?, updated_at = ? WHERE \"key\" = ?");
                    Raw::bindText(s, 1, k[1]);
                    Raw::bindText(s, 2, k[2]);
                    Raw::bindInt(s, 3, std::time(nullptr));
                    Raw::bindText(s, 4, k[0]);
                    r.step(s);
                }
                r.exec("COMMIT");
                // Both questions are answered by one row of two flags, and EXISTS stops at the
                // first user found, so a single step is the whole read.
                r.step(r.statement("SELECT EXISTS (SELECT 1 FROM users WHERE role = 'Cashier'), "
                                   "EXISTS (SELECT 1 FROM users WHERE role = 'Stock Manager')"));
                return std::string();
            },
            QStringLiteral("raw: one transaction for the settings rows"));
    }

    // ---- a five-line sale and what the sales screen and the dashboard re-read ----
    SaleDraft draft()
    {
        // Each line sells one piece, so its total equals its unit price, and with no discount the
        // sale's final amount equals the sum. The raw transaction writes the same figures. The
        // draft is made inside the timed side, so its cost counts.
        SaleDraft d;
        double total = 0;
        for (const CartDrug& drug : m_cartDrugs) {
            d.items.append(SaleItemsCompanion{.drugId = drug.id,
                                              .drugName = drug.name,
                                              .batchNumber = drug.batch,
                                              .quantity = qint64(1),
                                              .unitPrice = drug.price,
                                              .totalPrice = drug.price});
            total += drug.price;
        }
        // The empty customer fields correspond to the nulls the raw side binds, and the cashier is
        // user 2 on both sides.
        d.sale = SalesCompanion{.receiptNumber = QStringLiteral("RCP%1").arg(++m_receipt),
                                .totalAmount = total,
                                .discount = 0.0,
                                .finalAmount = total,
                                .paymentMethod = QStringLiteral("Cash"),
                                .customerName = std::optional<QString>(),
                                .customerPhone = std::optional<QString>(),
                                .cashierId = qint64(2)};
        return d;
    }

    // Records the sale of draft() by hand in one transaction: the sale row, then for each drug its
    // item line, its stock and a movement. Returns the new sale's id, from which rawPatches reads
    // the sale again.
    long long rawSaleTransaction()
    {
        const std::string receipt = "RCP" + std::to_string(++m_receipt);
        // On the file this takes the write lock at the start instead of at the first insert, so
        // the transaction cannot begin as a reader and then fail to become a writer.
        m_raw.exec("BEGIN IMMEDIATE");
        double total = 0;
        for (const CartDrug& drug : m_cartDrugs)
            total += drug.price;
        // On a receipt number that already exists this statement returns no row, and there would
        // be nothing to read the id from. The rising m_receipt keeps the number new. RETURNING *
        // brings back the stored row, with the columns the database filled in, without a second
        // read.
        auto s = m_raw.statement(
            "INSERT INTO sales (receipt_number, total_amount, discount, final_amount, payment_method, "
            "customer_name, customer_phone, cashier_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT (receipt_number) DO NOTHING RETURNING *");
        Raw::bindText(s, 1, receipt);
        Raw::bindReal(s, 2, total);
        Raw::bindReal(s, 3, 0);
        Raw::bindReal(s, 4, total);
        Raw::bindText(s, 5, "Cash");
        Raw::bindNull(s, 6);
        Raw::bindNull(s, 7);
        Raw::bindInt(s, 8, 2);
        m_raw.step(s);
        // The sale's texts are held in this arena, so it must live as long as they are used. After
        // this point only the id is needed.
        Raw::Arena scratch;
        const Raw::Sale stored = Raw::sale(s, scratch);
        // The second step runs the statement to its end. SQLite refuses to commit while a writing
        // statement is unfinished, so stopping at the returned row would make the COMMIT fail.
        m_raw.step(s);
        const std::string reason = "Sale #" + std::to_string(stored.id);
        for (const CartDrug& drug : m_cartDrugs) {
            // The UTF-8 bytes are kept in variables because a string_view owns nothing: what the
            // views bound below point at has to be there when the insert runs.
            const QByteArray name = drug.name.toUtf8(), batch = drug.batch.toUtf8();
            s = m_raw.statement(
                "INSERT INTO sale_items (sale_id, drug_id, drug_name, batch_number, quantity, "
                "unit_price, total_price) VALUES (?, ?, ?, ?, ?, ?, ?)");
            Raw::bindInt(s, 1, stored.id);
            Raw::bindInt(s, 2, drug.id);
            Raw::bindText(s, 3, std::string_view(name.constData(), size_t(name.size())));
            Raw::bindText(s, 4, std::string_view(batch.constData(), size_t(batch.size())));
            Raw::bindInt(s, 5, 1);
            Raw::bindReal(s, 6, drug.price);
            Raw::bindReal(s, 7, drug.price);
            m_raw.step(s);
            // The check and the subtraction are one statement, so the stock cannot go below zero.
            // With too few pieces no row matches, nothing is returned and the run stops. With 101
            // pieces it returns 100.
            s = m_raw.statement("UPDATE drugs SET quantity = quantity - ?, updated_at = ? WHERE id = ? "
                                "AND quantity >= ? RETURNING quantity");
            Raw::bindInt(s, 1, 1);
            Raw::bindInt(s, 2, std::time(nullptr));
            Raw::bindInt(s, 3, drug.id);
            Raw::bindInt(s, 4, 1);
            if (!m_raw.step(s))
                throw std::runtime_error("the benchmark ran out of stock");
            const long long left = Raw::integer(s, 0);
            m_raw.step(s);
            s = m_raw.statement(
                "INSERT INTO stock_movements (drug_id, movement_type, quantity, previous_stock, "
                "new_stock, reason, user_id) VALUES (?, 'OUT', ?, ?, ?, ?, ?)");
            Raw::bindInt(s, 1, drug.id);
            Raw::bindInt(s, 2, 1);
            // RETURNING gives the stock after the sale, so the stock before is that plus the one
            // piece sold: a returned 100 is recorded as 101 before and 100 after.
            Raw::bindInt(s, 3, left + 1);
            Raw::bindInt(s, 4, left);
            Raw::bindText(s, 5, reason);
            Raw::bindInt(s, 6, 2);
            m_raw.step(s);
        }
        m_raw.exec("COMMIT");
        return stored.id;
    }

    // The SQL must have one placeholder when bound is given and none when it is not. The rows come
    // with the arena that holds their texts, so a caller keeps the whole result while it reads
    // names or batches.
    Raw::Rows<Raw::Drug> rawDrugs(const char* sql, std::optional<long long> bound = {})
    {
        auto s = m_raw.statement(sql);
        if (bound)
            Raw::bindInt(s, 1, *bound);
        return Raw::rows<Raw::Drug>(m_raw, s, Raw::drug<Statement>);
    }

    // The bisected ids narrow the read to the period's stretch, and the date conditions stay in
    // the statement. Both ends of the period are included. Cancelled sales are left out and the
    // rows come in id order; the sales exports take them as they are.
    Raw::Rows<Raw::Sale> rawSalesBetween(long long start, long long end)
    {
        auto s = m_raw.planned("SELECT * FROM sales WHERE id >= ? AND id <= ? AND sale_date >= ? AND "
                               "sale_date <= ? AND is_cancelled = 0 ORDER BY id");
        bindPeriod(s, saleSpan(start, end), start, end);
        return Raw::rows<Raw::Sale>(m_raw, s, Raw::sale<Statement>);
    }

    // What the five lists need after the raw sale, the way the application brings them up to date:
    // the five drugs it changed (once, for the three drug lists), the new sale (today's sales), and
    // the dashboard's figures read again over their week.
    void rawPatches(long long saleId)
    {
        for (const CartDrug& drug : m_cartDrugs)
            keep(rawDrugs("SELECT * FROM drugs WHERE id = ?", drug.id).items.size());
        auto s = m_raw.statement("SELECT * FROM sales WHERE id = ?");
        Raw::bindInt(s, 1, saleId);
        keep(Raw::rows<Raw::Sale>(m_raw, s, Raw::sale<Statement>).items.size());
        const long long today0 = toEpochSeconds(m_now.date().startOfDay());
        // The read starts a day before Monday because the dashboard also shows yesterday: when the
        // pinned day is a Monday, yesterday is the Sunday of the week before.
        const long long low = toEpochSeconds(Ops::mondayOf(m_now.date()).addDays(-1).startOfDay());
        const long long high = today0 + 86400 - 1;
        s = m_raw.planned(
            "SELECT sale_date, final_amount FROM sales WHERE id >= ? AND id <= ? AND sale_date >= ? "
            "AND sale_date <= ? AND is_cancelled = 0");
        bindPeriod(s, saleSpan(low, high), low, high);
        double today = 0;
        // The whole stretch is read, as the dashboard needs it, but one figure is enough to keep
        // the work from being dropped: the sales since today's midnight.
        while (m_raw.step(s))
            if (Raw::integer(s, 0) >= today0)
                today += Raw::real(s, 1);
        keep(size_t(today));
    }

    void sale()
    {
        m_harness.compare(
            QStringLiteral("5-line sale: the transaction alone"),
            [&] {
                // The two sides store different sales with different receipt numbers, so there is
                // no output to compare and both return an empty text.
                Futures::waitFor(recordSale(m_db, draft()));
                return std::string();
            },
            [&] {
                rawSaleTransaction();
                return std::string();
            });

        // What stays open while a cashier sells: the sales screen's drug list and today's sales,
        // the dashboard's three drug lists and its sales figures.
        QObject screens;
        std::vector<int> deliveries(5, 0);
        // The inner lambda copies i, since the parameter is gone once count has returned, and
        // holds deliveries by reference, so all five listeners write to the one vector. It ignores
        // what is delivered: the test needs only to know that something came.
        auto count = [&](int i) { return [&deliveries, i](const auto&) { ++deliveries[size_t(i)]; }; };
        m_db.watchAllDrugs().listen(&screens, count(0));
        m_db.watchLowStockDrugs().listen(&screens, count(1));
        m_db.watchExpiringDrugs().listen(&screens, count(2));
        m_db.watchTodaySales().listen(&screens, count(3));
        m_reports.watchDashboardSales(m_now).listen(&screens, count(4));
        // The first delivery of every query is awaited before the case starts. Otherwise the
        // warm-up could take one of these for the answer to its sale.
        waitUntil(
            [&] { return std::all_of(deliveries.begin(), deliveries.end(), [](int n) { return n > 0; }); });

        m_harness.compare(
            QStringLiteral("5-line sale + re-delivery of 5 live queries"),
            [&] {
                // The counters are copied before the sale is sent off. Taken afterwards, the copy
                // could already include a quick delivery, and the wait for a further one might not
                // end.
                const std::vector<int> before = deliveries;
                bool stored = false;
                Futures::observe(
                    recordSale(m_db, draft()), &screens, [&](const Sale&) { stored = true; },
                    [](const QString& e) { throw std::runtime_error(e.toStdString()); });
                // A run ends when the sale is reported as stored and each of the five counters has
                // risen above its copy. From 3 everywhere, each must reach at least 4. More than
                // one delivery is accepted, and a delivery may come before or after the report of
                // the sale.
                waitUntil([&] {
                    if (!stored)
                        return false;
                    for (size_t i = 0; i < before.size(); ++i)
                        if (deliveries[i] <= before[i])
                            return false;
                    return true;
                });
                return std::string();
            },
            [&] {
                rawPatches(rawSaleTransaction());
                return std::string();
            },
            QStringLiteral(
                "all drugs, low stock, expiring, today's sales, dashboard figures: the app patches "
                "its lists, the raw side reads them again"));
    }

    // ---- the period reads ----
    // The raw side finds a period's ids by bisection over the ids (the generated file's dates follow
    // its ids and its ids have no gaps, which the raw side takes for granted: the check of the
    // outputs would fail if they did not), then reads that stretch and nothing else.
    struct Span {
        // Both ends belong to the span, and a first above last means an empty one: the default 1
        // and 0 ask for ids of at least 1 and at most 0, which no row has.
        long long first = 1, last = 0;
    };

    long long maxId(const char* sql)
    {
        auto s = m_raw.statement(sql);
        m_raw.step(s);
        // MAX over an empty table still gives one row, holding a null. It becomes 0, so the
        // bisection has no id to look at and returns 1, and the span comes out empty.
        const long long top = Raw::isNull(s, 0) ? 0 : Raw::integer(s, 0);
        Raw::reset(s);
        return top;
    }

    // The smallest id whose value (by `probe`, "SELECT value FROM t WHERE id = ?") is at least
    // `value`, or top + 1.
    long long firstAtLeast(const char* probe, long long top, long long value)
    {
        // The answer lies between low and high throughout: ids below low have smaller values, and
        // ids from high on are large enough or past the top. With values 10, 20, 20, 30 and a
        // search for 20, the probes at 3, 2 and 1 end at id 2. A search for 31 probes 3 and 4 and
        // ends at 5, which is top + 1. A million rows take about twenty probes.
        long long low = 1, high = top + 1;
        while (low < high) {
            const long long mid = low + (high - low) / 2;
            auto s = m_raw.statement(probe);
            Raw::bindInt(s, 1, mid);
            // An id without a row is treated as large enough, so the search goes on to its left.
            // The statement is reset before the next probe, so no row stays open between probes.
            const long long v = m_raw.step(s) ? Raw::integer(s, 0) : value;
            Raw::reset(s);
            if (v >= value)
                high = mid;
            else
                low = mid + 1;
        }
        return low;
    }

    // Both limits are included. The last id is one before the first whose value is at least high +
    // 1, which works because the values are whole numbers. For dates 10, 20, 20, 30 and the period
    // 15 to 25 this gives ids 2 to 3. For 21 to 25 it gives 4 to 3, an empty span.
    Span span(const char* maxSql, const char* probe, long long low, long long high)
    {
        const long long top = maxId(maxSql);
        return {firstAtLeast(probe, top, low), firstAtLeast(probe, top, high + 1) - 1};
    }
    Span saleSpan(long long start, long long end)
    {
        return span("SELECT MAX(id) FROM sales", "SELECT sale_date FROM sales WHERE id = ?", start, end);
    }
    // The same bisection over the items, with their sale's id as the value, which must rise with
    // the item's id. An empty span of sales, such as 4 to 3, asks for the first item of sale 4
    // twice and gives an empty span of items.
    Span itemSpan(const Span& sales)
    {
        return span("SELECT MAX(id) FROM sale_items", "SELECT sale_id FROM sale_items WHERE id = ?",
                    sales.first, sales.last);
    }
    Span movementSpan(long long start, long long end)
    {
        return span("SELECT MAX(id) FROM stock_movements",
                    "SELECT movement_date FROM stock_movements WHERE id = ?", start, end);
    }
    // Binds the span and the period as the first four parameters.
    static void bindPeriod(Statement s, const Span& ids, long long start, long long end)
    {
        Raw::bindInt(s, 1, ids.first);
        Raw::bindInt(s, 2, ids.last);
        Raw::bindInt(s, 3, start);
        Raw::bindInt(s, 4, end);
    }

    // The same for a stretch that holds exactly the period's rows (the raw side's spans do): the
    // dates as open bounds, so that a server plans a join by the ids alone.
    static void bindExact(Statement s, const Span& ids)
    {
        // The statements keep their date conditions, so parameters 3 and 4 still need values; the
        // two extremes let every date through. This is right only for spans that were found from
        // the same period.
        bindPeriod(s, ids, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max());
    }

    // Binds the period's sales as parameters 5 and 6 of an items read: the server then reads those
    // sales by key rather than scanning them all for their dates.
    static void bindSales(Statement s, const Span& sales)
    {
        Raw::bindInt(s, 5, sales.first);
        Raw::bindInt(s, 6, sales.last);
    }

    static std::string text(const QString& s) { return s.toStdString(); }

    // Runs the same six reads for one period. The lambdas capture this call's locals by reference,
    // which works because compare runs them before it returns. Where a report is a single record,
    // it arrives as a list of one row, and value(0) gives a default record if the list is empty.
    void periodReads(const QString& label, const ReportPeriod& period)
    {
        const qint64 start = toEpochSeconds(period.start), end = toEpochSeconds(period.end);
        const StockQueries stock(m_db);
        const SalesHistoryQueries history(m_db);

        m_harness.compare(
            QStringLiteral("overview, %1: summary, daily totals, latest 10").arg(label),
            [&] {
                const SalesSummary s =
                    firstDelivery(m_reports.watchSalesSummary(period.start, period.end)).value(0);
                // The order of the pieces is the contract between the two sides: count, total,
                // voided count, voided total, the days in ascending order, then the ids of the
                // latest sales. A figure added on one side must be added at the same place on the
                // other.
                Digest d;
                d.add(s.count).add(s.total).add(s.voidedCount).add(s.voidedTotal);
                for (const DailyTotal& day : s.daily)
                    d.add(toEpochSeconds(day.dayStart)).add(day.total);
                for (const Sale& sale : s.latestSales)
                    d.add(sale.id);
                return d.text();
            },
            [&] {
                const Span ids = saleSpan(start, end);
                auto s =
                    m_raw.planned("SELECT sale_date, final_amount, is_cancelled FROM sales WHERE id >= ? AND "
                                  "id <= ? AND sale_date >= ? AND sale_date <= ?");
                bindPeriod(s, ids, start, end);
                long long count = 0, voided = 0;
                double total = 0, voidedTotal = 0;
                std::unordered_map<long long, double> perDay; // the server may send the rows in any order
                RawDayFinder days;
                while (m_raw.step(s)) {
                    const double amount = Raw::real(s, 1);
                    // A cancelled sale is counted with its amount among the voided ones and then
                    // left: it enters neither the total nor the day's figure.
                    if (Raw::integer(s, 2) != 0) {
                        ++voided;
                        voidedTotal += amount;
                        continue;
                    }
                    ++count;
                    total += amount;
                    perDay[days.dayStartOf(Raw::integer(s, 0))] += amount;
                }
                // The hash map has no order, so the days are sorted before they are added. A day
                // enters the map with its first sale that is not cancelled, so a day without one
                // adds nothing, and the application's list must leave it out as well.
                std::vector<std::pair<long long, double>> daily(perDay.begin(), perDay.end());
                std::sort(daily.begin(), daily.end());
                Digest d;
                d.add(count).add(total).add(voided).add(voidedTotal);
                for (const auto& [day, amount] : daily)
                    d.add(day).add(amount);
                // The ten latest come from a statement of their own, which reads backwards by id
                // and stops after ten rows. Collecting them in the first pass would need the whole
                // row of every sale.
                s = m_raw.planned("SELECT * FROM sales WHERE id >= ? AND id <= ? AND sale_date >= ? AND "
                                  "sale_date <= ? AND is_cancelled = 0 ORDER BY id DESC LIMIT 10");
                bindPeriod(s, ids, start, end);
                for (const Raw::Sale& sale : Raw::rows<Raw::Sale>(m_raw, s, Raw::sale<Statement>).items)
                    d.add(sale.id);
                return d.text();
            });

        m_harness.compare(
            QStringLiteral("profit and loss, %1").arg(label),
            [&] {
                const ProfitBase p =
                    firstDelivery(m_reports.watchProfitBase(period.start, period.end)).value(0);
                return Digest().add(p.revenue).add(p.cost).add(p.discounts).add(p.unknownCostRevenue).text();
            },
            [&] { return rawProfit(start, end); });

        m_harness.compare(
            QStringLiteral("best sellers, %1").arg(label),
            [&] {
                // The drugs are added in the order in which the report lists them, so the ranking
                // itself is checked and not only the sums.
                Digest d;
                for (const BestSeller& b :
                     firstDelivery(m_reports.watchBestSellers(period.start, period.end)))
                    d.add(text(b.drugName)).add(b.quantity).add(b.revenue);
                return d.text();
            },
            [&] { return rawBestSellers(start, end); });

        m_harness.compare(
            QStringLiteral("stock movements, %1: totals and newest 100").arg(label),
            [&] {
                const MovementsReport r =
                    firstDelivery(stock.watchMovementsReport(period.start, period.end, {}, 100)).value(0);
                const MovementTotals& t = r.totals;
                Digest d;
                // The raw side must add its figures in this order: the count, the three unit sums,
                // the three values, then the ids of the newest movements.
                d.add(t.movements).add(t.unitsIn).add(t.unitsOut).add(t.unitsAdjusted);
                d.add(t.valueIn).add(t.valueOut).add(t.valueAdjusted);
                for (const MovementLine& line : r.latest)
                    d.add(line.movement.id);
                return d.text();
            },
            [&] { return rawMovements(start, end); });

        m_harness.compare(
            QStringLiteral("sales history, %1: totals and first page").arg(label),
            [&] {
                const SaleHistoryFilter filter{period.start, period.end, {}};
                const SaleHistoryTotals t = firstDelivery(history.watchTotals(filter)).value(0);
                Digest d;
                d.add(t.count).add(t.amount).add(t.voidedCount).add(t.voidedAmount);
                for (const SaleHistoryRow& row : Futures::waitFor(history.getPage(filter, {}, 0, 100)))
                    d.add(row.sale.id).add(text(row.cashierName));
                return d.text();
            },
            [&] {
                // The totals here count differently from the overview's: COUNT(*) takes every
                // sale, cancelled ones included, while the amount leaves them out. One cancelled
                // sale among ten gives a count of 10 here and 9 in the overview.
                const Span ids = saleSpan(start, end);
                auto s = m_raw.planned("SELECT COUNT(*), COALESCE(SUM(CASE WHEN is_cancelled = 0 THEN "
                                       "final_amount ELSE 0 END), 0), "
                                       "COALESCE(SUM(CASE WHEN is_cancelled = 1 THEN 1 ELSE 0 END), 0), "
                                       "COALESCE(SUM(CASE WHEN is_cancelled = 1 THEN final_amount ELSE 0 "
                                       "END), 0) FROM sales WHERE "
                                       "id >= ? AND id <= ? AND sale_date >= ? AND sale_date <= ?");
                bindPeriod(s, ids, start, end);
                m_raw.step(s);
                Digest d;
                d.add(Raw::integer(s, 0)).add(Raw::real(s, 1)).add(Raw::integer(s, 2)).add(Raw::real(s, 3));
                Raw::reset(s);
                // The left join keeps a sale whose cashier has no user row. Cancelled sales stay
                // in the page, and the limit of 100 equals the page size given to getPage.
                s = m_raw.planned(
                    "SELECT s.id, u.full_name FROM sales s LEFT JOIN users u ON u.id = s.cashier_id "
                    "WHERE s.id >= ? AND s.id <= ? AND s.sale_date >= ? AND s.sale_date <= ? "
                    "ORDER BY s.id DESC LIMIT 100");
                bindPeriod(s, ids, start, end);
                // The name is read as a view and hashed at once, before the next step moves the
                // statement on to another row.
                while (m_raw.step(s))
                    d.add(Raw::integer(s, 0)).add(Raw::bytes(s, 1));
                return d.text();
            });

        m_harness.compare(
            QStringLiteral("period's sales as rows, %1").arg(label),
            [&] {
                Digest d;
                for (const Sale& sale : Futures::waitFor(m_reports.getSalesBetween(period.start, period.end)))
                    d.add(sale.id).add(sale.finalAmount);
                return d.text();
            },
            [&] {
                auto s = m_raw.planned("SELECT * FROM sales WHERE id >= ? AND id <= ? AND sale_date >= ? AND "
                                       "sale_date <= ? AND is_cancelled = 0 ORDER BY id");
                // The rows are added in id order with their amounts, so a missing sale, another
                // order or another amount each change the digest.
                bindPeriod(s, saleSpan(start, end), start, end);
                Digest d;
                for (const Raw::Sale& sale : Raw::rows<Raw::Sale>(m_raw, s, Raw::sale<Statement>).items)
                    d.add(sale.id).add(sale.finalAmount);
                return d.text();
            },
            QStringLiteral("what the sales exports read"));
    }

    // The drugs' buying prices in a hash: on the file, for a long period, one pass over the drugs
    // and a lookup per row beats a b-tree search per row in a join.
    std::unordered_map<long long, double> buyingPrices()
    {
        // A drug id without an entry means that the item's drug row is missing. The loops that use
        // this map treat it as the joins treat a null from their left join.
        std::unordered_map<long long, double> prices;
        auto s = m_raw.statement("SELECT id, buying_price FROM drugs");
        while (m_raw.step(s))
            prices.emplace(Raw::integer(s, 0), Raw::real(s, 1));
        return prices;
    }

    // A period long enough for the file's raw side to take every price at once.
    bool longOnFile(const Span& rows) const
    {
        // With 10,000 drugs the file takes the hash when last - first is at least 40,000, that is
        // from 40,001 rows on. An empty span gives -1 and goes to the join. For the server the
        // type test makes this false at any length.
        return !std::is_same_v<Db, RawPg> && rows.last - rows.first >= 4 * m_drugCount;
    }

    // Profit and loss the fastest raw way: the server sums in SQL; the file reads the period's
    // items with their drug's price by a join for a short period, from a hash of every price for a
    // long one, whichever is quicker.
    std::string rawProfit(long long start, long long end)
    {
        // The sales are found from the dates first, then the items from the ids of those sales, as
        // items carry no date in these queries.
        const Span sales = saleSpan(start, end);
        const Span items = itemSpan(sales);
        double revenue = 0, cost = 0, unknown = 0;
        if (!longOnFile(items)) {
            // In SQLite a CROSS JOIN keeps the written order: the items are walked by id and each
            // one's sale is looked up by its key. An item without a drug row adds nothing to the
            // cost and its price to the third sum, so a line of 5,000 counts as 5,000 of revenue
            // and 5,000 of unknown cost.
            auto s = m_raw.planned(
                "SELECT COALESCE(SUM(si.total_price), 0), COALESCE(SUM(CASE WHEN d.id IS NULL THEN 0 ELSE "
                "d.buying_price * si.quantity END), 0), COALESCE(SUM(CASE WHEN d.id IS NULL THEN "
                "si.total_price "
                "ELSE 0 END), 0) FROM sale_items AS si CROSS JOIN sales AS s ON s.id = si.sale_id LEFT JOIN "
                "drugs AS d ON d.id = si.drug_id WHERE si.id >= ? AND si.id <= ? AND s.sale_date >= ? AND "
                "s.sale_date <= ? AND s.is_cancelled = 0 AND s.id >= ? AND s.id <= ?");
            bindExact(s, items);
            bindSales(s, sales);
            m_raw.step(s);
            revenue = Raw::real(s, 0);
            cost = Raw::real(s, 1);
            unknown = Raw::real(s, 2);
            Raw::reset(s);
        } else {
            const auto prices = buyingPrices();
            auto s = m_raw.planned(
                "SELECT si.drug_id, si.quantity, si.total_price FROM sale_items AS si CROSS JOIN "
                "sales AS s ON s.id = si.sale_id WHERE si.id >= ? AND si.id <= ? AND "
                "s.sale_date >= ? AND s.sale_date <= ? AND s.is_cancelled = 0 AND s.id >= ? AND s.id <= ?");
            bindExact(s, items);
            bindSales(s, sales);
            while (m_raw.step(s)) {
                const double total = Raw::real(s, 2);
                // find rather than the index operator, because a missing drug and a buying price
                // of 0 are different cases: the first goes to the unknown sum, the second is a
                // known cost of nothing. A known price of 1,000 with quantity 3 adds 3,000 to the
                // cost.
                if (const auto it = prices.find(Raw::integer(s, 0)); it != prices.end())
                    cost += it->second * double(Raw::integer(s, 1));
                else
                    unknown += total;
                revenue += total;
            }
        }
        // The discounts are summed over the sales alone. Joined to the items, a discount would
        // count once per line: 1,000 on a five-line sale would become 5,000.
        auto s = m_raw.planned("SELECT COALESCE(SUM(discount), 0) FROM sales WHERE id >= ? AND id <= ? AND "
                               "sale_date >= ? AND sale_date <= ? AND is_cancelled = 0");
        bindPeriod(s, sales, start, end);
        m_raw.step(s);
        const double discounts = Raw::real(s, 0);
        Raw::reset(s);
        return Digest().add(revenue).add(cost).add(discounts).add(unknown).text();
    }

    // The movements report the fastest raw way: totals summed in SQL (on the file, for a long
    // period, from a hash of the prices); then the newest 100 by id.
    std::string rawMovements(long long start, long long end)
    {
        const Span ids = movementSpan(start, end);
        long long count = 0;
        // Both arrays use the same places: 0 for IN, 1 for OUT, 2 for ADJUSTMENT. The SQL columns
        // and the loop over the hash must keep to them.
        std::array<long long, 3> units{};
        std::array<double, 3> value{};
        if (!longOnFile(ids)) {
            auto s = m_raw.planned(
                "SELECT COUNT(*), "
                "COALESCE(SUM(CASE WHEN m.movement_type = 'IN' THEN m.quantity ELSE 0 END), 0), "
                "COALESCE(SUM(CASE WHEN m.movement_type = 'OUT' THEN m.quantity ELSE 0 END), 0), "
                "COALESCE(SUM(CASE WHEN m.movement_type = 'ADJUSTMENT' THEN m.quantity ELSE 0 END), 0), "
                "COALESCE(SUM(CASE WHEN m.movement_type = 'IN' THEN m.quantity * COALESCE(d.buying_price, 0) "
                "ELSE 0 END), 0), "
                "COALESCE(SUM(CASE WHEN m.movement_type = 'OUT' THEN m.quantity * COALESCE(d.buying_price, "
                "0) "
                "ELSE 0 END), 0), "
                "COALESCE(SUM(CASE WHEN m.movement_type = 'ADJUSTMENT' THEN m.quantity * "
                "COALESCE(d.buying_price, 0) ELSE 0 END), 0) "
                "FROM stock_movements m LEFT JOIN drugs d ON d.id = m.drug_id "
                "WHERE m.id >= ? AND m.id <= ? AND m.movement_date >= ? AND m.movement_date <= ?");
            bindExact(s, ids);
            m_raw.step(s);
            count = Raw::integer(s, 0);
            // Columns 1 to 3 hold the units and 4 to 6 the values, in the order IN, OUT,
            // ADJUSTMENT; the adjustments, i = 2, are columns 3 and 6.
            for (int i = 0; i < 3; ++i) {
                units[size_t(i)] = Raw::integer(s, 1 + i);
                value[size_t(i)] = Raw::real(s, 4 + i);
            }
            Raw::reset(s);
        } else {
            const auto prices = buyingPrices();
            auto s = m_raw.planned(
                "SELECT movement_type, quantity, drug_id FROM stock_movements WHERE id >= ? AND "
                "id <= ? AND movement_date >= ? AND movement_date <= ?");
            bindExact(s, ids);
            while (m_raw.step(s)) {
                ++count;
                const std::string_view type = Raw::bytes(s, 0);
                // A movement of another type gets place 3, which the arrays do not have. It has
                // been counted by then and is left out of the sums, just as COUNT(*) counts it in
                // the joined statement while no CASE takes it.
                const size_t k = type == "IN" ? 0 : type == "OUT" ? 1 : type == "ADJUSTMENT" ? 2 : 3;
                if (k == 3)
                    continue;
                const long long quantity = Raw::integer(s, 1);
                const auto it = prices.find(Raw::integer(s, 2));
                units[k] += quantity;
                // A missing drug is valued at a price of 0, as COALESCE does in the SQL: its units
                // count and its value does not.
                value[k] += double(quantity) * (it == prices.end() ? 0.0 : it->second);
            }
        }
        Digest d;
        d.add(count).add(units[0]).add(units[1]).add(units[2]).add(value[0]).add(value[1]).add(value[2]);
        // An empty period has no newest rows to look for, so the second read is skipped and the
        // digest ends after the seven figures.
        if (count > 0) {
            auto s = m_raw.planned(
                "SELECT m.*, u.full_name, d.name, d.batch_number, d.buying_price FROM stock_movements m "
                "LEFT JOIN drugs d ON d.id = m.drug_id LEFT JOIN users u ON u.id = m.user_id "
                "WHERE m.id >= ? AND m.id <= ? AND m.movement_date >= ? AND m.movement_date <= ? "
                "ORDER BY m.id DESC LIMIT 100");
            bindExact(s, ids);
            // The whole row with its names is read although only the id is hashed, since the
            // report being matched carries these rows.
            for (const RawMovement& m : Raw::rows<RawMovement>(m_raw, s, rawMovement).items)
                d.add(m.id);
        }
        return d.text();
    }

    // Best sellers the fastest raw way each backend allows: the file hashes the items by name in
    // one pass; the server groups them itself and sends one row per name.
    std::string rawBestSellers(long long start, long long end)
    {
        // first is the lowest item id sold under the name. The server branch fills it to order the
        // names; the file branch leaves it at 0, because its list already grows in the order of
        // first appearance.
        struct Entry {
            std::string name;
            long long first, quantity;
            double revenue;
        };
        std::vector<Entry> ranking;
        const Span sales = saleSpan(start, end);
        const Span items = itemSpan(sales);
        if constexpr (std::is_same_v<Db, RawPg>) {
            auto s =
                m_raw.planned("SELECT si.drug_name, MIN(si.id), SUM(si.quantity), SUM(si.total_price) FROM "
                              "sale_items AS si CROSS JOIN sales AS s ON s.id = si.sale_id WHERE si.id >= ? "
                              "AND si.id <= ? AND s.sale_date >= ? AND s.sale_date <= ? AND s.is_cancelled = "
                              "0 AND s.id >= ? AND s.id <= ? "
                              "GROUP BY si.drug_name");
            bindExact(s, items);
            bindSales(s, sales);
            while (m_raw.step(s))
                ranking.push_back({Raw::text(s, 0), Raw::integer(s, 1), Raw::integer(s, 2), Raw::real(s, 3)});
            // Brings the server's groups, which come in no fixed order, into the order in which
            // the names were first sold. The file's branch has that order from its pass, so ties
            // end up alike on both backends.
            std::sort(ranking.begin(), ranking.end(),
                      [](const Entry& a, const Entry& b) { return a.first < b.first; });
        } else {
            // Maps a name to its index in ranking. An index stays right when the vector grows and
            // moves its entries, where a pointer or reference would not.
            std::unordered_map<std::string, size_t> position;
            auto s = m_raw.planned(
                "SELECT si.drug_name, si.quantity, si.total_price FROM sale_items AS si CROSS JOIN "
                "sales AS s ON s.id = si.sale_id WHERE si.id >= ? AND si.id <= ? AND "
                "s.sale_date >= ? AND s.sale_date <= ? AND s.is_cancelled = 0 AND s.id >= ? AND s.id <= ?");
            bindExact(s, items);
            bindSales(s, sales);
            while (m_raw.step(s)) {
                // The index offered is the one that the following push_back will fill, so a new
                // name and its entry fit together. For a name already known, try_emplace leaves
                // the map as it is and returns the index stored earlier.
                auto [it, isNew] = position.try_emplace(Raw::text(s, 0), ranking.size());
                if (isNew) {
                    ranking.push_back({it->first, 0, Raw::integer(s, 1), Raw::real(s, 2)});
                } else {
                    ranking[it->second].quantity += Raw::integer(s, 1);
                    ranking[it->second].revenue += Raw::real(s, 2);
                }
            }
        }
        // The stable sort keeps names with equal revenue in the order they were first sold. If A,
        // first sold in item 3, and B, first sold in item 7, both made 500 and C made 900, the
        // result is C, A, B. An unstable sort could swap A and B and change the digest.
        std::stable_sort(ranking.begin(), ranking.end(),
                         [](const Entry& a, const Entry& b) { return a.revenue > b.revenue; });
        Digest d;
        for (const Entry& e : ranking)
            d.add(e.name).add(e.quantity).add(e.revenue);
        return d.text();
    }

    // ---- a year's profit and loss as the first read of a connection just opened ----
    // The application's period index knows nothing yet; the raw side has nothing to know.
    void firstReadAfterOpening()
    {
        const QString path = m_path;
        m_harness.compare(
            QStringLiteral("profit and loss, 1 year, first read after opening"),
            [&] {
                // A new connection for each run, so every repeat is a first read and not just the
                // warm-up. Its opening and closing are within the timed stretch, while the raw
                // side uses the connection already open.
                AppDatabase db(std::make_unique<DbWorker>([path] { return path; }));
                const ProfitBase p =
                    firstDelivery(ReportQueries(db).watchProfitBase(m_year.start, m_year.end)).value(0);
                return Digest().add(p.revenue).add(p.cost).add(p.discounts).add(p.unknownCostRevenue).text();
            },
            [&] { return rawProfit(toEpochSeconds(m_year.start), toEpochSeconds(m_year.end)); },
            QStringLiteral("the app's connection opened for the read"));
    }

    // ---- the memory that the reports screen's reads of the whole history take ----
    void reportsPeak()
    {
        // record takes whatever it is given, so a case that does not go through compare has to ask
        // for the filter itself. The same string serves for the question and for the result.
        const QString name = QStringLiteral("memory the whole history's reports add at their peak (MiB)");
        if (!m_harness.wanted(name))
            return;
        releaseFreedMemory();
        resetPeak();
        const double before = statusMiB("VmRSS:");
        const StockQueries stock(m_db);
        // Each result is reduced to one number and dropped at the end of its statement, so the
        // delivered lists do not pile up in this function across the five reads.
        keep(size_t(firstDelivery(m_reports.watchSalesSummary(m_all.start, m_all.end)).value(0).count));
        keep(size_t(firstDelivery(m_reports.watchProfitBase(m_all.start, m_all.end)).value(0).revenue));
        keep(size_t(firstDelivery(m_reports.watchBestSellers(m_all.start, m_all.end)).size()));
        keep(size_t(firstDelivery(m_reports.watchStockOverview()).value(0).drugCount));
        keep(size_t(firstDelivery(stock.watchMovementsReport(m_all.start, m_all.end, {}, 100))
                        .value(0)
                        .totals.movements));
        // The figure stands in the field for the application's time although it is in MiB. The -1
        // tells the harness that there is no raw counterpart and so no ratio to print.
        m_harness.record(
            {name, statusMiB("VmHWM:"), -1,
             QStringLiteral("overview, profit, best sellers, stock, movements; %1 MiB resident before")
                 .arg(before, 0, 'f', 1)});
    }

    // ---- the dashboard, stock analysis, the drug list, the activity log ----
    void stockAndActivity()
    {
        const qint64 today0 = toEpochSeconds(m_now.date().startOfDay());
        m_harness.compare(
            QStringLiteral("dashboard: today, yesterday, this week"),
            [&] {
                const DashboardSales f = firstDelivery(m_reports.watchDashboardSales(m_now)).value(0);
                Digest d;
                d.add(f.today).add(f.yesterday).add(f.yesterdayCount);
                for (double day : f.week)
                    d.add(day);
                return d.text();
            },
            [&] {
                // Monday 00:00 of this week up to the end of today, and yesterday.
                const QDate monday = Ops::mondayOf(m_now.date());
                // Eight midnights enclose the seven days from Monday: day i runs from bounds[i] up
                // to but not including bounds[i + 1]. Each is asked for as a date, so a day with a
                // clock change keeps its true length.
                std::array<long long, 8> bounds{};
                for (int i = 0; i < 8; ++i)
                    bounds[size_t(i)] = toEpochSeconds(monday.addDays(i).startOfDay());
                const long long yesterday0 = toEpochSeconds(m_now.date().addDays(-1).startOfDay());
                const long long today1 = toEpochSeconds(m_now.date().addDays(1).startOfDay()) - 1;
                // On a Monday yesterday lies before the week's first day, so the lower limit is
                // the earlier of the two. The one read then serves all the figures, and each row
                // is sorted into them below.
                const long long low = std::min(yesterday0, bounds[0]), high = std::max(today1, bounds[7]);
                auto s =
                    m_raw.planned("SELECT sale_date, final_amount FROM sales WHERE id >= ? AND id <= ? AND "
                                  "sale_date >= ? AND sale_date <= ? AND is_cancelled = 0");
                bindPeriod(s, saleSpan(low, high), low, high);
                double today = 0, yesterday = 0;
                long long yesterdayCount = 0;
                std::array<double, 7> week{};
                // Monday gives 1 and Wednesday 3. The days after the pinned one stay 0 but are
                // still added to the digest, so both sides give seven figures for the week.
                const int daysSoFar = int(monday.daysTo(m_now.date())) + 1;
                while (m_raw.step(s)) {
                    const long long at = Raw::integer(s, 0);
                    const double amount = Raw::real(s, 1);
                    if (at >= today0 && at <= today1)
                        today += amount;
                    // A sale of yesterday also belongs to a day of the week, except on a Monday,
                    // so this is a separate test and not an alternative to the loop below.
                    if (at >= yesterday0 && at < today0) {
                        yesterday += amount;
                        ++yesterdayCount;
                    }
                    for (int i = 0; i < daysSoFar; ++i)
                        if (at >= bounds[size_t(i)] && at < bounds[size_t(i) + 1]) {
                            week[size_t(i)] += amount;
                            break;
                        }
                }
                Digest d;
                d.add(today).add(yesterday).add(yesterdayCount);
                for (double day : week)
                    d.add(day);
                return d.text();
            });
        m_harness.compare(
            QStringLiteral("stock analysis over all drugs"),
            [&] {
                const StockOverview o = firstDelivery(m_reports.watchStockOverview()).value(0);
                Digest d;
                d.add(o.drugCount).add(o.stockValue).add(o.lowStockCount).add(o.expiringCount);
                // The categories are put in a vector and sorted by id because neither the
                // application's map nor SQL's GROUP BY promises an order that the other shares.
                std::vector<std::pair<long long, long long>> perCategory;
                for (auto it = o.drugsPerCategory.cbegin(); it != o.drugsPerCategory.cend(); ++it)
                    perCategory.push_back({it.key(), it.value()});
                std::sort(perCategory.begin(), perCategory.end());
                for (const auto& [category, count] : perCategory)
                    d.add(category).add(count);
                for (const Drug& drug : o.criticalItems)
                    d.add(drug.id);
                return d.text();
            },
            [&] {
                auto s = m_raw.statement(
                    "SELECT COUNT(*), COALESCE(SUM(quantity * selling_price), 0), "
                    "COALESCE(SUM(CASE WHEN quantity <= reorder_level THEN 1 ELSE 0 END), 0), "
                    "COALESCE(SUM(CASE WHEN expiry_date * 1000 - ? < ? THEN 1 ELSE 0 END), 0) FROM drugs");
                // Expiring means less than 31 full days from the pinned moment, so 30 days and 23
                // hours counts and exactly 31 days does not. This is the same limit as the test
                // for 30 whole days in stockStatus. A date already past gives a negative
                // difference and counts too.
                Raw::bindInt(s, 1, m_now.toMSecsSinceEpoch());
                // The product is 2,678,400,000, more than a 32-bit int can hold, so the first
                // factor is a long long.
                Raw::bindInt(s, 2, 31LL * 86400 * 1000);
                m_raw.step(s);
                Digest d;
                d.add(Raw::integer(s, 0))
                    .add(Raw::real(s, 1))
                    .add(Raw::integer(s, 2))
                    .add(Raw::integer(s, 3));
                Raw::reset(s);
                std::vector<std::pair<long long, long long>> perCategory;
                s = m_raw.statement("SELECT category_id, COUNT(*) FROM drugs GROUP BY category_id");
                while (m_raw.step(s))
                    perCategory.push_back({Raw::integer(s, 0), Raw::integer(s, 1)});
                std::sort(perCategory.begin(), perCategory.end());
                for (const auto& [category, count] : perCategory)
                    d.add(category).add(count);
                for (const Raw::Drug& drug :
                     rawDrugs("SELECT * FROM drugs WHERE quantity <= reorder_level ORDER BY id LIMIT 10")
                         .items)
                    d.add(drug.id);
                return d.text();
            });
        m_harness.compare(
            QStringLiteral("all drugs as rows (watchAllDrugs)"),
            [&] { return std::to_string(wholeList(m_db.watchAllDrugs(), m_drugCount).size()); },
            [&] { return std::to_string(rawDrugs("SELECT * FROM drugs ORDER BY id").items.size()); });
        m_harness.compare(
            QStringLiteral("newest 50 activity rows with their users"),
            [&] {
                Digest d;
                // A row without a user name is hashed as "-", and the raw side does the same with
                // a null; an empty name stays distinct from a missing one.
                for (const ActivityRow& row : firstDelivery(m_reports.watchRecentActivity(50)))
                    d.add(row.log.id).add(row.username ? text(*row.username) : std::string("-"));
                return d.text();
            },
            [&] {
                // Rows with the same second are ordered by id, so the limit of 50 cuts at the same
                // row on both sides even when several actions share a time.
                auto s = m_raw.statement("SELECT a.id, a.user_id, a.timestamp, a.action, a.module, "
                                         "a.details, a.ip_address, u.username "
                                         "FROM activity_logs AS a LEFT JOIN users AS u ON u.id = a.user_id "
                                         "ORDER BY a.timestamp DESC, a.id DESC LIMIT 50");
                Digest d;
                const auto rows = Raw::rows<Raw::ActivityRow>(m_raw, s, [](Statement st, Raw::Arena& a) {
                    return Raw::ActivityRow{Raw::integer(st, 0), Raw::integer(st, 1), Raw::integer(st, 2),
                                            a.add(st, 3),        a.add(st, 4),        a.add(st, 5),
                                            a.add(st, 6),        a.add(st, 7)};
                });
                for (const Raw::ActivityRow& row : rows.items)
                    d.add(row.id).add(row.username.isNull() ? std::string_view("-")
                                                            : rows.text.view(row.username));
                return d.text();
            });
    }

    // ---- the stock card ----
    struct RawMovement {
        long long id, drugId, quantity, previousStock, newStock, userId, movementDate;
        Raw::Text type, reason, userName, drugName, batchNumber;
        double buyingPrice;
    };

    static RawMovement rawMovement(Statement s, Raw::Arena& a)
    {
        // The columns are taken by position: 0 to 8 are those of stock_movements as the table
        // declares them, and 9 to 12 are the user's name and the drug's name, batch and buying
        // price. Both statements read with this function select them in that order, and a new
        // column in the table would shift the last four.
        return {Raw::integer(s, 0), Raw::integer(s, 1), Raw::integer(s, 3), Raw::integer(s, 4),
                Raw::integer(s, 5), Raw::integer(s, 7), Raw::integer(s, 8), a.add(s, 2),
                a.add(s, 6),        a.add(s, 9),        a.add(s, 10),       a.add(s, 11),
                Raw::real(s, 12)};
    }

    // The batch with the most movements, topped up to `wanted` with adjustments spread over the
    // years of the file (the bench works on a copy), so that its card is as long as a best seller's
    // after ten years. These movements go back in time: this case runs after the period reads.
    long long busiestBatch(long long wanted)
    {
        // Needs at least one movement in the table, since the drug is taken from the first row. A
        // batch that already has enough movements is returned without any writing.
        auto s = m_raw.statement(
            "SELECT drug_id, COUNT(*) FROM stock_movements GROUP BY drug_id ORDER BY COUNT(*) DESC LIMIT 1");
        m_raw.step(s);
        const long long drug = Raw::integer(s, 0);
        const long long have = Raw::integer(s, 1);
        Raw::reset(s);
        if (have >= wanted)
            return drug;
        // All the inserts share one transaction, because on the file each one alone would be a
        // commit with a write to disk of its own.
        m_raw.exec("BEGIN");
        s = m_raw.statement(
            "INSERT INTO stock_movements (drug_id, movement_type, quantity, previous_stock, new_stock, "
            "reason, user_id, movement_date) VALUES (?, 'ADJUSTMENT', 0, 0, 0, 'Count correction', 1, ?)");
        const long long first = toEpochSeconds(m_all.start), span = toEpochSeconds(m_all.end) - first;
        for (long long i = 0; i < wanted - have; ++i) {
            // The statement is reused, and it must be reset after the previous step before new
            // values can be bound.
            Raw::reset(s);
            Raw::bindInt(s, 1, drug);
            // Multiplying before dividing spreads the dates evenly: a span of 1000 seconds and 4
            // rows gives 0, 250, 500 and 750 after the first. Ten years times 10,000 rows is about
            // 3 * 10^12, far within 64 bits.
            Raw::bindInt(s, 2, first + span * i / (wanted - have));
            m_raw.step(s);
        }
        m_raw.exec("COMMIT");
        return drug;
    }

    void stockCard()
    {
        // The question comes before busiestBatch, because that call writes to the database and
        // would do so even for a case that the filter leaves out.
        if (!m_harness.wanted(QStringLiteral("stock card of a batch with 10000 movements")))
            return;
        const long long drug = busiestBatch(10000);
        const StockQueries stock(m_db);
        m_harness.compare(
            QStringLiteral("stock card of a batch with 10000 movements"),
            [&] { return std::to_string(firstDelivery(stock.watchStockCard(drug)).value(0).lines.size()); },
            [&] {
                auto s = m_raw.statement("SELECT * FROM drugs WHERE id = ?");
                Raw::bindInt(s, 1, drug);
                keep(Raw::rows<Raw::Drug>(m_raw, s, Raw::drug<Statement>).items.size());
                s = m_raw.statement(
                    "SELECT m.*, u.full_name, d.name, d.batch_number, d.buying_price FROM stock_movements m "
                    "LEFT JOIN drugs d ON d.id = m.drug_id LEFT JOIN users u ON u.id = m.user_id "
                    "WHERE m.drug_id = ? ORDER BY m.movement_date, m.id");
                Raw::bindInt(s, 1, drug);
                return std::to_string(Raw::rows<RawMovement>(m_raw, s, rawMovement).items.size());
            },
            QStringLiteral("every movement in date order, with user names and the agreement line"));
    }

    // ---- exports ----
    // The raw side reads with the C API and writes the workbook straight through libxlsxwriter; the
    // PDF has no writer but Qt's, so there the raw side differs only in reading and formatting.
    template <class Row>
    QByteArray rawWorkbook(const char* sheet, const std::vector<const char*>& header,
                           const Raw::Rows<Row>& rows,
                           const std::function<void(lxw_worksheet*, lxw_row_t, const Row&)>& write)
    {
        // Writes one workbook with the header in row 0 and the data from row 1 on. The write
        // function fills the cells of the row it is given, and the caller's rows must stay alive
        // until this returns, since it reads their texts from the arena.
        const QString path = m_scratch.filePath(QStringLiteral("raw.xlsx"));
        // options.tmpdir points into this array, so it has to stay alive until the workbook is
        // closed. The temporary files then go to the scratch directory, next to the workbook.
        const QByteArray tmp = QFile::encodeName(m_scratch.path());
        lxw_workbook_options options{};
        // In this mode libxlsxwriter writes a row out as soon as a later one is begun, which keeps
        // memory low. The rows must therefore be written from top to bottom; a cell of an earlier
        // row can no longer be set.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = const_cast<char*>(tmp.constData());
        lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        // The book gets two sheets: this one stays empty and the data goes on the second.
        workbook_add_worksheet(book, "Sheet1");
        lxw_worksheet* ws = workbook_add_worksheet(book, sheet);
        for (size_t c = 0; c < header.size(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), header[c], nullptr);
        lxw_row_t r = 1;
        for (const Row& row : rows.items)
            write(ws, r++, row);
        // Closing is what assembles the file and frees the workbook, so the file can be read back
        // only after this, and neither book nor ws may be used any more.
        workbook_close(book);
        return readAndRemove(path);
    }

    // The test for zero comes first, since an empty stock is also at or below the reorder level
    // and would otherwise read "Low Stock". With a level of 10, a quantity of 10 is low and 11 is
    // "OK".
    static QString stockStatus(const Raw::Drug& d, long long nowMs)
    {
        QString status = d.quantity == 0               ? QStringLiteral("Out of Stock")
                         : d.quantity > d.reorderLevel ? QStringLiteral("OK")
                                                       : QStringLiteral("Low Stock");
        // Integer division gives whole days left, so 30 days and 23 hours still counts as 30. The
        // mark is added to the stock state, so both can show: "Out of Stock | Expiring".
        if ((d.expiryDate * 1000 - nowMs) / 86400000 <= 30)
            status += QStringLiteral(" | Expiring");
        return status;
    }

    void exports()
    {
        const long long nowMs = m_now.toMSecsSinceEpoch();
        m_harness.compare(
            QStringLiteral("XLSX export of the whole stock report"),
            [&] {
                // The whole table is read into memory, the workbook is made from it and the bytes
                // are dropped. The harness sees only the number of rows, so the cells of the two
                // workbooks are not compared: a change to a column has to be made on both sides by
                // hand.
                const ReportTable t = ReportExports::readAll(*ReportExports::stockWorkbook(m_db, m_now));
                XlsxReport(ExportNames::of(ReportKind::StockAnalysis, m_now.date()).sheetName, t.header,
                           t.rows)
                    .toBytes();
                return std::to_string(t.rows.size());
            },
            [&] {
                const auto drugs = rawDrugs("SELECT * FROM drugs ORDER BY id");
                rawWorkbook<Raw::Drug>(
                    "Stock Report",
                    {"Drug Name", "Batch", "Quantity", "Value (UGX)", "Expiry Date", "Status"}, drugs,
                    [&](lxw_worksheet* ws, lxw_row_t r, const Raw::Drug& d) {
                        // c_str is used because libxlsxwriter takes texts that end in a zero byte.
                        // The last argument is the cell format, and a null pointer means none.
                        worksheet_write_string(ws, r, 0, drugs.text.c_str(d.name), nullptr);
                        worksheet_write_string(ws, r, 1, drugs.text.c_str(d.batchNumber), nullptr);
                        worksheet_write_number(ws, r, 2, double(d.quantity), nullptr);
                        worksheet_write_number(ws, r, 3, double(d.quantity) * d.sellingPrice, nullptr);
                        // The temporary text lives until the end of the statement, which is long
                        // enough, because the library has taken what it needs when the call
                        // returns.
                        worksheet_write_string(ws, r, 4, dateText(d.expiryDate).c_str(), nullptr);
                        worksheet_write_string(ws, r, 5, stockStatus(d, nowMs).toUtf8().constData(), nullptr);
                    });
                return std::to_string(drugs.items.size());
            },
            {}, 3);
        // The third value replaces the harness's number of repeats: 3 for the year and 1 for the
        // whole history. The warm-up comes on top, so even the longest export runs twice on each
        // side.
        for (const auto& [label, period, repeats] :
             {std::tuple(QStringLiteral("a year's sales"), m_year, 3),
              std::tuple(QString(QStringLiteral("all sales, ") + periods().back().first), m_all, 1)}) {
            const qint64 start = toEpochSeconds(period.start), end = toEpochSeconds(period.end);
            const ReportPeriod& exported = period; // clang 14 cannot capture a structured binding
            m_harness.compare(
                QStringLiteral("XLSX export of %1").arg(label),
                [&] {
                    const ReportTable t =
                        ReportExports::readAll(*ReportExports::salesWorkbook(m_db, exported));
                    XlsxReport(ExportNames::of(ReportKind::SalesOverview, m_now.date()).sheetName, t.header,
                               t.rows)
                        .toBytes();
                    return std::to_string(t.rows.size());
                },
                [&] {
                    const auto sales = rawSalesBetween(start, end);
                    rawWorkbook<Raw::Sale>(
                        "Sales Report", {"Receipt #", "Date", "Customer", "Payment", "Amount (UGX)"}, sales,
                        [&](lxw_worksheet* ws, lxw_row_t r, const Raw::Sale& s) {
                            const Raw::Arena& t = sales.text;
                            worksheet_write_string(ws, r, 0, t.c_str(s.receiptNumber), nullptr);
                            worksheet_write_string(ws, r, 1, dateText(s.saleDate).c_str(), nullptr);
                            // Only a null becomes "Walk-in"; a name stored as an empty text is
                            // written as it is.
                            worksheet_write_string(
                                ws, r, 2, s.customerName.isNull() ? "Walk-in" : t.c_str(s.customerName),
                                nullptr);
                            worksheet_write_string(ws, r, 3, t.c_str(s.paymentMethod), nullptr);
                            worksheet_write_number(ws, r, 4, s.finalAmount, nullptr);
                        });
                    return std::to_string(sales.items.size());
                },
                {}, repeats);
        }
        // The line is made once, outside the timed sides, so both documents carry the same text.
        const QString generated = ExportNames::generatedLine(m_now);
        m_harness.compare(
            QStringLiteral("PDF export of the whole stock report"),
            [&] {
                const ReportTable t = ReportExports::readAll(*ReportExports::stockPdf(m_db, m_now));
                TableReportDocument(ExportNames::of(ReportKind::StockAnalysis, m_now.date()).pdfTitle,
                                    generated, t.header, textRows(t))
                    .pdfBytes();
                return std::to_string(t.rows.size());
            },
            [&] {
                // The amounts go in as grouped text through moneyText, where the workbook stores
                // plain numbers: this writer takes nothing but texts.
                QList<QStringList> rows;
                const auto drugs = rawDrugs("SELECT * FROM drugs ORDER BY id");
                for (const Raw::Drug& d : drugs.items)
                    rows.append({qs(drugs.text, d.name), qs(drugs.text, d.batchNumber),
                                 QString::number(d.quantity),
                                 QString::fromStdString(moneyText(double(d.quantity) * d.sellingPrice)),
                                 QString::fromStdString(dateText(d.expiryDate)), stockStatus(d, nowMs)});
                TableReportDocument(
                    ExportNames::of(ReportKind::StockAnalysis, m_now.date()).pdfTitle, generated,
                    {"Drug Name", "Batch", "Quantity", "Value", "Expiry Date", "Status"}, rows)
                    .pdfBytes();
                return std::to_string(rows.size());
            },
            QStringLiteral("raw: same PDF writer"), 1);
        // The line under the title names the period here, where the stock report shows the time of
        // its making.
        const QString periodLine = ExportNames::periodLine(m_year.start, m_year.end);
        m_harness.compare(
            QStringLiteral("PDF export of a year's sales"),
            [&] {
                const ReportTable t = ReportExports::readAll(*ReportExports::salesPdf(m_db, m_year));
                TableReportDocument(ExportNames::of(ReportKind::SalesOverview, m_now.date()).pdfTitle,
                                    periodLine, t.header, textRows(t))
                    .pdfBytes();
                return std::to_string(t.rows.size());
            },
            [&] {
                QList<QStringList> rows;
                const auto sales = rawSalesBetween(toEpochSeconds(m_year.start), toEpochSeconds(m_year.end));
                for (const Raw::Sale& s : sales.items)
                    rows.append(
                        {qs(sales.text, s.receiptNumber), QString::fromStdString(dateText(s.saleDate)),
                         s.customerName.isNull() ? QStringLiteral("Walk-in") : qs(sales.text, s.customerName),
                         qs(sales.text, s.paymentMethod), QString::fromStdString(moneyText(s.finalAmount))});
                TableReportDocument(ExportNames::of(ReportKind::SalesOverview, m_now.date()).pdfTitle,
                                    periodLine, {"Receipt #", "Date", "Customer", "Payment", "Amount"}, rows)
                    .pdfBytes();
                return std::to_string(rows.size());
            },
            QStringLiteral("raw: same PDF writer"), 1);
    }

    // ---- the user-interface thread while the year's reports compute ----
    void stall()
    {
        if (!m_harness.wanted(QStringLiteral("longest stall of the UI thread")))
            return;
        // The listeners write to locals of this call, and the wait below keeps the frame alive
        // until all four reports have arrived. Each delivery takes one from pending.
        QObject screen;
        int pending = 4;
        auto done = [&pending](const auto&) { --pending; };
        QElapsedTimer clock;
        clock.start();
        // last starts at the present moment, so the time until the first tick counts as a gap too.
        qint64 last = clock.nsecsElapsed(), worst = 0;
        QTimer ticker;
        // Asks for millisecond accuracy; a coarser timer would add its own delays to the gaps
        // being measured.
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            // The ticker runs in this thread's event loop, so any work that holds the thread
            // delays the next tick. Ticks at 1, 2 and 9 ms give a longest gap of 7 ms. An
            // undisturbed loop shows about 1 ms, which is the lowest figure to expect.
            const qint64 now = clock.nsecsElapsed();
            worst = std::max(worst, now - last);
            last = now;
        });
        ticker.start();
        const qint64 begun = clock.nsecsElapsed();
        // The arguments differ a little from those of the earlier cases, with 11 rows and ends one
        // or two seconds earlier, so these are not the same queries that the period reads have
        // already made.
        m_reports.watchSalesSummary(m_year.start, m_year.end, 11).listen(&screen, done);
        m_reports.watchProfitBase(m_year.start, m_year.end.addSecs(-1)).listen(&screen, done);
        m_reports.watchBestSellers(m_year.start, m_year.end.addSecs(-2)).listen(&screen, done);
        m_reports.watchStockOverview(11).listen(&screen, done);
        waitUntil([&] { return pending == 0; });
        const double total = double(clock.nsecsElapsed() - begun) / 1e6;
        ticker.stop();
        m_harness.record({QStringLiteral("longest stall of the UI thread (year's reports)"),
                          double(worst) / 1e6, -1,
                          QStringLiteral("1 ms timer's longest gap while the four reports took %1 ms")
                              .arg(total, 0, 'f', 1)});
    }

    QString m_path;
    // Held by reference: the harness must outlive this object, as it also keeps the results that
    // main prints after the bench is gone.
    Harness& m_harness;
    Db m_raw;
    // Declared before m_reports, which is built on it. Members are destroyed in reverse order, so
    // the queries go before the database they read.
    AppDatabase m_db;
    ReportQueries m_reports;
    // The directory is deleted with its contents when this object is destroyed, which also clears
    // up a workbook left behind by a case that failed.
    QTemporaryDir m_scratch;
    QDateTime m_now, m_firstSale;
    ReportPeriod m_today, m_month, m_year, m_all;
    std::vector<CartDrug> m_cartDrugs;
    qint64 m_receipt = 0;
    long long m_drugCount = 0;
};

} // namespace

// A schema of its own on the server for one run, dropped at the end: the address given names a
// database, and the run's tables go into the new schema through the connection's search_path.
class ServerSchema final {
public:
    // The administrative connection uses the address as given. The process id in the name keeps
    // two runs on one machine apart.
    explicit ServerSchema(const QString& url)
        : m_admin(url.toStdString()), m_name("bench_" + std::to_string(QCoreApplication::applicationPid()))
    {
        // Clears a schema left by an earlier process that had the same id and ended before its
        // destructor ran. CASCADE is needed because the schema contains the tables of that run.
        m_admin.exec(("DROP SCHEMA IF EXISTS " + m_name + " CASCADE").c_str());
        m_admin.exec(("CREATE SCHEMA " + m_name).c_str());
        QUrl address(url);
        QUrlQuery query(address);
        // libpq passes these options to the server when it connects, so a connection made with
        // url() finds and creates its unqualified tables in the new schema. The item is added to
        // the address's own parameters, which stay as they were.
        query.addQueryItem(QStringLiteral("options"),
                           QStringLiteral("-csearch_path=") + QString::fromStdString(m_name));
        address.setQuery(query);
        m_url = address.toString(QUrl::FullyEncoded);
    }
    // The failure is reported and not thrown: an exception that leaves a destructor ends the
    // program at once, and this one may run while another error is on its way to main.
    ~ServerSchema()
    {
        try {
            m_admin.exec(("DROP SCHEMA IF EXISTS " + m_name + " CASCADE").c_str());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Could not drop the schema %s: %s\n", m_name.c_str(), e.what());
        }
    }
    const QString& url() const { return m_url; }

private:
    RawPg m_admin;
    std::string m_name;
    QString m_url;
};

int main(int argc, char** argv)
{
    Clock::settleLocalZone(); // as the application's main() does
    // The models and documents need a QApplication but no window, so the default is a platform
    // without a display. The variable has to be set before the QApplication is made, which reads
    // it; one already set by the user is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The application at pharmacy scale against raw SQLite, "
                                                    "and on a PostgreSQL server against raw libpq."));
    parser.addHelpOption();
    const QCommandLineOption dbOption(QStringLiteral("db"),
                                      QStringLiteral("A database made by quorvel-bench-data."),
                                      QStringLiteral("file"));
    const QCommandLineOption repeatOption(QStringLiteral("repeat"),
                                          QStringLiteral("Timed runs per side (default 5)."),
                                          QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption filterOption(
        QStringLiteral("filter"), QStringLiteral("Only cases whose name matches."), QStringLiteral("regex"));
    const QCommandLineOption bigOption(
        QStringLiteral("catalogue-db"),
        QStringLiteral("A second file with a large catalogue (e.g. 100,000 drugs) for the "
                       "search cases."),
        QStringLiteral("file"));
    const QCommandLineOption markdownOption(QStringLiteral("markdown"),
                                            QStringLiteral("Print one Markdown table at the end."));
    const QCommandLineOption serverOption(
        QStringLiteral("server"),
        QStringLiteral(
            "Also run every case on this PostgreSQL database (postgresql://…), in a schema of its own "
            "made for the run, filled from the --db file and dropped at the end."),
        QStringLiteral("url"));
    const QCommandLineOption serverOnlyOption(
        QStringLiteral("server-only"),
        QStringLiteral("With --server: leave out the file's run (a process of its own for the server's "
                       "memory figures)."));
    parser.addOptions(
        {dbOption, bigOption, repeatOption, filterOption, markdownOption, serverOption, serverOnlyOption});
    parser.process(app);
    // The exit code is 2 for wrong arguments and 1 for a run that failed. parser.process() has
    // already ended the program itself on --help or an unknown option.
    if (!parser.isSet(dbOption) || !QFileInfo::exists(parser.value(dbOption))) {
        std::fprintf(stderr, "Give --db with a file made by quorvel-bench-data.\n");
        return 2;
    }

    // Declared before the benches, so the directory is deleted after their connections to the
    // copies are closed.
    QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("bench.db"));
    if (!QFile::copy(parser.value(dbOption), copy)) {
        std::fprintf(stderr, "Cannot copy the database to %s\n", qPrintable(copy));
        return 1;
    }
    // At least one timed run is needed, since the harness takes a median and the lowest and
    // highest of the runs. Text that is not a number reads as 0 and so becomes 1.
    const int repeats = std::max(1, parser.value(repeatOption).toInt());
    Harness harness(repeats, parser.value(filterOption), parser.isSet(markdownOption));
    // The server's results are kept apart from the file's. The table with both pairs them by case
    // name, so a case must have the same name on both backends to share a line.
    Harness serverHarness(repeats, parser.value(filterOption), parser.isSet(markdownOption));
    try {
        // --server-only has an effect only together with --server; alone, the file's cases run as
        // usual. The bench is local to this block, so its connections are closed before the
        // server's run begins.
        if (!(parser.isSet(serverOnlyOption) && parser.isSet(serverOption))) {
            ScaleBench<RawDb> bench(copy, harness);
            QString big;
            if (parser.isSet(bigOption)) {
                // The large catalogue is copied as well, so the file named by the user is not the
                // one that gets opened.
                big = work.filePath(QStringLiteral("catalogue.db"));
                if (!QFile::copy(parser.value(bigOption), big)) {
                    std::fprintf(stderr, "Cannot copy %s\n", qPrintable(parser.value(bigOption)));
                    return 1;
                }
            }
            bench.runAll(big);
            harness.record({QStringLiteral("peak memory of the process (MiB)"),
                            double(peakMemoryKiB()) / 1024.0, -1,
                            QStringLiteral("the figure is MiB, not ms")});
        }
        if (parser.isSet(serverOption)) {
            const QString url = parser.value(serverOption);
            if (!ServerAddress::isServerAddress(url)) {
                std::fprintf(stderr, "--server takes a postgresql:// address.\n");
                return 2;
            }
            // Made before the server's bench and so destroyed after it: the bench's connections
            // are closed by the time the schema is dropped. This holds as well when a case throws.
            ServerSchema schema(url);
            // The server gets the given file as it was, not the copy the file's run has added to.
            std::fprintf(stderr, "Loading %s onto %s ...\n", qPrintable(parser.value(dbOption)),
                         qPrintable(ServerAddress::redact(url)));
            QElapsedTimer clock;
            clock.start();
            // The schema is empty until this has run, and the bench reads the newest sale and the
            // drugs as soon as it is made, so the loading has to come first.
            const qint64 rows = Transfer::migrateFile(parser.value(dbOption), schema.url());
            const double seconds = double(clock.elapsed()) / 1000.0;
            std::fprintf(stderr, "Loaded %lld rows in %.1f s (%.0f rows/s)\n", rows, seconds,
                         double(rows) / seconds);
            serverHarness.record(
                {QStringLiteral("loading the file onto the server (s)"), seconds, -1,
                 QStringLiteral("%1 rows, in one transaction, then ANALYZE; the figure is seconds")
                     .arg(rows)});
            ScaleBench<RawPg> bench(schema.url(), serverHarness);
            // No second catalogue is given for the server, so the search runs there on the main
            // one alone.
            bench.runAll({});
            serverHarness.record({QStringLiteral("peak memory of the process (MiB)"),
                                  double(peakMemoryKiB()) / 1024.0, -1,
                                  QStringLiteral("the figure is MiB, not ms")});
        }
    } catch (const std::exception& e) {
        // A mismatch between two sides arrives here too and ends the whole run, not just its case.
        // Lines already printed stay, but the Markdown table is not printed.
        std::fprintf(stderr, "Benchmark failed: %s\n", e.what());
        return 1;
    }
    // With --server-only the file's harness holds no results, and its columns stay blank in the
    // table. Both print functions return at once without --markdown, as the lines were printed
    // when the cases ended.
    if (parser.isSet(serverOption))
        Harness::printSideBySide(harness, serverHarness);
    else
        harness.printMarkdown();
    return 0;
}
