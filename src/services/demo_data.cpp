/*
 * Fills a seeded database that holds no sales yet with a made-up trading history: accounts, drugs,
 * sales, deliveries, adjustments, voids, returns, purchasing and log rows. fill() runs write() in
 * a transaction. write() first lets Planner draw everything in memory, then replays the plan
 * through the Ops functions and moves the timestamps of the new rows back. Planner's methods share
 * one random generator, and the tallies they leave in PlannedDrug give the opening stock, so the
 * order of the calls shapes the figures. Purchasing and log entries come last because they build
 * on what the replay has written.
 */
#include "services/demo_data.h"

#include "database/app_database.h"
#include "database/operations.h"
#include "database/operations_corrections.h"
#include "database/operations_orders.h"
#include "database/operations_sales.h"
#include "database/operations_stock.h"
#include "database/operations_suppliers.h"
#include "database/operations_users.h"
#include "database/password_hash.h"
#include "database/seeding.h"
#include "database/stock_rules.h"
#include "services/drug_catalogue.h"
#include "util/clock.h"
#include "util/futures.h"
#include "util/random.h"

#include <QHash>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace Demo {
namespace {

// Featured drugs are included: 17 of them leave 283 to be generated.
constexpr int drugCount = 300;
// Serves for spans where the exact hour does not matter. Calendar days are stepped with addDays on
// the start of a day instead.
constexpr qint64 daySeconds = 24 * 3600;
// Opening and closing are hours after the start of the day. Together they make the 13-hour day
// against which a partly finished today is measured in sales().
constexpr int openingHour = 8;
constexpr int closingHour = 21;

// The drugs a visitor meets first, under names everyone knows, covering each kind of row the
// screens mark: healthy stock, low stock (10 or fewer, or under the drug's own reorder level),
// batches expiring soon and one already expired. The rest of the catalogue is generated.
struct FeaturedDrug {
    const char* name;
    const char* genericName; // null: none
    // Must be spelled exactly as one of the default category names: drugs() looks it up in a hash,
    // where an unknown name silently gives id 0.
    const char* category;
    // The first four characters serve as the prefix of a later batch number, see stockEvents().
    const char* batch;
    double buying;
    double selling;
    int quantity; // on hand today, after every sale
    int reorderLevel;
    // Counted from the start of today, so -1 is a batch that ran out at yesterday's midnight and
    // 12 one that lasts twelve more days.
    int expiresInDays;
    const char* supplier;
    const char* unit;
};

// clang-format off
const FeaturedDrug featured[] = {
    {"Amoxicillin 500mg", "Amoxicillin trihydrate", "Antibiotics", "AMX-2401", 350, 500, 240, 50, 420, "Kampala Medical Stores Ltd", "strip"},
    {"Paracetamol 500mg", "Acetaminophen", "Analgesics", "PCM-2398", 40, 100, 1200, 100, 610, "Nile Pharmaceuticals (U) Ltd", "strip"},
    {"Ciprofloxacin 500mg", "Ciprofloxacin HCl", "Antibiotics", "CIP-2405", 900, 1500, 8, 20, 300, "Savannah Generics Ltd", "strip"},
    {"Metformin 850mg", nullptr, "Chronic Care", "MTF-2311", 250, 400, 15, 20, 180, "Kampala Medical Stores Ltd", "box"},
    {"Ibuprofen 400mg", "Ibuprofen", "Analgesics", "IBU-2402", 60, 150, 480, 60, 12, "Nile Pharmaceuticals (U) Ltd", "strip"},
    {"Vitamin C 1000mg", "Ascorbic acid", "Vitamins & Supplements", "VTC-2310", 1200, 2000, 95, 20, -1, "Pearl Medics Uganda", "bottle"},
    {"Salbutamol Inhaler", "Albuterol", "Respiratory", "SAL-2407", 8500, 12500, 34, 10, 540, "Victoria Healthcare Imports", "piece"},
    {"Omeprazole 20mg", nullptr, "Digestive", "OMP-2403", 300, 600, 5, 10, 25, "Savannah Generics Ltd", "strip"},
    {"Amlodipine 5mg", "Amlodipine besylate", "Cardiovascular", "AML-2409", 200, 350, 310, 40, 720, "Kampala Medical Stores Ltd", "box"},
    {"Hydrocortisone Cream 1%", "Hydrocortisone", "Skin Care", "HYD-2404", 3500, 5500, 27, 10, 95, "Equator Health Supplies", "tube"},
    {"ORS Sachets", "Oral rehydration salts", "Digestive", "ORS-2412", 150, 300, 600, 100, 400, "Nile Pharmaceuticals (U) Ltd", "sachet"},
    {"Gauze Bandage 10cm", nullptr, "First Aid", "GZB-2306", 800, 1500, 44, 20, 900, "Equator Health Supplies", "piece"},
    {"Azithromycin 250mg", "Azithromycin dihydrate", "Antibiotics", "AZT-2408", 1800, 3000, 3, 10, 28, "Savannah Generics Ltd", "box"},
    {"Losartan 50mg", nullptr, "Cardiovascular", "LOS-2410", 350, 600, 180, 30, 365, "Victoria Healthcare Imports", "strip"},
    {"Cetirizine 10mg", "Cetirizine hydrochloride", "Respiratory", "CET-2401", 80, 200, 260, 30, 500, "Kampala Medical Stores Ltd", "strip"},
    {"Insulin Glargine", nullptr, "Chronic Care", "INS-2402", 38000, 52000, 12, 5, 60, "Mulago Pharma Wholesalers", "vial"},
    {"Microgynon 30", "Levonorgestrel/Ethinylestradiol", "Hormonal", "MIC-2404", 1500, 3000, 70, 20, 480, "Pearl Medics Uganda", "pack"},
};
// clang-format on
constexpr int featuredCount = int(std::size(featured));

// One drug of the plan: row is what gets inserted, the other fields are working copies and
// tallies. Its position in the vector is its identity throughout the plan, and write() fills
// drugIds in the same order, so the vector must not be reordered or shortened once sales are
// drawn.
struct PlannedDrug {
    DrugsCompanion row; // quantity set once the sales are planned: today's stock plus all that was sold
    QString name;
    QString batch;
    double price = 0;
    // The stock the plan aims at for today. write() works back from it to the opening quantity.
    qint64 finalQuantity = 0;
    qint64 expiry = 0; // epoch seconds
    // Raised by sales() line by line. Together with delivered and adjusted, which stockEvents()
    // fills, it must be complete before write() computes the opening stock.
    qint64 sold = 0;
    qint64 delivered = 0;
    qint64 adjusted = 0; // units taken away by adjustments
};

// The drug is an index into the planned drugs, not a database id; the writing functions translate
// it through drugIds. Sale lines and delivery lines both use this type.
struct PlannedLine {
    int drug;
    qint64 quantity;
};

// A supplier's delivery: units for planned drugs, and now and then a new batch of one of them.
struct PlannedDelivery {
    // Epoch seconds, whereas sales and corrections are kept in milliseconds; comparisons between
    // them have to convert.
    qint64 seconds = 0;
    QString reference;
    QString supplier; // as the drugs name it
    std::vector<PlannedLine> lines;
    struct NewBatch {
        int drug; // the drug the batch copies
        qint64 quantity;
        DeliveryLine::NewBatch batch;
    };
    // These units are left out of PlannedDrug::delivered, so they do not lower the opening stock
    // of the drug they copy.
    std::vector<NewBatch> newBatches;
};

struct PlannedAdjustment {
    qint64 seconds = 0;
    int drug = 0;
    // A positive count, written with the Subtract mode.
    qint64 units = 0; // taken away
    QString reason;
};

struct PlannedSale {
    // Strictly increasing through the list that sales() returns, which keeps the receipt numbers
    // unique.
    qint64 msecs; // the moment, also the receipt number
    std::vector<PlannedLine> lines;
    bool discounted;
    QString payment;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
};

// A sale voided or partly returned later, by the administrator.
struct PlannedCorrection {
    // Also the index into the ids collected while writing, so the sale has to be written before
    // its correction is.
    size_t sale;  // index into the planned sales
    qint64 msecs; // when it happens
    bool isReturn;
    QString reason; // why the sale is voided or the items come back
};

// Draws the whole pharmacy before anything is written, so that each drug's starting stock can be
// what is left today plus everything sold: the stock movements then walk down to today's figures.
class Planner final {
public:
    // All draws of the plan, and later the discounts, come from this one generator. Adding,
    // removing or moving a draw therefore changes whatever is drawn after it.
    Planner(quint64 seed, const QDateTime& now) : m_random(seed), m_now(now) {}

    // Puts the featured drugs first, at indexes 0 to 16, and fills up with generated ones. The
    // ranking in sales() and the new batches in stockEvents() rely on that order. categoryIds must
    // hold an id for each default category.
    std::vector<PlannedDrug> drugs(const QHash<QString, qint64>& categoryIds)
    {
        const QStringList& categories = Seeding::defaultCategoryNames();
        const qint64 now = m_now.toSecsSinceEpoch();
        const QDateTime todayStart = Clock::startOfDay(m_now.date());
        // The first and the last sales day both count, hence the 1: the day salesDays - 1 days
        // back is the first, and today is the last.
        const qint64 firstDay = todayStart.addDays(1 - salesDays).toSecsSinceEpoch();
        std::vector<PlannedDrug> out;
        out.reserve(drugCount);
        for (const FeaturedDrug& f : featured) {
            PlannedDrug d;
            d.row.name = QString::fromUtf8(f.name);
            d.row.genericName =
                f.genericName ? std::optional(QString::fromUtf8(f.genericName)) : std::nullopt;
            d.row.categoryId = categoryIds.value(QString::fromUtf8(f.category));
            d.row.batchNumber = QString::fromUtf8(f.batch);
            d.row.buyingPrice = f.buying;
            d.row.sellingPrice = f.selling;
            d.row.reorderLevel = qint64(f.reorderLevel);
            d.row.expiryDate = todayStart.addDays(f.expiresInDays);
            d.row.supplier = QString::fromUtf8(f.supplier);
            d.row.supplierContact = std::optional(Catalogue::phoneNumber(m_random));
            d.row.unit = QString::fromUtf8(f.unit);
            d.finalQuantity = f.quantity;
            // The same moment as the row's expiry date, in seconds, so that planning can compare
            // it with sale times without date objects.
            d.expiry = todayStart.addDays(f.expiresInDays).toSecsSinceEpoch();
            out.push_back(std::move(d));
        }
        while (int(out.size()) < drugCount) {
            const GeneratedDrug g = Catalogue::makeDrug(m_random, now);
            PlannedDrug d;
            d.row = DrugsCompanion::of(g.drug);
            // Clears the id that came with the generated drug, so that it is not carried into the
            // insert.
            d.row.id.reset(); // the stock and the stamps are set once the whole plan is drawn
            // The generated index refers to the list of default names, the same names that key
            // categoryIds.
            d.row.categoryId = categoryIds.value(categories[g.categoryIndex]);
            d.finalQuantity = g.drug.quantity;
            d.expiry = g.drug.expiryDate.toSecsSinceEpoch();
            out.push_back(std::move(d));
        }
        // Both kinds of drug pass through here, so name, batch number and selling price must have
        // been set by either path: the optionals are read without a check.
        for (PlannedDrug& d : out) {
            d.name = *d.row.name;
            d.batch = *d.row.batchNumber;
            d.price = *d.row.sellingPrice;
            // Between 5 and 120 days before the first sales day, so each drug is on the books
            // before anything can be sold.
            d.row.createdAt = QDateTime::fromSecsSinceEpoch(firstDay - m_random.between(5, 120) * daySeconds);
        }
        return out;
    }

    // Sales on every day up to now: busier on Saturdays, quieter on Sundays, a little busier each
    // month; one to five lines each, a handful of drugs selling far more than the rest.
    std::vector<PlannedSale> sales(std::vector<PlannedDrug>& drugs)
    {
        // Maps a popularity rank to a drug index, rank 0 being the best seller; pickDrug() draws a
        // rank and reads the drug from here.
        std::vector<int> ranking(drugs.size());
        for (size_t i = 0; i < ranking.size(); ++i)
            ranking[i] = int(i);
        // Shuffles only the ranks behind the featured drugs, from the end forward. With 300 drugs
        // the first swap exchanges rank 299 with one of the ranks 17 to 299, while ranks 0 to 16
        // stay with the featured drugs.
        for (size_t i = ranking.size(); i > size_t(featuredCount) + 1; --i)
            std::swap(ranking[i - 1],
                      ranking[size_t(featuredCount) + m_random.below(i - size_t(featuredCount))]);

        // A value listed more often is drawn more often, here and in the tables below. Of the
        // eleven entries four are 1 and three are 2, which averages about 2.3 lines to a sale; the
        // payments work out at six in ten cash, three mobile money and one card.
        static const int lineCounts[] = {1, 1, 1, 1, 2, 2, 2, 3, 3, 4, 5};
        // Cheap tablets go by the strip or the course, dearer items one or two at a time.
        static const int cheap[] = {2, 3, 5, 6, 10, 10, 10, 14, 20, 21, 30};
        static const int middling[] = {1, 1, 1, 2, 2, 2, 3, 4, 5, 10};
        static const int dear[] = {1, 1, 1, 1, 1, 2};
        static const char* const payments[] = {"Cash",         "Cash", "Cash",         "Cash",
                                               "Cash",         "Cash", "Mobile Money", "Mobile Money",
                                               "Mobile Money", "Card"};
        const QDate today = m_now.date();
        const qint64 now = m_now.toSecsSinceEpoch();
        std::vector<PlannedSale> out;
        // The last receipt moment given out, kept across days so that the order also holds from
        // one day to the next.
        qint64 previousMsecs = 0;
        // Runs from the oldest day to today: d = 0 is salesDays - 1 days ago, and the last d gives
        // today itself.
        for (int d = 0; d < salesDays; ++d) {
            const QDate day = today.addDays(d + 1 - salesDays);
            const qint64 dayStart = Clock::startOfDay(day).toSecsSinceEpoch();
            qint64 open = dayStart + openingHour * 3600;
            qint64 close = dayStart + closingHour * 3600;
            // Worked through: at 12:00 the window is 8:00 to 11:59. At 7:00 the close becomes
            // 6:59, which is less than an hour after opening, so the window starts at a third of
            // the elapsed day, 2:20.
            if (day == today) {
                // Today's till so far; before opening time, a few early customers anyway, so the
                // dashboard's "today" is never empty.
                close = std::min(close, now - 60);
                if (close < open + 3600)
                    open = dayStart + (now - dayStart) / 3;
                // Reached only in the first 90 seconds after midnight, when a third of the elapsed
                // time is not yet less than the time a minute ago. Going on would hand the draw
                // below an empty range.
                if (close <= open)
                    continue;
            }
            // Qt numbers the weekdays from Monday as 1, so 7 is Sunday and 6 is Saturday.
            const double weekday = day.dayOfWeek() == 7 ? 0.55 : day.dayOfWeek() == 6 ? 1.25 : 1.0;
            // Climbs evenly from 0.85 on the first day to 1.15 today. The divisor means salesDays
            // must be greater than 1.
            const double growth = 0.85 + 0.3 * double(d) / (salesDays - 1);
            // The part of a full 13-hour day that is open for sales: 1 on past days, about 0.31
            // for today at noon.
            const double share = double(close - open) / double((closingHour - openingHour) * 3600);
            // With growth at 1 and a middle draw of 0.5, a full Saturday gives 22 * 1.25 = 27.5,
            // rounded to 28 sales, and a Sunday 22 * 0.55 = 12.1, so 12.
            int count = int(std::lround(22 * weekday * growth * (0.85 + 0.3 * m_random.unit()) * share));
            if (day == today)
                count = std::max(count, 3);
            std::vector<qint64> seconds(size_t(std::max(count, 0)));
            // Each moment is drawn independently and lies before the close, so for today it also
            // lies in the past.
            for (qint64& s : seconds)
                s = open + m_random.between(0, close - open - 1);
            // The moments must ascend: receipt numbers are handed out in this order, and
            // writeTimeline() merges the sales with the other events on the assumption that the
            // list is sorted.
            std::sort(seconds.begin(), seconds.end());
            for (qint64 second : seconds) {
                PlannedSale sale;
                // Receipt numbers are the sale's millisecond: kept strictly increasing, so unique.
                sale.msecs = std::max(second * 1000 + qint64(m_random.below(1000)), previousMsecs + 1);
                // Two sales in second 500 with draws of 700 and 300 become 500700 and, since
                // 500300 would step back, 500701.
                previousMsecs = sale.msecs;
                const int lines = m_random.pick(lineCounts);
                // The limit on attempts ends the search when draws keep hitting repeated or
                // expired drugs; the sale then has fewer lines than drawn.
                for (int attempt = 0; int(sale.lines.size()) < lines && attempt < 20; ++attempt) {
                    const int drug = pickDrug(ranking);
                    PlannedDrug& planned = drugs[size_t(drug)];
                    const bool repeated =
                        std::any_of(sale.lines.begin(), sale.lines.end(),
                                    [drug](const PlannedLine& l) { return l.drug == drug; });
                    // Expiry is in seconds and the sale in milliseconds. A drug whose expiry is
                    // the very moment of the sale already counts as expired.
                    if (repeated || planned.expiry * 1000 <= sale.msecs)
                        continue; // one line per drug, and nothing sold after its expiry
                    // The unit price picks the table: 52000 gives one unit with no draw, 12500 the
                    // dear table, 600 the middling one and 500 the cheap one. The limits belong to
                    // the dearer band, so exactly 3000 is dear.
                    const qint64 quantity = planned.price >= 20000  ? 1
                                            : planned.price >= 3000 ? m_random.pick(dear)
                                            : planned.price >= 600  ? m_random.pick(middling)
                                                                    : m_random.pick(cheap);
                    sale.lines.push_back({drug, quantity});
                    // Has to match the quantity of the line just added: the opening stock is
                    // computed from this tally, and a line left out would let the stock end below
                    // its target.
                    planned.sold += quantity;
                }
                // Happens when all twenty attempts failed. The receipt moment is used up, which
                // leaves a gap but keeps the order.
                if (sale.lines.empty())
                    continue;
                // Only marks the sale. The amount depends on the total and is drawn by
                // discountFor() when the sale is written.
                sale.discounted = m_random.chance(0.1);
                sale.payment = QString::fromLatin1(m_random.pick(payments));
                // Three sales in ten carry a name and seven in ten of those a phone number as
                // well, so about a fifth of all sales have both.
                if (m_random.chance(0.3)) {
                    sale.customerName =
                        Catalogue::firstName(m_random) + QLatin1Char(' ') + Catalogue::lastName(m_random);
                    if (m_random.chance(0.7))
                        sale.customerPhone = Catalogue::phoneNumber(m_random);
                }
                out.push_back(std::move(sale));
            }
        }
        return out;
    }

    // Over the last two weeks a few sales voided within the hour, and a few customers bringing part
    // of a sale back a day or two later (never after a line's expiry), in the order they happen.
    std::vector<PlannedCorrection> corrections(const std::vector<PlannedSale>& sales,
                                               const std::vector<PlannedDrug>& drugs)
    {
        static const char* const reasons[] = {"Wrong drug given", "Customer changed their mind",
                                              "Entered twice", "Wrong quantity"};
        const qint64 now = m_now.toMSecsSinceEpoch();
        // The unit here is milliseconds, to match the sales' moments.
        const qint64 from = now - 14 * daySeconds * 1000;
        std::set<qint64> moments; // a return's new sale takes its moment as receipt number
        std::vector<size_t> candidates;
        // All sales reserve their moment, including those too old to be corrected, since a
        // correction must not land on any existing receipt number.
        for (size_t i = 0; i < sales.size(); ++i) {
            moments.insert(sales[i].msecs);
            if (sales[i].msecs >= from)
                candidates.push_back(i);
        }
        std::vector<PlannedCorrection> out;
        std::set<size_t> chosen;
        int voids = 0;
        int returns = 0;
        // Aims at four voids and three returns but gives up after 200 tries, so a short or quiet
        // history may end with fewer of either.
        for (int attempt = 0; attempt < 200 && (voids < 4 || returns < 3) && !candidates.empty(); ++attempt) {
            const size_t index = candidates[m_random.below(candidates.size())];
            const PlannedSale& sale = sales[index];
            // While both kinds are wanted an even draw decides. Once four voids exist the rest are
            // returns, and once three returns exist the rest are voids; in those cases no random
            // number is used.
            const bool isReturn = returns < 3 && (voids >= 4 || m_random.chance(0.5));
            // A return comes 20 to 50 hours after the sale plus up to 59 minutes, a void 3 to 50
            // minutes after it.
            const qint64 later =
                isReturn ? m_random.between(20, 50) * 3600 * 1000 + m_random.between(0, 59) * 60000
                         : m_random.between(3, 50) * 60000;
            const qint64 moment = sale.msecs + later + 1;
            // Turns down a sale that already has a correction, a moment less than a minute old or
            // still to come, and a moment that another sale or correction occupies.
            if (chosen.count(index) || moment >= now - 60000 || moments.count(moment))
                continue;
            if (isReturn) {
                // A single line of one unit cannot come back in part. writeTimeline() relies on
                // this test when it chooses what to return without checking again.
                const bool partial = sale.lines.size() >= 2 || sale.lines[0].quantity >= 2;
                // All lines are checked, not just the one that comes back, because which one that
                // will be is decided only when the return is written.
                const bool fresh =
                    std::all_of(sale.lines.begin(), sale.lines.end(), [&](const PlannedLine& line) {
                        return drugs[size_t(line.drug)].expiry * 1000 > moment;
                    });
                if (!partial || !fresh)
                    continue;
            }
            chosen.insert(index);
            moments.insert(moment);
            // A return's reason goes by its number, so that the draws stay what they were.
            static const char* const returnReasons[] = {"Customer changed their mind", "Wrong strength",
                                                        "Allergic reaction"};
            // The number of returns is still the one from before this entry, so the three returns
            // take the three reasons in turn, one each.
            out.push_back({index, moment, isReturn,
                           isReturn ? QString::fromLatin1(returnReasons[returns % 3])
                                    : QString::fromLatin1(m_random.pick(reasons))});
            // The conditional yields the counter itself, not a copy, so exactly one of the two
            // goes up.
            ++(isReturn ? returns : voids);
        }
        // Sales were picked at random, but writeTimeline() walks this list once with a single
        // cursor and would write late any entry that stood behind a later one.
        std::sort(out.begin(), out.end(),
                  [](const PlannedCorrection& a, const PlannedCorrection& b) { return a.msecs < b.msecs; });
        return out;
    }

    // Deliveries every ten days or so, one supplier each, and a few adjustments (breakages, a
    // return, count corrections). Each drug's opening stock is then what is left today, plus all
    // that was sold or taken away, less all that was delivered; a delivery never brings more than
    // is sold after it, so the stock never runs below today's figure on the way.
    void stockEvents(std::vector<PlannedDrug>& drugs, const std::vector<PlannedSale>& sales,
                     std::vector<PlannedDelivery>& deliveries, std::vector<PlannedAdjustment>& adjustments)
    {
        const QDate today = m_now.date();
        const qint64 now = m_now.toSecsSinceEpoch();
        // Units each drug sells after a moment: from the sales in order.
        std::vector<std::vector<std::pair<qint64, qint64>>> salesOf(drugs.size()); // (seconds, units)
        // Sale moments are cut down to seconds here, the unit in which deliveries are planned.
        for (const PlannedSale& sale : sales) {
            for (const PlannedLine& line : sale.lines)
                salesOf[size_t(line.drug)].push_back({sale.msecs / 1000, line.quantity});
        }
        // Counts strictly later sales. One in the delivery's own second is left out, which can
        // only make the delivery smaller, never too large.
        auto soldAfter = [&](int drug, qint64 seconds) {
            qint64 units = 0;
            for (const auto& [when, quantity] : salesOf[size_t(drug)])
                units += when > seconds ? quantity : 0;
            return units;
        };
        QStringList suppliers;
        for (const PlannedDrug& d : drugs) {
            if (!suppliers.contains(*d.row.supplier))
                suppliers.append(*d.row.supplier);
        }
        // A fixed order for the turns taken below, whatever order the drugs brought the names in.
        std::sort(suppliers.begin(), suppliers.end());

        // Starts on the seventh day and steps 9 to 12 days at a time; the limit keeps the last
        // delivery to yesterday at the latest. The counter n also advances for deliveries that
        // turn out empty, so the suppliers' turns and the reference numbers go on.
        for (int day = 6, n = 0; day < salesDays - 1; day += 9 + int(m_random.below(4)), ++n) {
            PlannedDelivery delivery;
            const qint64 dayStart = Clock::startOfDay(today.addDays(day + 1 - salesDays)).toSecsSinceEpoch();
            delivery.seconds = dayStart + 10 * 3600 + m_random.between(0, 90) * 60;
            if (delivery.seconds >= now)
                break;
            const QString supplier = suppliers[n % suppliers.size()];
            delivery.supplier = supplier;
            // Every third delivery comes with a delivery note instead of an invoice, which decides
            // in writeTimeline() whether an invoice is entered. The step of 137 exceeds the
            // largest draw of 99, so the numbers keep rising: 24000 to 24099 first, then 24137 to
            // 24236.
            delivery.reference = (n % 3 == 2 ? QStringLiteral("DN-") : QStringLiteral("INV-")) +
                                 QString::number(24000 + 137 * n + m_random.below(100));
            // Takes the first seven drugs of this supplier, in index order, that still sell at
            // least four units afterwards; featured drugs come before generated ones. The quantity
            // of 0 is a placeholder, filled in the backward pass.
            for (int i = 0; i < int(drugs.size()) && delivery.lines.size() < 7; ++i) {
                if (*drugs[size_t(i)].row.supplier == supplier && soldAfter(i, delivery.seconds) >= 4)
                    delivery.lines.push_back({i, 0});
            }
            if (!delivery.lines.empty())
                deliveries.push_back(std::move(delivery));
        }
        // Quantities from the last delivery back, so that every delivery fits the sales after it.
        std::vector<qint64> deliveredLater(drugs.size(), 0);
        // Suppose a drug sells 100 units after the last delivery and 180 after the one before.
        // With middle draws the last brings 70, leaving the earlier one room for 180 - 70 = 110,
        // of which it brings 77, cut to 70. Going forward, an early delivery could use up sales
        // that a later one needs.
        for (auto delivery = deliveries.rbegin(); delivery != deliveries.rend(); ++delivery) {
            for (PlannedLine& line : delivery->lines) {
                // Cannot fall below zero: the later deliveries together stay within the sales
                // after them, and those sales are part of the ones counted here.
                const qint64 room =
                    soldAfter(line.drug, delivery->seconds) - deliveredLater[size_t(line.drug)];
                qint64 quantity = qint64(double(room) * (0.5 + 0.4 * m_random.unit()));
                // Cuts down, never up, so that the quantity stays within the room: 27 becomes 20,
                // while 19 is left as it is.
                if (quantity >= 20)
                    quantity -= quantity % 10; // suppliers deliver in round numbers
                line.quantity = quantity;
                deliveredLater[size_t(line.drug)] += quantity;
            }
            // Where later deliveries left little room the share is cut to zero, for instance room
            // for a single unit.
            delivery->lines.erase(std::remove_if(delivery->lines.begin(), delivery->lines.end(),
                                                 [](const PlannedLine& l) { return l.quantity <= 0; }),
                                  delivery->lines.end());
        }
        // Must come before the last delivery is picked below, or the new batches could go to a
        // delivery that brings nothing else.
        deliveries.erase(std::remove_if(deliveries.begin(), deliveries.end(),
                                        [](const PlannedDelivery& d) { return d.lines.empty(); }),
                         deliveries.end());
        // The latest delivery also brings fresh batches of the two best sellers.
        if (!deliveries.empty()) {
            PlannedDelivery& last = deliveries.back();
            const QDate expiry = today.addDays(540);
            // Indexes into the planned drugs, which hold the featured table in its own order;
            // changing the first two rows of that table changes which drugs get the batches.
            for (int featuredDrug : {0, 1}) {
                const PlannedDrug& d = drugs[size_t(featuredDrug)];
                // The prefix of the copied batch stays and the rest is replaced: AMX-2401 gives
                // AMX-2512. Prices are those of the copied drug.
                last.newBatches.push_back({featuredDrug, featuredDrug == 0 ? 300 : 2000,
                                           DeliveryLine::NewBatch{d.batch.left(4) + QStringLiteral("2512"),
                                                                  Clock::startOfDay(expiry),
                                                                  *d.row.buyingPrice, *d.row.sellingPrice}});
            }
        }
        // Runs after the empty lines are gone and the quantities are final, so the tally equals
        // what writeTimeline() will receive for the planned drugs.
        for (const PlannedDelivery& delivery : deliveries) {
            for (const PlannedLine& line : delivery.lines)
                drugs[size_t(line.drug)].delivered += line.quantity;
        }

        static const char* const reasons[] = {"Damaged", "Damaged", "Damaged", "Count correction",
                                              "Returned to supplier"};
        // Each falls between 16:00 and 19:00 on some day from the fourth to yesterday, on any drug
        // of the plan, featured or not.
        for (int i = 0; i < 14; ++i) {
            PlannedAdjustment adjustment;
            adjustment.drug = int(m_random.below(drugs.size()));
            const int day = int(m_random.between(3, salesDays - 2));
            adjustment.seconds = Clock::startOfDay(today.addDays(day + 1 - salesDays)).toSecsSinceEpoch() +
                                 m_random.between(16 * 3600, 19 * 3600);
            adjustment.units = m_random.between(1, 4);
            adjustment.reason = QString::fromLatin1(m_random.pick(reasons));
            if (adjustment.seconds < now) {
                // Counted only for adjustments that are kept, so the tally and the list agree.
                drugs[size_t(adjustment.drug)].adjusted += adjustment.units;
                adjustments.push_back(adjustment);
            }
        }
        // The timeline takes each list in date order.
        std::stable_sort(
            adjustments.begin(), adjustments.end(),
            [](const PlannedAdjustment& a, const PlannedAdjustment& b) { return a.seconds < b.seconds; });
    }

    // A discount of 3 to 10 per cent in whole hundreds, on a sale big enough to bargain over.
    double discountFor(double total)
    {
        // A small total returns before the draw, so it uses no random number.
        if (total < 5000)
            return 0;
        // A total of 12000 with a middle draw of 0.5 takes 6.5 per cent, 780, which rounds to 800.
        return std::max(100.0, std::round(total * (0.03 + 0.07 * m_random.unit()) / 100) * 100);
    }

private:
    // Half the picks favour the best sellers (the featured drugs first), half are spread evenly.
    int pickDrug(const std::vector<int>& ranking)
    {
        // Cubing a number between 0 and 1 pushes it towards 0, the popular end. With 300 drugs, u
        // = 0.5 gives rank 37 when cubed and 150 when not. Over both halves, about 22 draws in 100
        // fall on the 17 featured drugs.
        const double u = m_random.unit();
        const double rank = m_random.chance(0.5) ? u * u * u : u;
        // The clamp covers a product that rounds up to the size itself. The ranking must not be
        // empty, or size() - 1 would wrap round.
        return ranking[std::min(size_t(rank * double(ranking.size())), ranking.size() - 1)];
    }

    Random m_random;
    QDateTime m_now;
};

// A null or missing value converts to 0, and callers use that: write() takes 0 as a category that
// is not there.
qint64 countOf(Connection& c, const QString& sql, const QVariantList& args = {})
{
    return c.scalar(sql, args).toLongLong();
}

// Taken as a mark just before an operation, so that the rows it inserts can be found afterwards as
// those with a larger id. An empty table gives 0, which makes the first row count as new.
qint64 lastId(Connection& c, const QString& table)
{
    return countOf(c, QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM ") + table);
}

// Rows the application's operations wrote with "now" are moved back to when they happened in the
// demo's story. table is one of this file's literals, never outside input.
void backDate(Connection& c, const QString& table, const QString& column, qint64 afterId,
              const QDateTime& moment)
{
    // Touches all rows above the mark, whoever wrote them, so the mark has to be taken immediately
    // before the operation concerned. Table and column are pasted in because SQL parameters can
    // stand only for values.
    c.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id > ?").arg(table, column), {moment, afterId});
}

// An id of 0 means that there is no such account; callers test for it or pass it on to be skipped.
qint64 accountId(Connection& c, const QString& username)
{
    const auto user = Ops::getUserByUsername(c, username);
    return user ? user->id : 0;
}

// Two accounts beside the seeded ones, one since deactivated, so the users screen shows both
// states. Their passwords are random and never stored or shown anywhere: nobody signs in as them.
void addAccounts(Connection& c, qint64 adminId, const QDateTime& now)
{
    struct Extra {
        const char* username;
        const char* fullName;
        const char* phone;
        const char* role;
        int createdDaysAgo;
        int deactivatedDaysAgo; // 0: still active
    };
    const Extra extras[] = {
        {"grace", "Grace Nakato", "+256700123456", "Cashier", 80, 0},
        {"peter", "Peter Okello", "+256772654321", "Stock Manager", 85, 20},
    };
    for (const Extra& e : extras) {
        const qint64 logMark = lastId(c, QStringLiteral("activity_logs"));
        const QString username = QString::fromUtf8(e.username);
        // Comes from the system's generator, not the planner's, so it does not follow from the
        // seed and leaves the plan's draws undisturbed.
        const QString secret = QString::number(QRandomGenerator::system()->generate64(), 36);
        const auto user =
            Ops::addUserAccount(c, adminId,
                                NewAccount{.username = username,
                                           .passwordHash = PasswordHash::make(secret),
                                           .fullName = QString::fromUtf8(e.fullName),
                                           .email = username + QStringLiteral("@quorvelpharmacy.co.ug"),
                                           .phone = QString::fromUtf8(e.phone),
                                           .role = QString::fromUtf8(e.role)});
        if (!user)
            continue; // an account of that name exists already: it stays as it is
        const QDateTime created = now.addDays(-e.createdDaysAgo);
        Ops::updateUser(c, UsersCompanion{.createdAt = created}, user->id);
        backDate(c, QStringLiteral("activity_logs"), QStringLiteral("timestamp"), logMark, created);
        // A fresh mark is needed here: reusing logMark would move the entry for the account's
        // creation to the day of its deactivation.
        if (e.deactivatedDaysAgo > 0) {
            const qint64 mark = lastId(c, QStringLiteral("activity_logs"));
            Ops::setUserActive(c, adminId, *user, false);
            backDate(c, QStringLiteral("activity_logs"), QStringLiteral("timestamp"), mark,
                     now.addDays(-e.deactivatedDaysAgo));
        }
    }
}

// One sale as the checkout records it: sale, lines, lowered stock and one movement per line.
qint64 writeSale(Connection& c, Planner& planner, const std::vector<PlannedDrug>& drugs,
                 const std::vector<qint64>& drugIds, const PlannedSale& planned, qint64 cashierId)
{
    // The lines and the sale carry this moment themselves. Only the stock movements are left for
    // writeTimeline() to move back.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(planned.msecs);
    SaleDraft draft;
    double total = 0;
    for (const PlannedLine& line : planned.lines) {
        const PlannedDrug& drug = drugs[size_t(line.drug)];
        SaleItemsCompanion item;
        item.drugId = drugIds[size_t(line.drug)];
        item.drugName = drug.name;
        item.batchNumber = drug.batch;
        item.quantity = line.quantity;
        item.unitPrice = drug.price;
        item.totalPrice = drug.price * double(line.quantity);
        item.createdAt = when;
        total += drug.price * double(line.quantity);
        draft.items.append(item);
    }
    // Drawn while writing, which is why the planner is passed along. A sale marked for a discount
    // still gets none when its total is under 5000.
    const double discount = planned.discounted ? planner.discountFor(total) : 0.0;
    draft.sale.receiptNumber = QStringLiteral("RCP") + QString::number(planned.msecs);
    draft.sale.totalAmount = total;
    draft.sale.discount = discount;
    draft.sale.finalAmount = total - discount;
    draft.sale.paymentMethod = planned.payment;
    draft.sale.customerName = planned.customerName;
    draft.sale.customerPhone = planned.customerPhone;
    draft.sale.cashierId = cashierId;
    draft.sale.saleDate = when;
    // The id is needed later, when a void or return refers to this sale.
    return Ops::recordSale(c, draft).id;
}

// Sales, deliveries, adjustments, voids and returns in the order they happened, each through the
// application's own operation, its rows then moved back to their moment.
void writeTimeline(Connection& c, Planner& planner, const std::vector<PlannedDrug>& drugs,
                   std::vector<qint64>& drugIds, const std::vector<PlannedSale>& sales,
                   const std::vector<PlannedDelivery>& deliveries,
                   const std::vector<PlannedAdjustment>& adjustments,
                   const std::vector<PlannedCorrection>& corrections, qint64 cashierId, qint64 stockManagerId,
                   qint64 adminId)
{
    // Cursors into three lists that are each sorted by time; the loop below merges them by taking
    // the earliest head.
    size_t sale = 0, delivery = 0, adjustment = 0;
    qint64 movementMark = lastId(c, QStringLiteral("stock_movements"));
    QHash<QString, qint64> supplierIds; // the records the drugs' supplier texts made
    // Keyed in lower case, so that the names written in the drugs match whatever their capitals.
    for (const Supplier& supplier : Ops::getSuppliers(c))
        supplierIds.insert(supplier.name.toLower(), supplier.id);
    // Must follow each operation before the next one runs. It dates all movements since the mark
    // and then advances the mark; skipping a call would give those movements the date of the
    // following event.
    auto moveBack = [&](const QDateTime& when) {
        backDate(c, QStringLiteral("stock_movements"), QStringLiteral("movement_date"), movementMark, when);
        movementMark = lastId(c, QStringLiteral("stock_movements"));
    };
    // Grows in step with the sales cursor, so index i holds the id of planned sale i. A correction
    // is later than its sale and runs only once the events before it are written, so its entry is
    // present.
    std::vector<qint64> saleIds;
    saleIds.reserve(sales.size());
    size_t nextCorrection = 0;
    // Voids and returns through the application's own operations, at their moment between the
    // other events, so that ids keep following the dates.
    auto correctUntil = [&](qint64 msecs) {
        for (; nextCorrection < corrections.size() && corrections[nextCorrection].msecs < msecs;
             ++nextCorrection) {
            const PlannedCorrection& planned = corrections[nextCorrection];
            const QDateTime when = QDateTime::fromMSecsSinceEpoch(planned.msecs);
            const qint64 saleId = saleIds[planned.sale];
            if (planned.isReturn) {
                // One unit of the first line back, or the whole last line.
                const QList<SaleItem> items = Ops::getSaleItems(c, saleId);
                // With a first line of 10 units, one comes back. With a first line of a single
                // unit there must be a second line, since corrections() chose the sale, so
                // returning the last line whole still leaves something sold.
                const ReturnedLine back = items.first().quantity >= 2
                                              ? ReturnedLine{items.first().id, 1}
                                              : ReturnedLine{items.last().id, items.last().quantity};
                Ops::returnItems(c, saleId, {back}, planned.reason, adminId, when);
            } else {
                Ops::voidSale(c, saleId, planned.reason, adminId, when);
            }
            moveBack(when);
        }
    };
    // Stands for an exhausted list, which then loses every comparison; the loop ends when all
    // three have reached it.
    constexpr qint64 never = std::numeric_limits<qint64>::max();
    for (;;) {
        const qint64 nextSale = sale < sales.size() ? sales[sale].msecs / 1000 : never;
        const qint64 nextDelivery = delivery < deliveries.size() ? deliveries[delivery].seconds : never;
        const qint64 nextAdjustment =
            adjustment < adjustments.size() ? adjustments[adjustment].seconds : never;
        const qint64 next = std::min({nextSale, nextDelivery, nextAdjustment});
        if (next == never)
            break;
        // Corrections are compared in milliseconds. For a sale its exact moment is used, so that a
        // correction earlier within the same second is still written first.
        correctUntil(next == nextSale ? sales[sale].msecs : next * 1000);
        // Within one second deliveries go before adjustments and adjustments before sales, so
        // goods arrive before they are sold.
        if (next == nextDelivery) {
            const PlannedDelivery& planned = deliveries[delivery++];
            const QDateTime when = QDateTime::fromSecsSinceEpoch(planned.seconds);
            DeliveryDraft draft{planned.reference, {}};
            // An unknown name gives 0; the delivery is then received without a supplier id and
            // gets no invoice.
            const qint64 supplierId = supplierIds.value(planned.supplier.trimmed().toLower());
            if (supplierId != 0)
                draft.supplierId = supplierId;
            // Becomes the amount of the invoice: units times buying price, over ordinary lines and
            // new batches alike.
            double value = 0;
            for (const PlannedLine& line : planned.lines) {
                draft.lines.append({drugIds[size_t(line.drug)], line.quantity, std::nullopt});
                value += double(line.quantity) * *drugs[size_t(line.drug)].row.buyingPrice;
            }
            for (const PlannedDelivery::NewBatch& batch : planned.newBatches) {
                draft.lines.append({drugIds[size_t(batch.drug)], batch.quantity, batch.batch});
                value += double(batch.quantity) * batch.batch.buyingPrice;
            }
            // An invoice came with the goods (a delivery note's invoice follows apart).
            if (supplierId != 0 && planned.reference.startsWith(QLatin1String("INV-")))
                draft.invoice = InvoiceEntry{planned.reference, value, when.date(), when.date().addDays(30)};
            // New batches can add drug rows, which would otherwise carry today's date, so drugs
            // and deliveries need marks of their own beside the one for movements.
            const qint64 drugMark = lastId(c, QStringLiteral("drugs"));
            const qint64 deliveryMark = lastId(c, QStringLiteral("deliveries"));
            Ops::receiveDelivery(c, draft, stockManagerId);
            backDate(c, QStringLiteral("drugs"), QStringLiteral("created_at"), drugMark, when);
            backDate(c, QStringLiteral("drugs"), QStringLiteral("updated_at"), drugMark, when);
            backDate(c, QStringLiteral("deliveries"), QStringLiteral("received_at"), deliveryMark, when);
            moveBack(when);
        } else if (next == nextAdjustment) {
            const PlannedAdjustment& planned = adjustments[adjustment++];
            Ops::adjustStock(c,
                             StockAdjustment{drugIds[size_t(planned.drug)], StockAdjustment::Mode::Subtract,
                                             planned.units, planned.reason},
                             stockManagerId);
            moveBack(QDateTime::fromSecsSinceEpoch(planned.seconds));
        } else {
            const PlannedSale& planned = sales[sale++];
            // Pushed in the order of the sales list, which keeps the positions valid for
            // corrections.
            saleIds.push_back(writeSale(c, planner, drugs, drugIds, planned, cashierId));
            moveBack(QDateTime::fromMSecsSinceEpoch(planned.msecs));
        }
    }
    // Corrections after the last sale, delivery or adjustment have no later event to trigger them
    // and are written here.
    correctUntil(std::numeric_limits<qint64>::max());
}

// The suppliers' details, what was paid of their invoices (the older ones in full, the overdue ones
// in part), and an order sent two days ago for the low stock of the supplier with the most of it.
void addBuying(Connection& c, const QDateTime& now, qint64 stockManagerId)
{
    static const char* const contacts[] = {
        "Grace Atim",  "Peter Okello", "Sarah Namubiru", "John Mugisha", "Esther Nakato",
        "David Ssali", "Ruth Akello",  "Moses Kato",     "Harriet Auma", "Ivan Byaruhanga"};
    const QList<Supplier> suppliers = Ops::getSuppliers(c);
    for (qsizetype i = 0; i < suppliers.size(); ++i) {
        Supplier s = suppliers[i];
        s.contactPerson = QString::fromLatin1(contacts[i % std::size(contacts)]);
        s.email = QStringLiteral("orders@%1.ug").arg(s.name.section(QLatin1Char(' '), 0, 0).toLower());
        s.paymentTermsDays = 30;
        // Spreads the lead times over 3 to 14 days without a draw: 3, 8, 13, 6, 11 for the first
        // five suppliers.
        s.leadTimeDays = 3 + (i * 5) % 12;
        Ops::saveSupplier(c, s);
    }
    const QDate today = now.date();
    // Invoices from writeTimeline() fall due 30 days after delivery. One delivered 50 days ago
    // fell due 20 days ago and is paid in full; one from 40 days ago is 10 days overdue and gets
    // 40 per cent; one from 20 days ago is not due and stays unpaid.
    for (const SupplierInvoice& invoice : Ops::getInvoices(c, true)) {
        if (invoice.dueDate < today.addDays(-15))
            Ops::recordPayment(c,
                               {invoice.id, invoice.amount, invoice.dueDate.addDays(-3),
                                Buying::paymentMethods()[0],
                                QStringLiteral("TT %1").arg(invoice.invoiceNumber)},
                               stockManagerId);
        else if (invoice.dueDate < today)
            Ops::recordPayment(c,
                               {invoice.id,
                                std::round(invoice.amount * 0.4),
                                invoice.dueDate.addDays(-5),
                                Buying::paymentMethods()[1],
                                {}},
                               stockManagerId);
    }
    QHash<qint64, QList<Drug>> lowBySupplier;
    // Looks at the quantities as they stand after the whole timeline, and at the drug's own
    // reorder level only. Drugs without a supplier id cannot be ordered and are passed over.
    for (const Drug& drug : Ops::getAllDrugs(c))
        if (drug.supplierId && drug.quantity <= drug.reorderLevel)
            lowBySupplier[*drug.supplierId].append(drug);
    qint64 chosen = 0;
    // The largest group wins and the smaller id breaks a tie. Without that rule the choice would
    // depend on the iteration order of the hash, which may differ from run to run.
    for (auto it = lowBySupplier.cbegin(); it != lowBySupplier.cend(); ++it)
        if (chosen == 0 || it.value().size() > lowBySupplier.value(chosen).size() ||
            (it.value().size() == lowBySupplier.value(chosen).size() && it.key() < chosen))
            chosen = it.key();
    if (chosen == 0)
        return;
    OrderDraft order{chosen, {}, QStringLiteral("Deliver to the back door before noon")};
    // Six lines at most, each about three times the reorder level cut down to tens by integer
    // division: 20 gives 60, 35 gives 105 and so 100, and 3 gives 0, which is raised to 10.
    for (const Drug& drug : lowBySupplier.value(chosen).mid(0, 6))
        order.lines.append({0, drug.id, drug.name, std::max<qint64>(10, drug.reorderLevel * 3 / 10 * 10), 10,
                            drug.buyingPrice, 0});
    const QDateTime sent = now.addDays(-2);
    const qint64 orderMark = lastId(c, QStringLiteral("purchase_orders"));
    const QList<qint64> ids = Ops::createOrders(c, {order}, stockManagerId);
    Ops::markOrderSent(c, ids.first(), sent);
    // The sending date was passed in, but the creation date was not, so it is moved back to the
    // same moment.
    backDate(c, QStringLiteral("purchase_orders"), QStringLiteral("created_at"), orderMark, sent);
}

// Sign-ins and sign-outs of the last two weeks, a settings change, in the application's own words.
void addActivity(Connection& c, const QDateTime& now, qint64 adminId, qint64 cashierId, qint64 stockManagerId)
{
    const QDate today = now.date();
    // Drops entries that would lie in the future and those of accounts that do not exist. Run at
    // noon, the demo thus shows the cashier signed in today but not yet signed out.
    auto log = [&c, &now](qint64 userId, const QString& action, const QString& module, const QString& details,
                          const QDateTime& when) {
        if (when >= now || userId == 0)
            return;
        Ops::logActivity(c, ActivityLogsCompanion{.userId = userId,
                                                  .action = action,
                                                  .module = module,
                                                  .details = std::optional(details),
                                                  .timestamp = when});
    };
    auto session = [&](qint64 userId, const QString& username, const QDateTime& in, const QDateTime& out) {
        log(userId, QStringLiteral("Login"), QStringLiteral("Authentication"),
            QStringLiteral("User %1 logged in").arg(username), in);
        log(userId, QStringLiteral("Logout"), QStringLiteral("Authentication"),
            QStringLiteral("User %1 logged out").arg(username), out);
        // Each call overwrites the last sign-in, so sessions must be added from the oldest to the
        // newest for each user, as both loops below do.
        if (in < now)
            Ops::updateUser(c, UsersCompanion{.lastLogin = std::optional(in)}, userId);
    };
    for (int daysAgo = 13; daysAgo >= 0; --daysAgo) {
        const QDateTime day = Clock::startOfDay(today.addDays(-daysAgo));
        // The minutes vary with the day, from 7:50 to 7:56, so the sign-ins do not all share one
        // time.
        session(cashierId, QStringLiteral("cashier"), day.addSecs(7 * 3600 + 50 * 60 + 60 * (daysAgo % 7)),
                day.addSecs(closingHour * 3600 + 10 * 60));
        // True for 13, 9, 5 and 1 days ago.
        if (daysAgo % 4 == 1)
            session(stockManagerId, QStringLiteral("stockmanager"), day.addSecs(10 * 3600 + 15 * 60),
                    day.addSecs(11 * 3600 + 40 * 60));
    }
    for (int daysAgo : {8, 1}) {
        const QDateTime day = Clock::startOfDay(today.addDays(-daysAgo));
        session(adminId, QStringLiteral("admin"), day.addSecs(9 * 3600), day.addSecs(9 * 3600 + 35 * 60));
    }
    // Set at 9:10 so that it falls inside the administrator's session of the same day, 9:00 to
    // 9:35.
    log(adminId, QStringLiteral("Update Settings"), QStringLiteral("Settings"),
        QStringLiteral("Updated system settings"),
        Clock::startOfDay(today.addDays(-8)).addSecs(9 * 3600 + 10 * 60));
}

Summary summarize(Connection& c, const QDateTime& now)
{
    Summary s;
    s.drugs = countOf(c, QStringLiteral("SELECT COUNT(*) FROM drugs"));
    s.users = countOf(c, QStringLiteral("SELECT COUNT(*) FROM users"));
    s.sales = countOf(c, QStringLiteral("SELECT COUNT(*) FROM sales"));
    s.saleItems = countOf(c, QStringLiteral("SELECT COUNT(*) FROM sale_items"));
    s.stockMovements = countOf(c, QStringLiteral("SELECT COUNT(*) FROM stock_movements"));
    // Lines of one delivery share a reason text, so the distinct texts count deliveries and the
    // plain rows below count their lines. Both depend on that text beginning with "Delivery ".
    s.deliveries = countOf(
        c,
        QStringLiteral("SELECT COUNT(DISTINCT reason) FROM stock_movements WHERE reason LIKE 'Delivery %'"));
    s.deliveryLines =
        countOf(c, QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE reason LIKE 'Delivery %'"));
    s.adjustments = countOf(c, QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE movement_type = ?"),
                            {StockRules::MovementType::adjustment});
    s.activityRows = countOf(c, QStringLiteral("SELECT COUNT(*) FROM activity_logs"));
    s.lowStock = countOf(c, QStringLiteral("SELECT COUNT(*) FROM drugs WHERE ") + Sql::lowStockCondition);
    // Begins just after now, where the count of expired drugs ends, so no drug is counted in both.
    s.expiringSoon =
        countOf(c, QStringLiteral("SELECT COUNT(*) FROM drugs WHERE expiry_date > ? AND expiry_date <= ?"),
                {now, now.addDays(StockRules::expiringSoonDays)});
    s.expired = countOf(c, QStringLiteral("SELECT COUNT(*) FROM drugs WHERE expiry_date <= ?"), {now});
    // Sale dates are read as epoch seconds. A table without sales would give 0 and so a day around
    // the start of 1970.
    s.firstSaleDay =
        QDateTime::fromSecsSinceEpoch(countOf(c, QStringLiteral("SELECT MIN(sale_date) FROM sales"))).date();
    s.lastSaleDay =
        QDateTime::fromSecsSinceEpoch(countOf(c, QStringLiteral("SELECT MAX(sale_date) FROM sales"))).date();
    return s;
}

// The checks at the top only read, so a refusal leaves the database as it was. After them the
// order is fixed: plan, accounts, drugs, timeline, purchasing, activity.
Summary write(Connection& c, quint64 seed, const QDateTime& now)
{
    if (countOf(c, QStringLiteral("SELECT EXISTS (SELECT 1 FROM sales)")) != 0)
        throw AlreadyInUse(QStringLiteral("The database already holds sales"));
    QHash<QString, qint64> categoryIds;
    for (const QString& name : Seeding::defaultCategoryNames()) {
        const qint64 id = countOf(c, QStringLiteral("SELECT id FROM drug_categories WHERE name = ?"), {name});
        if (id == 0)
            throw DatabaseError(
                QStringLiteral("The category %1 is missing; start the application once first").arg(name));
        categoryIds.insert(name, id);
    }
    const qint64 adminId = accountId(c, QStringLiteral("admin"));
    qint64 cashierId = accountId(c, QStringLiteral("cashier"));
    // Falls back on the cashier with the lowest id when the account has another name.
    if (cashierId == 0)
        cashierId =
            countOf(c, QStringLiteral("SELECT id FROM users WHERE role = 'Cashier' ORDER BY id LIMIT 1"));
    if (adminId == 0 || cashierId == 0)
        throw DatabaseError(
            QStringLiteral("The seeded accounts are missing; start the application once first"));

    // Without a stock manager the administrator signs for deliveries, adjustments and orders.
    qint64 stockManagerId = accountId(c, QStringLiteral("stockmanager"));
    if (stockManagerId == 0)
        stockManagerId = adminId;

    // Sales need the drugs, stock events need the sales to size deliveries, and sales and stock
    // events both write tallies into drugs. The opening stock may be computed only after these
    // calls.
    Planner planner(seed, now);
    std::vector<PlannedDrug> drugs = planner.drugs(categoryIds);
    const std::vector<PlannedSale> sales = planner.sales(drugs);
    std::vector<PlannedDelivery> deliveries;
    std::vector<PlannedAdjustment> adjustments;
    planner.stockEvents(drugs, sales, deliveries, adjustments);
    const std::vector<PlannedCorrection> corrections = planner.corrections(sales, drugs);

    // The seeded accounts are as old as the pharmacy's records, not as the demo.
    const QDateTime opened = Clock::startOfDay(now.date().addDays(-salesDays - 7));
    // Accounts older than that keep their date. It runs before the extra accounts are added, since
    // it could otherwise overwrite the creation dates chosen for them.
    c.execute(QStringLiteral("UPDATE users SET created_at = ? WHERE created_at > ?"), {opened, opened});
    addAccounts(c, adminId, now);
    std::vector<qint64> drugIds;
    drugIds.reserve(drugs.size());
    for (PlannedDrug& d : drugs) {
        // Works the planned events backwards. With 240 left today, 400 sold, 3 taken away and 150
        // delivered, the drug opens with 240 + 400 + 3 - 150 = 493.
        d.row.quantity = d.finalQuantity + d.sold + d.adjusted - d.delivered;
        d.row.updatedAt = *d.row.createdAt;
        // Entered with its opening stock, as the drug editor records it.
        const qint64 movementMark = lastId(c, QStringLiteral("stock_movements"));
        // Appended in plan order, so that an index into drugs is also an index into drugIds.
        drugIds.push_back(Ops::addDrug(c, d.row, stockManagerId).id);
        backDate(c, QStringLiteral("stock_movements"), QStringLiteral("movement_date"), movementMark,
                 *d.row.createdAt);
    }
    writeTimeline(c, planner, drugs, drugIds, sales, deliveries, adjustments, corrections, cashierId,
                  stockManagerId, adminId);
    // Needs the invoices and final quantities that the timeline leaves behind.
    addBuying(c, now, stockManagerId);
    // The account is looked up again instead of passing stockManagerId, which may have fallen back
    // on the administrator. An id of 0 makes addActivity() skip those sessions rather than log
    // them under the administrator.
    addActivity(c, now, adminId, cashierId, accountId(c, QStringLiteral("stockmanager")));
    return summarize(c, now);
}

} // namespace

// Takes the time once and hands it on, so that planning, back-dating and the summary agree on what
// today is. The caller waits until the transaction has finished; the errors write() throws arise
// inside it.
Summary fill(AppDatabase& database, quint64 seed)
{
    const QDateTime now = Clock::now();
    return Futures::waitFor(database.transaction([seed, now](Connection& c) { return write(c, seed, now); }));
}

QStringList describe(const Summary& s)
{
    // Each entry is one line of text. Chained arg() calls fill the lowest remaining number, so
    // their order must follow the numbering of the placeholders; the second entry fills two dates
    // in one call.
    return {
        QStringLiteral("Drugs: %1 (%2 %3, %4 expiring within %5 days, %6 expired)")
            .arg(s.drugs)
            .arg(s.lowStock)
            .arg(StockRules::lowStockRule)
            .arg(s.expiringSoon)
            .arg(StockRules::expiringSoonDays)
            .arg(s.expired),
        QStringLiteral("Sales: %1 from %2 to %3, with %4 sale items and %5 stock movements")
            .arg(s.sales)
            .arg(s.firstSaleDay.toString(Qt::ISODate), s.lastSaleDay.toString(Qt::ISODate))
            .arg(s.saleItems)
            .arg(s.stockMovements),
        QStringLiteral("Deliveries: %1 with %2 lines; adjustments: %3")
            .arg(s.deliveries)
            .arg(s.deliveryLines)
            .arg(s.adjustments),
        QStringLiteral("Accounts: %1").arg(s.users),
        QStringLiteral("Activity log rows: %1").arg(s.activityRows),
    };
}

} // namespace Demo
