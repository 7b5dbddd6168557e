#pragma once

#include "database/operations_orders.h"
#include "database/operations_suppliers.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// How much of a drug to order: its consumption measured over the months it was in stock, the stock
// that will still be sellable when the order arrives, and what is already on order. Plain rules
// over the facts the database gives (ReorderDrug); no widget and no SQL in here.
namespace ReorderRules {

// A month of the window is 30 days; the window ends yesterday, the last whole day.
inline constexpr int daysPerMonth = 30;
inline constexpr int defaultWindowMonths = 3;
inline constexpr int defaultTargetMonths = 2;

// The first day of a window of `months` months before `today`.
QDate windowStart(const QDate& today, int months);

// What one day was for a drug.
enum class DayState {
    NotStocked, // before its first batch was entered
    StockOut,   // its stock stood at 0 (or below) at some moment of the day
    InStock,
};

// Walks a drug's stock through days [first, last] from its level at the start of `first`, told
// its changes in time order, and tells each day's state in day order.
class StockDayWalk final {
public:
    using Visit = std::function<void(const QDate& day, DayState state)>;

    StockDayWalk(qint64 levelAtStart, const QDate& firstStocked, const QDate& first, const QDate& last);
    void change(const QDateTime& at, qint64 units, const Visit& visit);
    // Tells the days left, up to the last.
    void finish(const Visit& visit);

private:
    void closeDaysBefore(const QDate& day, const Visit& visit);

    qint64 m_level;
    QDate m_firstStocked;
    QDate m_day; // the day being walked
    QDate m_last;
    bool m_dayOut = false; // the day being walked had no stock at some moment
};

struct Month {
    QDate first;
    QDate last;
    qint64 sold = 0;
    int stockOutDays = 0;
    int unstockedDays = 0; // days before the drug was first stocked
    int inStockDays = 0;

    // A month measures consumption only when the drug could be sold every day of it.
    bool counts() const { return stockOutDays == 0 && unstockedDays == 0; }
    bool operator==(const Month&) const = default;
};

// The months of the window, oldest first: sales, stock-out days and unstocked days of each.
QList<Month> months(const ReorderDrug& drug, const QDate& today, int windowMonths);

struct Consumption {
    double perMonth = 0;
    int monthsCounted = 0;
    // No month was in stock throughout: the units sold per day it had stock, times 30.
    bool estimated = false;
    // Not one day in stock: nothing to measure.
    bool unmeasured = false;
    bool operator==(const Consumption&) const = default;
};
Consumption consumption(const QList<Month>& months);

// The units of the batches that will still be sellable when an order placed today arrives: a batch
// expiring within the lead time (or already expired) is left out.
qint64 usableStock(const QList<ReorderDrug::Batch>& batches, const QDate& today, qint64 leadTimeDays);

// consumption x target months - (usable stock + on order), rounded up to whole packs; 0 when
// nothing is needed.
qint64 suggestedQuantity(double perMonth, int targetMonths, qint64 usable, qint64 onOrder, qint64 packSize);

struct Settings {
    int windowMonths = defaultWindowMonths;
    int targetMonths = defaultTargetMonths;
};

struct Suggestion {
    QString drugName;
    QString unit;
    qint64 drugId = 0;
    std::optional<qint64> supplierId;
    QString supplierName; // Buying::noSupplier without one
    double unitCost = 0;
    qint64 packSize = 1;
    qint64 leadTimeDays = 0;
    Consumption consumption;
    qint64 stock = 0;
    qint64 usable = 0;
    qint64 onOrder = 0;
    qint64 reorderLevel = 0;
    std::optional<double> monthsOfStock; // stock / consumption; none without consumption
    qint64 quantity = 0;

    double value() const { return double(quantity) * unitCost; }
    bool operator==(const Suggestion&) const = default;
};

// The suggestion for one drug. A supplier that is not among `suppliers` counts as none (its lead
// time is then a new supplier's).
Suggestion suggest(const ReorderDrug& drug, const QHash<qint64, Supplier>& suppliers,
                   const Settings& settings, const QDate& today);

// The drugs to order: a suggested quantity, or out of stock with nothing measured while at or below
// the reorder level (quantity 0, to be typed). By supplier name (none last), then drug name.
QList<Suggestion> suggestions(const QList<ReorderDrug>& drugs, const QList<Supplier>& suppliers,
                              const Settings& settings, const QDate& today);

// One drug's stock-outs over a period.
struct StockOuts {
    QString drugName;
    int days = 0;     // days with no stock at some moment
    int episodes = 0; // runs of such days
    QDate lastDay;    // the latest of them
    qint64 stockNow = 0;

    bool operator==(const StockOuts&) const = default;
};

// The stock-outs of [first, last] of every drug, from the history read for a stretch starting on
// `first`: `changes` is called once and walks the stretch's changes in time order through the
// visit it is handed. Drugs without a stock-out day are left out; most days first.
QList<StockOuts>
stockOuts(const StockHistory& history, const QDate& first, const QDate& last,
          const std::function<void(const std::function<void(int, const QDateTime&, qint64)>&)>& changes);

} // namespace ReorderRules
