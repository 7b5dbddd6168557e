#include "database/period_index.h"

#include "database/change_set.h"
#include "database/connection.h"
#include "database/migrations.h"

#include <algorithm>
#include <optional>

namespace {

constexpr qint64 minId = std::numeric_limits<qint64>::min();
constexpr qint64 maxId = std::numeric_limits<qint64>::max();

struct Probe {
    qint64 id = 0;
    std::optional<qint64> value; // none: NULL, text or a real number, which no integer range holds in order
};

// Keeps the first row delivered and ignores later ones. An empty result means no row matched,
// which differs from a row whose value is empty.
std::optional<Probe> firstRow(Connection& c, const QString& sql, const QVariantList& args)
{
    std::optional<Probe> found;
    c.forEachRow(sql, args, nullptr, [&](const Row& row) {
        if (!found)
            found = Probe{row.integer(0), row.exactInteger(1)};
    });
    return found;
}

// Half of the distance between two ids, without overflow whatever their sign.
qint64 midpoint(qint64 low, qint64 high)
{
    // The unsigned difference cannot overflow: for -4 and 5 it is 9, half is 4, and the result is
    // 0. Rounding goes towards low, so the result stays within the two ends.
    return low + qint64((quint64(high) - quint64(low)) / 2);
}

} // namespace

IdRanges mergedRanges(IdRanges ranges)
{
    std::sort(ranges.begin(), ranges.end(),
              [](const IdRange& a, const IdRange& b) { return a.first < b.first; });
    IdRanges merged;
    for (const IdRange& r : std::as_const(ranges)) {
        if (!merged.isEmpty() && (merged.back().last == maxId || r.first <= merged.back().last + 1)) {
            merged.back().last = std::max(merged.back().last, r.last);
            merged.back().ordered = false; // two stretches: the order breaks where they meet
            merged.back().complete = merged.back().complete && r.complete; // touching: no gap between
        } else
            merged.append(r);
    }
    return merged;
}

PeriodIndex::PeriodIndex(QString table, QString column, QString columnIndex)
    : m_table(std::move(table)), m_column(std::move(column)), m_columnIndex(std::move(columnIndex))
{
    const QString from = QStringLiteral(" FROM ") + m_table;
    const QString pair = QStringLiteral("SELECT id, ") + m_column + from;
    m_sliceSql = pair + QStringLiteral(" WHERE id > ? ORDER BY id LIMIT ?");
    m_probeSql = pair + QStringLiteral(" WHERE id >= ? AND id <= ? ORDER BY id LIMIT 1");
    m_rowSql = pair + QStringLiteral(" WHERE id = ?");
    m_beforeSql = pair + QStringLiteral(" WHERE id < ? AND id >= ? ORDER BY id DESC LIMIT 1");
    m_afterSql = pair + QStringLiteral(" WHERE id > ? AND id <= ? ORDER BY id LIMIT 1");
    // `+id` leaves the finding of the rows to the column's index: it keeps SQLite from walking the
    // ids of the rest instead, and a server from walking its primary key for MIN and MAX until a
    // row matches (which it expects soon, and which comes after most of the table).
    m_boundsSql = QStringLiteral("SELECT MIN(+id), MAX(+id), COUNT(*)") + from + QStringLiteral(" WHERE ") +
                  m_column + QStringLiteral(" >= ? AND ") + m_column + QStringLiteral(" <= ? AND +id >= ?");
    m_lowestSql = QStringLiteral("SELECT MIN(") + m_column + QStringLiteral(")") + from;
    m_highestSql = QStringLiteral("SELECT MAX(") + m_column + QStringLiteral(")") + from;
}

void PeriodIndex::reset()
{
    m_stretches.clear();
    m_found.clear();
    m_started = false;
    m_checkedAll = false;
    m_checkedThrough = 0;
    m_lastValue = 0;
    m_indexed.reset(); // another file may take this one's place
}

int PeriodIndex::orderedStretches() const
{
    return int(
        std::count_if(m_stretches.begin(), m_stretches.end(), [](const Stretch& s) { return s.ordered; }));
}

int PeriodIndex::scannedStretches() const
{
    return int(m_stretches.size()) - orderedStretches();
}

bool PeriodIndex::checkSome(Connection& c, int slice)
{
    if (!c.isOpen() || c.inTransaction())
        return false; // never opens the file for itself, never reads half a transaction
    if (m_checkedAll)
        return false;
    qint64 seen = 0;
    c.forEachRow(m_sliceSql, {m_started ? m_checkedThrough : minId, qint64(slice)}, nullptr,
                 [&](const Row& row) {
                     ++seen;
                     const qint64 id = row.integer(0);
                     const std::optional<qint64> value = row.exactInteger(1);
                     if (m_started && value && m_stretches.back().ordered && *value >= m_lastValue) {
                         Stretch& run = m_stretches.back();
                         run.last = id;
                         ++run.rows;
                         run.lastValue = *value;
                     } else {
                         if (m_started)
                             closeRun();
                         // A new stretch starts right after the previous one, so that the checked ids are
                         // covered without gaps: a row later inserted between two old ones still falls in a
                         // stretch.
                         const qint64 first = m_started ? m_stretches.back().last + 1 : minId;
                         if (value) {
                             m_stretches.push_back({first, id, 1, true, *value, *value});
                         } else {
                             // A value that no integer range orders: scanned, and the next row starts afresh.
                             if (!m_stretches.empty() && !m_stretches.back().ordered) {
                                 m_stretches.back().last = id;
                                 ++m_stretches.back().rows;
                             } else {
                                 m_stretches.push_back({first, id, 1, false, 0, 0});
                             }
                         }
                     }
                     m_started = true;
                     m_checkedThrough = id;
                     if (value)
                         m_lastValue = *value;
                 });
    m_checkedAll = seen < slice;
    return !m_checkedAll;
}

void PeriodIndex::checkRest(Connection& c)
{
    c.ensureOpen();
    if (m_checkedAll && m_started && firstRow(c, m_sliceSql, {m_checkedThrough, qint64(1)}))
        m_checkedAll = false; // rows written by another process since
    if (m_checkedAll)
        return;
    // Many rows left (a file just opened) cost a pass over them either way: this read scans them
    // and the background check goes on. A few are checked now, so that the read finds its period
    // in ordered stretches.
    const QVariant top = c.scalar(QStringLiteral("SELECT MAX(id) FROM ") + m_table);
    if (top.isNull() || top.toLongLong() - (m_started ? m_checkedThrough : 0) > defaultSlice)
        return;
    while (checkSome(c, defaultSlice)) {
    }
}

void PeriodIndex::closeRun()
{
    if (m_stretches.empty())
        return;
    // A run of 63 rows becomes scanned and one of 64 stays ordered. The last run of the table is
    // not judged until another stretch follows it.
    if (m_stretches.back().ordered && m_stretches.back().rows < minOrderedRows)
        demote(m_stretches.size() - 1);
    limitOrdered();
}

// Turns a stretch into a scanned one and joins it with scanned neighbours, so that two scanned
// stretches do not lie side by side. Erasing shifts later positions, so callers must not use old
// indexes or references afterwards.
void PeriodIndex::demote(size_t index)
{
    m_stretches[index].ordered = false;
    if (index > 0 && !m_stretches[index - 1].ordered) {
        m_stretches[index - 1].last = m_stretches[index].last;
        m_stretches[index - 1].rows += m_stretches[index].rows;
        m_stretches.erase(m_stretches.begin() + qsizetype(index));
        // The merged stretch now sits one place earlier, and the check of the following neighbour
        // has to start from there.
        --index;
    }
    if (index + 1 < m_stretches.size() && !m_stretches[index + 1].ordered) {
        m_stretches[index].last = m_stretches[index + 1].last;
        m_stretches[index].rows += m_stretches[index + 1].rows;
        m_stretches.erase(m_stretches.begin() + qsizetype(index) + 1);
    }
}

void PeriodIndex::limitOrdered()
{
    // The run still being extended (the last stretch) is never chosen.
    while (orderedStretches() > maxOrderedStretches) {
        size_t smallest = m_stretches.size();
        for (size_t i = 0; i + 1 < m_stretches.size(); ++i) {
            if (m_stretches[i].ordered &&
                (smallest == m_stretches.size() || m_stretches[i].rows < m_stretches[smallest].rows))
                smallest = i;
        }
        if (smallest == m_stretches.size())
            return;
        demote(smallest);
    }
}

int PeriodIndex::stretchOf(qint64 id) const
{
    // Finds the first stretch starting after the id, so the one before it is the only one that can
    // hold it. With stretches ending at 100 and 200, id 150 lands in the second.
    const auto it = std::upper_bound(m_stretches.begin(), m_stretches.end(), id,
                                     [](qint64 value, const Stretch& s) { return value < s.first; });
    if (it == m_stretches.begin())
        return -1;
    const auto found = std::prev(it);
    return id <= found->last ? int(found - m_stretches.begin()) : -1;
}

// Compares one written row with its nearest neighbours inside the same stretch. Rows in other
// stretches do not matter, because order is promised only within one.
void PeriodIndex::recheck(Connection& c, qint64 id)
{
    const int index = stretchOf(id);
    if (index < 0)
        return; // beyond the checked rows: scanned until the check reaches it
    Stretch& s = m_stretches[size_t(index)];
    if (!s.ordered)
        return;
    const std::optional<Probe> row = firstRow(c, m_rowSql, {id});
    if (!row)
        return; // deleted: what is left of the stretch keeps its order and its bounds
    const std::optional<Probe> before = firstRow(c, m_beforeSql, {id, s.first});
    const std::optional<Probe> after = firstRow(c, m_afterSql, {id, s.last});
    // A neighbour without an integer value breaks the order just like a larger or smaller one on
    // the wrong side.
    const bool inOrder = row->value && (!before || (before->value && *before->value <= *row->value)) &&
                         (!after || (after->value && *row->value <= *after->value));
    if (!inOrder) {
        demote(size_t(index));
        return;
    }
    // Bounds only widen here. If the top value 500 is lowered to 450, lastValue stays 500, which
    // is still a valid upper bound and costs at most an extra search.
    s.firstValue = std::min(s.firstValue, *row->value);
    s.lastValue = std::max(s.lastValue, *row->value);
    // The next slice compares its first row with m_lastValue, so that must follow an update of the
    // highest checked row.
    if (id == m_checkedThrough)
        m_lastValue = *row->value;
}

void PeriodIndex::noteWrites(Connection& c, const TableChange& change)
{
    if (!m_started)
        return; // nothing checked yet: everything is scanned until the check has run
    if (change.many) {
        reset();
        return;
    }
    const bool wasChecked = m_checkedAll;
    bool beyond = false;
    for (qint64 id : change.rowIds) {
        if (id > m_checkedThrough) {
            beyond = true;
        } else {
            // A row changed among the checked ones may move a bound found before. New rows at the
            // end move none: they come after every row that a bound was found among.
            m_found.clear();
            recheck(c, id);
        }
    }
    if (beyond) {
        m_checkedAll = false;
        // New rows at the end: check them now, so that reads of today find them by bisection.
        if (wasChecked)
            checkSome(c, int(TableChange::maxRowIds) + 1);
    }
}

std::optional<qint64> PeriodIndex::firstAtLeast(Connection& c, const Stretch& s, qint64 value)
{
    // Callers leave out a stretch that reaches the largest id, so last + 1 exists.
    if (value <= s.firstValue)
        return s.first;
    if (value > s.lastValue)
        return s.last + 1;
    const std::pair<qint64, qint64> key{s.first, value};
    if (const auto it = m_found.find(key); it != m_found.end())
        return it->second;
    qint64 low = s.first;
    qint64 high = s.last; // the answer is an existing id in [low, high], or `best`
    qint64 best = s.last + 1;
    while (low <= high) {
        const qint64 mid = midpoint(low, high);
        const std::optional<Probe> row = firstRow(c, m_probeSql, {mid, high});
        if (!row) {
            if (mid == minId)
                break;
            high = mid - 1;
        } else if (!row->value) {
            return std::nullopt; // the order no longer holds here
        } else if (*row->value >= value) {
            best = row->id;
            if (mid == minId)
                break;
            high = mid - 1;
        } else {
            if (row->id == maxId)
                break;
            low = row->id + 1;
        }
    }
    if (m_found.size() >= 4096)
        m_found.clear(); // bounded: a screen asks for a handful of periods
    m_found.emplace(key, best);
    return best;
}

IdRanges PeriodIndex::candidates(Connection& c, qint64 low, qint64 high)
{
    IdRanges out;
    if (low > high)
        return out;
    for (const Stretch& s : m_stretches) {
        if (!s.ordered || s.last == maxId) {
            out.append({s.first, s.last});
            continue;
        }
        if (high < s.firstValue || low > s.lastValue)
            continue;
        const std::optional<qint64> from = firstAtLeast(c, s, low);
        const std::optional<qint64> to =
            high == maxId ? std::optional<qint64>(s.last + 1) : firstAtLeast(c, s, high + 1);
        if (!from || !to) {
            out.append({s.first, s.last});
            continue;
        }
        if (*from < *to)
            out.append({*from, *to - 1, true, true});
    }
    // Rows past the checked ones: all of them before the first check, else those written by another
    // process since (looked for first, so that a period of one ordered stretch stays one range).
    std::optional<IdRange> rest;
    if (!m_started)
        rest = unchecked(c, minId, low, high);
    else if (m_checkedThrough < maxId && firstRow(c, m_sliceSql, {m_checkedThrough, qint64(1)}))
        rest = unchecked(c, m_checkedThrough + 1, low, high);
    if (rest)
        out.append(*rest);
    return mergedRanges(out);
}

std::optional<IdRange> PeriodIndex::unchecked(Connection& c, qint64 from, qint64 low, qint64 high)
{
    const IdRange scanned{from, maxId};
    if (!m_indexed)
        m_indexed = Migrations::hasIndex(c, m_columnIndex);
    if (!*m_indexed)
        return scanned;
    // A period that holds every value of the column holds every row: no need to look for them (two
    // lookups at the ends of the index instead of a walk along all of it).
    const QVariant lowest = c.scalar(m_lowestSql);
    const QVariant highest = c.scalar(m_highestSql);
    const auto isInteger = [](const QVariant& v) { return v.metaType().id() == QMetaType::LongLong; };
    if (isInteger(lowest) && isInteger(highest) && low <= lowest.toLongLong() && highest.toLongLong() <= high)
        return scanned;
    std::optional<IdRange> found;
    c.forEachRow(
        m_boundsSql, {low, high, from}, nullptr,
        [&](const Row& row) {
            if (row.isNull(0))
                return;
            // As many matching rows as ids from the first to the last: no other row lies between.
            const qint64 first = row.integer(0), last = row.integer(1);
            found =
                IdRange{first, last, false, quint64(last) - quint64(first) == quint64(row.integer(2) - 1)};
        },
        Fetch::Planned);
    return found;
}

PeriodIndexes::PeriodIndexes()
    : m_sales(QStringLiteral("sales"), QStringLiteral("sale_date"),
              QString::fromLatin1(Migrations::salesByDate)),
      m_items(QStringLiteral("sale_items"), QStringLiteral("sale_id"),
              QString::fromLatin1(Migrations::itemsBySale)),
      m_movements(QStringLiteral("stock_movements"), QStringLiteral("movement_date"),
                  QString::fromLatin1(Migrations::movementsByDate))
{
}

IdRanges PeriodIndexes::candidates(Connection& c, PeriodIndex& index, qint64 low, qint64 high)
{
    if (!m_enabled)
        return {IdRange{}};
    if (!c.inTransaction())
        index.checkRest(c);
    return index.candidates(c, low, high);
}

IdRanges PeriodIndexes::sales(Connection& c, qint64 start, qint64 end)
{
    return candidates(c, m_sales, start, end);
}

IdRanges PeriodIndexes::itemsOf(Connection& c, const IdRanges& saleRanges)
{
    if (!m_enabled)
        return {IdRange{}};
    IdRanges items;
    for (const IdRange& r : saleRanges)
        items += candidates(c, m_items, r.first, r.last);
    return mergedRanges(items);
}

IdRanges PeriodIndexes::movements(Connection& c, qint64 start, qint64 end)
{
    return candidates(c, m_movements, start, end);
}

const QHash<qint64, double>& PeriodIndexes::buyingPrices(Connection& c)
{
    if (!m_pricesKnown || !m_enabled) {
        m_prices.clear();
        c.forEachRow(QStringLiteral("SELECT id, buying_price FROM drugs"), {}, nullptr,
                     [&](const Row& row) { m_prices.insert(row.integer(0), row.real(1)); });
        m_pricesKnown = m_enabled;
    }
    return m_prices;
}

bool PeriodIndexes::checkSome(Connection& c)
{
    if (!m_enabled)
        return false;
    for (PeriodIndex* index : all()) {
        if (!index->isChecked() && index->checkSome(c))
            return true;
    }
    return false;
}

void PeriodIndexes::noteWrites(Connection& c, const ChangeSet& changes)
{
    if (changes.isEverything()) {
        reset();
        return;
    }
    for (PeriodIndex* index : all()) {
        if (const TableChange* change = changes.table(index->table()))
            index->noteWrites(c, *change);
    }
    if (const TableChange* drugs = changes.table(QStringLiteral("drugs")); drugs && m_pricesKnown) {
        if (drugs->many) {
            m_pricesKnown = false;
            return;
        }
        for (qint64 id : drugs->rowIds) {
            const QVariant price =
                c.scalar(QStringLiteral("SELECT buying_price FROM drugs WHERE id = ?"), {id});
            if (price.isNull())
                m_prices.remove(id);
            else
                m_prices.insert(id, price.toDouble());
        }
    }
}

void PeriodIndexes::reset()
{
    for (PeriodIndex* index : all())
        index->reset();
    m_prices.clear();
    m_pricesKnown = false;
}
