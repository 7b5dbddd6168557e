#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <vector>

class Connection;
class ChangeSet;
struct TableChange;

// A stretch of row ids, both ends included.
struct IdRange {
    qint64 first = std::numeric_limits<qint64>::min();
    qint64 last = std::numeric_limits<qint64>::max();
    // The indexed column never decreases by id inside the range, so its newest rows are its
    // highest ids: a read of the latest rows walks the ids backwards instead of sorting the range.
    bool ordered = false;
    // Every row of the range lies in the period asked for (an ordered stretch found by bisection, or
    // rows not checked yet whose ids the period's rows fill without a gap): a read may then leave
    // the condition on the column to the ids.
    bool complete = false;

    bool operator==(const IdRange&) const = default;
};
using IdRanges = QList<IdRange>;

// Finds the rows of a table whose integer column lies in a range without reading the others, for
// columns that grow with the row id: sales.sale_date (and stock_movements.movement_date) is the
// insert time and ids are given in insert order, so the sales of a period are one stretch of ids,
// found by binary search over the primary key. It needs no index on the column, and a stretch of
// ids is read faster than the rows an index on the column would point to one by one.
//
// The order is not trusted: a clock set back, a restored or merged file can break it anywhere. The
// index reads the whole column once, a slice at a time (checkSome, run when the worker has nothing
// else to do), and splits the ids into stretches where the column never decreases, searched by
// bisection, and stretches where it does, which are scanned whole. Rows beyond the checked ones
// are scanned too. After each job its writes are checked (noteWrites): a new row that goes back in
// time starts a new stretch, an update that breaks the order turns its stretch into a scanned one.
//
// Rows not checked yet (a file just opened, before the background check is through) are found by
// the database's own index on the column, where the database has it: the first and the last id of
// the matching ones bound a stretch that is read like any other, complete when the matching rows
// are as many as its ids. Without that index they are scanned.
//
// The result is always a superset of the matching rows: callers keep their WHERE on the column.
// The SQL is plain SELECTs by id ranges, so any backend with integer keys can use it. The bounds
// that a bisection found are remembered until a write other than new rows at the end touches the
// table, so that a live read run again after a sale probes nothing.
class PeriodIndex final {
public:
    // Ordered stretches shorter than this are merged into scanned ones: a column in no order at
    // all ends as one scan rather than thousands of bisections.
    static constexpr qint64 minOrderedRows = 64;
    // Past this many ordered stretches the smallest are scanned instead.
    static constexpr int maxOrderedStretches = 64;
    static constexpr int defaultSlice = 20000;

    // `columnIndex`: the name of the database's index on the column.
    PeriodIndex(QString table, QString column, QString columnIndex);

    // The id ranges, ascending and disjoint, that hold every row whose column lies in [low, high].
    IdRanges candidates(Connection& c, qint64 low, qint64 high);
    // Checks up to `slice` more rows; true while rows are left to check.
    bool checkSome(Connection& c, int slice = defaultSlice);
    // Before a read (outside a transaction): checks the rows not checked yet, and rows that another
    // process added since the check, when they are few.
    void checkRest(Connection& c);
    bool isChecked() const { return m_checkedAll; }
    // The rows a job wrote (or "many"): re-checks the order around the changed ones.
    void noteWrites(Connection& c, const TableChange& change);
    // Forgets everything (a file replaced or closed): every range is scanned until checked again.
    void reset();

    const QString& table() const { return m_table; }
    int orderedStretches() const;
    int scannedStretches() const;

private:
    struct Stretch {
        qint64 first = 0;
        qint64 last = 0;
        qint64 rows = 0;
        bool ordered = true;
        // Bounds of the values in an ordered stretch (they stay bounds when rows are deleted).
        qint64 firstValue = 0;
        qint64 lastValue = 0;
    };
    // The first id in the ordered stretch whose value is at least `value`; last + 1 when none;
    // none when the order turned out broken.
    std::optional<qint64> firstAtLeast(Connection& c, const Stretch& s, qint64 value);
    // The stretch that holds every row from `from` on whose column lies in [low, high]; none when
    // there is no such row.
    std::optional<IdRange> unchecked(Connection& c, qint64 from, qint64 low, qint64 high);
    void closeRun();
    void demote(size_t index);
    void limitOrdered();
    void recheck(Connection& c, qint64 id);
    int stretchOf(qint64 id) const;

    QString m_table;
    QString m_column;
    QString m_sliceSql;
    QString m_probeSql;
    QString m_rowSql;
    QString m_beforeSql;
    QString m_afterSql;
    QString m_columnIndex;
    QString m_boundsSql;
    QString m_lowestSql;
    QString m_highestSql;
    std::optional<bool> m_indexed; // the database has m_columnIndex (asked once it matters)

    std::vector<Stretch> m_stretches;                    // cover every checked id, in order
    std::map<std::pair<qint64, qint64>, qint64> m_found; // (stretch's first id, value) -> firstAtLeast
    bool m_started = false;                              // at least one row checked
    bool m_checkedAll = false;   // no row left beyond m_checkedThrough (at the last look)
    qint64 m_checkedThrough = 0; // the highest checked id
    qint64 m_lastValue = 0;      // its value, for continuing the check
};

// The indexes the period reads use: sales by sale_date, sale_items by sale_id and stock_movements
// by movement_date. Lives with the connection on the worker. A read first checks the few rows
// that the index has not seen yet (new rows of another process, the end of the background check).
class PeriodIndexes final {
public:
    PeriodIndexes();

    // Sales whose sale_date may lie in [start, end] (stored seconds).
    IdRanges sales(Connection& c, qint64 start, qint64 end);
    // Items whose sale_id lies in one of the sales ranges.
    IdRanges itemsOf(Connection& c, const IdRanges& saleRanges);
    // Movements whose movement_date may lie in [start, end].
    IdRanges movements(Connection& c, qint64 start, qint64 end);
    // Every drug's buying price by id, for costing a period's items or movements: read once, then
    // kept up to date from the drugs each write changed, so that a day's figures read a day's rows
    // and a hash lookup per row beats a search of the drugs' table per row. Read afresh at every
    // call while the index is off.
    const QHash<qint64, double>& buyingPrices(Connection& c);

    // One slice of the background check; true while there is more to do.
    bool checkSome(Connection& c);
    void noteWrites(Connection& c, const ChangeSet& changes);
    void reset();
    // Off: every read scans the whole table (the figures must not change).
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    PeriodIndex& salesByDate() { return m_sales; }
    PeriodIndex& itemsBySale() { return m_items; }
    PeriodIndex& movementsByDate() { return m_movements; }

private:
    IdRanges candidates(Connection& c, PeriodIndex& index, qint64 low, qint64 high);
    std::array<PeriodIndex*, 3> all() { return {&m_sales, &m_items, &m_movements}; }

    PeriodIndex m_sales;
    PeriodIndex m_items;
    PeriodIndex m_movements;
    QHash<qint64, double> m_prices;
    bool m_pricesKnown = false;
    bool m_enabled = true;
};

// Merges overlapping or touching ranges of an ascending list.
IdRanges mergedRanges(IdRanges ranges);
