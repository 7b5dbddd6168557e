#include "logic/reorder_rules.h"

#include <algorithm>
#include <cmath>

namespace ReorderRules {

QDate windowStart(const QDate& today, int months)
{
    return today.addDays(-qint64(months) * daysPerMonth);
}

StockDayWalk::StockDayWalk(qint64 levelAtStart, const QDate& firstStocked, const QDate& first,
                           const QDate& last)
    : m_level(levelAtStart), m_firstStocked(firstStocked), m_day(first), m_last(last),
      m_dayOut(levelAtStart <= 0)
{
}

void StockDayWalk::closeDaysBefore(const QDate& day, const Visit& visit)
{
    while (m_day < day && m_day <= m_last) {
        visit(m_day, m_day < m_firstStocked ? DayState::NotStocked
                                            : (m_dayOut ? DayState::StockOut : DayState::InStock));
        m_day = m_day.addDays(1);
        m_dayOut = m_level <= 0; // the next day starts where this one ended
    }
}

void StockDayWalk::change(const QDateTime& at, qint64 units, const Visit& visit)
{
    closeDaysBefore(at.date(), visit);
    m_level += units;
    if (at.date() == m_day && m_level <= 0)
        m_dayOut = true;
}

void StockDayWalk::finish(const Visit& visit)
{
    closeDaysBefore(m_last.addDays(1), visit);
}

QList<Month> months(const ReorderDrug& drug, const QDate& today, int windowMonths)
{
    const QDate first = windowStart(today, windowMonths);
    const QDate last = today.addDays(-1);
    QList<Month> out;
    for (int m = 0; m < windowMonths; ++m)
        out.append(
            {first.addDays(qint64(m) * daysPerMonth), first.addDays(qint64(m + 1) * daysPerMonth - 1)});
    qint64 level = drug.stockNow;
    const QDateTime start = first.startOfDay();
    for (const ReorderDrug::Change& change : drug.changes)
        if (change.at >= start)
            level -= change.units;
    auto monthOf = [&](const QDate& day) -> Month* {
        const qint64 index = first.daysTo(day) / daysPerMonth;
        return day >= first && day <= last && index < out.size() ? &out[index] : nullptr;
    };
    const StockDayWalk::Visit count = [&](const QDate& day, DayState state) {
        if (Month* month = monthOf(day))
            ++(state == DayState::InStock
                   ? month->inStockDays
                   : (state == DayState::StockOut ? month->stockOutDays : month->unstockedDays));
    };
    StockDayWalk walk(level, drug.firstStocked, first, last);
    for (const ReorderDrug::Change& change : drug.changes)
        if (change.at >= start)
            walk.change(change.at, change.units, count);
    walk.finish(count);
    for (const ReorderDrug::Sold& sold : drug.sold)
        if (Month* month = monthOf(sold.day))
            month->sold += sold.units;
    return out;
}

Consumption consumption(const QList<Month>& months)
{
    Consumption result;
    qint64 countedSold = 0, sold = 0;
    int inStockDays = 0, stockOutDays = 0;
    for (const Month& month : months) {
        sold += month.sold;
        inStockDays += month.inStockDays;
        stockOutDays += month.stockOutDays;
        if (month.counts()) {
            countedSold += month.sold;
            ++result.monthsCounted;
        }
    }
    if (result.monthsCounted > 0) {
        result.perMonth = double(countedSold) / result.monthsCounted;
        return result;
    }
    result.estimated = true;
    // Sales on a day of a stock-out count, the day does not: the days it could be sold throughout
    // measure the pace; with none, the days it had stock at some moment.
    const int days = inStockDays > 0 ? inStockDays : stockOutDays;
    result.unmeasured = inStockDays == 0 && sold == 0;
    result.perMonth = days > 0 ? double(sold) * daysPerMonth / days : 0;
    return result;
}

qint64 usableStock(const QList<ReorderDrug::Batch>& batches, const QDate& today, qint64 leadTimeDays)
{
    const QDate arrival = today.addDays(leadTimeDays);
    qint64 units = 0;
    for (const ReorderDrug::Batch& batch : batches)
        if (batch.expiry > arrival)
            units += batch.quantity;
    return units;
}

qint64 suggestedQuantity(double perMonth, int targetMonths, qint64 usable, qint64 onOrder, qint64 packSize)
{
    const double need = perMonth * targetMonths - double(usable + onOrder);
    if (need <= 1e-9)
        return 0;
    const qint64 pack = std::max<qint64>(1, packSize);
    // A need of exactly some packs stays that many packs, whatever the rounding of perMonth.
    return qint64(std::ceil(need / double(pack) - 1e-9)) * pack;
}

Suggestion suggest(const ReorderDrug& drug, const QHash<qint64, Supplier>& suppliers,
                   const Settings& settings, const QDate& today)
{
    Suggestion s;
    s.drugName = drug.name;
    s.unit = drug.unit;
    s.drugId = drug.drugId;
    s.unitCost = drug.unitCost;
    s.packSize = std::max<qint64>(1, drug.packSize);
    s.reorderLevel = drug.reorderLevel;
    const auto supplier = drug.supplierId ? suppliers.constFind(*drug.supplierId) : suppliers.cend();
    if (supplier != suppliers.cend()) {
        s.supplierId = supplier->id;
        s.supplierName = supplier->name;
        s.leadTimeDays = supplier->leadTimeDays;
    } else {
        s.supplierName = Buying::noSupplier;
        s.leadTimeDays = Supplier{}.leadTimeDays;
    }
    s.consumption = consumption(months(drug, today, settings.windowMonths));
    s.stock = drug.stockNow;
    s.usable = usableStock(drug.batches, today, s.leadTimeDays);
    s.onOrder = drug.onOrder;
    if (s.consumption.perMonth > 0)
        s.monthsOfStock = double(s.stock) / s.consumption.perMonth;
    s.quantity =
        suggestedQuantity(s.consumption.perMonth, settings.targetMonths, s.usable, s.onOrder, s.packSize);
    return s;
}

QList<Suggestion> suggestions(const QList<ReorderDrug>& drugs, const QList<Supplier>& suppliers,
                              const Settings& settings, const QDate& today)
{
    QHash<qint64, Supplier> byId;
    for (const Supplier& supplier : suppliers)
        byId.insert(supplier.id, supplier);
    QList<Suggestion> out;
    for (const ReorderDrug& drug : drugs) {
        Suggestion s = suggest(drug, byId, settings, today);
        if (s.quantity > 0)
            out.append(std::move(s));
    }
    std::stable_sort(out.begin(), out.end(), [](const Suggestion& a, const Suggestion& b) {
        if (a.supplierId.has_value() != b.supplierId.has_value())
            return a.supplierId.has_value();
        if (a.supplierName != b.supplierName)
            return QString::compare(a.supplierName, b.supplierName, Qt::CaseInsensitive) < 0;
        return QString::compare(a.drugName, b.drugName, Qt::CaseInsensitive) < 0;
    });
    return out;
}

QList<StockOuts>
stockOuts(const StockHistory& history, const QDate& first, const QDate& last,
          const std::function<void(const std::function<void(int, const QDateTime&, qint64)>&)>& changes)
{
    struct Tally {
        StockOuts outs;
        bool previousOut = false;
    };
    std::vector<StockDayWalk> walks;
    std::vector<Tally> tallies(size_t(history.drugs.size()));
    walks.reserve(size_t(history.drugs.size()));
    for (qsizetype i = 0; i < history.drugs.size(); ++i) {
        const StockHistory::Drug& drug = history.drugs[i];
        walks.emplace_back(drug.stockNow - drug.changeSince, drug.firstStocked, first, last);
        tallies[size_t(i)].outs.drugName = drug.name;
        tallies[size_t(i)].outs.stockNow = drug.stockNow;
    }
    auto visitFor = [&tallies](int drug) {
        return [&tally = tallies[size_t(drug)]](const QDate& day, DayState state) {
            const bool out = state == DayState::StockOut;
            if (out) {
                ++tally.outs.days;
                tally.outs.lastDay = day;
                if (!tally.previousOut)
                    ++tally.outs.episodes;
            }
            tally.previousOut = out;
        };
    };
    changes([&](int drug, const QDateTime& at, qint64 units) {
        walks[size_t(drug)].change(at, units, visitFor(drug));
    });
    QList<StockOuts> out;
    for (size_t i = 0; i < walks.size(); ++i) {
        walks[i].finish(visitFor(int(i)));
        if (tallies[i].outs.days > 0)
            out.append(tallies[i].outs);
    }
    std::stable_sort(out.begin(), out.end(), [](const StockOuts& a, const StockOuts& b) {
        return a.days != b.days ? a.days > b.days
                                : QString::compare(a.drugName, b.drugName, Qt::CaseInsensitive) < 0;
    });
    return out;
}

} // namespace ReorderRules
