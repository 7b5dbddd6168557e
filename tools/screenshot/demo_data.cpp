/*
 * Fills a database with demo users, drugs, sales and activity. fill() runs one function per area
 * in a fixed order, and each write is waited for before the next, so later steps can read what
 * earlier ones stored. The order matters most for addSalesHistory(), which sells from whatever
 * drugs are in the table by then. Dates are counted from Clock, so the set stays recent whenever
 * it is made. The history draws from a generator with a fixed seed, while the dashboard sales
 * follow plain arithmetic.
 */
#include "screenshot/demo_data.h"

#include "database/app_database.h"
#include "database/operations_sales.h"
#include "util/clock.h"
#include "util/futures.h"

#include <QRandomGenerator>
#include <algorithm>

namespace demo {
namespace {

// Stores one account and blocks until it is written. The password is built from the user name and
// hashed before it goes into the row.
void addUser(AppDatabase& db, const QString& username, const QString& fullName, const QString& email,
             const QString& phone, const QString& role, bool active)
{
    UsersCompanion user;
    user.username = username;
    user.password = AppDatabase::hashPassword(QStringLiteral("demo-only-") + username);
    user.fullName = fullName;
    user.email = email;
    user.phone = phone;
    user.role = role;
    user.isActive = active;
    futures::waitFor(db.createUser(user));
}

// Two accounts beside the seeded ones, one of them deactivated, so the users screen has both tabs.
void addUsers(AppDatabase& db)
{
    // addActivity() mentions both of these user names in its log texts, so a rename here has to be
    // repeated there.
    addUser(db, QStringLiteral("grace"), QStringLiteral("Grace Nakato"), QStringLiteral("grace@quorvel.example"),
            QStringLiteral("+256 700 123456"), QStringLiteral("Cashier"), true);
    addUser(db, QStringLiteral("peter"), QStringLiteral("Peter Okello"), QStringLiteral("peter@quorvel.example"),
            QStringLiteral("+256 772 654321"), QStringLiteral("Stock Manager"), false);
}

// Stores one batch and returns the saved row, because the sales need the id the database gave it.
// A negative daysToExpiry makes a batch that has already expired.
Drug addDrug(AppDatabase& db, const QString& name, qint64 categoryId, double buyingPrice, double sellingPrice,
             qint64 quantity, int daysToExpiry)
{
    // Static, so the number goes on counting across calls: the first batch is BT-24101 and the
    // next BT-24102.
    static int batch = 0;
    DrugsCompanion drug;
    drug.name = name;
    drug.categoryId = categoryId;
    drug.batchNumber = QStringLiteral("BT-%1").arg(24100 + ++batch);
    drug.buyingPrice = buyingPrice;
    drug.sellingPrice = sellingPrice;
    drug.quantity = quantity;
    drug.reorderLevel = qint64(10);
    drug.expiryDate = Clock::now().addDays(daysToExpiry);
    drug.supplier = QStringLiteral("Kampala Medical Supplies");
    return futures::waitFor(db.createDrug(drug));
}

// What the dashboard shows: a few drugs with low and expiring batches, and sales on every day of
// this week so far and on the day before today.
void addDashboardDemo(AppDatabase& db)
{
    // The order matters, since the sales below pick drugs by position. Positions 2 and 4 are left
    // unsold as the low batches (8 and 6 units) and 5 as the expired one. A braced list is
    // evaluated from left to right, so the batch numbers follow the same order.
    const QList<Drug> drugs{
        addDrug(db, QStringLiteral("Paracetamol 500mg"), 1, 150, 300, 2400, 400),
        addDrug(db, QStringLiteral("Amoxicillin 250mg"), 2, 400, 800, 1200, 300),
        addDrug(db, QStringLiteral("Coartem 20/120mg"), 3, 6500, 9500, 8, 200),
        addDrug(db, QStringLiteral("ORS Sachets"), 4, 300, 600, 900, 20),
        addDrug(db, QStringLiteral("Metformin 500mg"), 5, 250, 500, 6, 365),
        addDrug(db, QStringLiteral("Vitamin C 100mg"), 6, 100, 250, 300, -5),
        addDrug(db, QStringLiteral("Ibuprofen 400mg"), 1, 200, 450, 1500, 500),
    };
    // Sold in strips of ten, only from the well-stocked, unexpired batches.
    const QList<int> sold{0, 1, 3, 6};
    const QDateTime now = Clock::now();
    const QDate today = now.date();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday: on a Wednesday this goes back 1 - 3 = -2
    // days.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    // On a Monday the week starts today, so the loop begins on Sunday to keep sales for the day
    // before; on other days Monday is early enough.
    const QDate first = std::min(monday, today.addDays(-1));
    // Quantities per sale, cycled: a plausible week with a busier end.
    const int pattern[] = {3, 1, 4, 2, 5, 2, 6, 1, 3, 2};
    // Both counters run on across the days. turn moves through the quantities and drugs, receipt
    // keeps the receipt numbers apart.
    int receipt = 0, turn = 0;
    for (QDate day = first; day <= today; day = day.addDays(1)) {
        // Gives 4 to 8 sales depending on the weekday: Monday has 4 + 3 % 5 = 7, Friday 4 + 15 % 5
        // = 4.
        const int sales = 4 + (day.dayOfWeek() * 3) % 5;
        for (int i = 0; i < sales; ++i) {
            // Sales start 75 minutes apart, shifted by 0 to 30 minutes. The shift can shrink a gap
            // to 45 minutes but not reverse it, so times rise within a day, and the last possible
            // one is 16:45.
            const QDateTime when(day, QTime(7, 30).addSecs(i * 4500 + 600 * (turn % 4)));
            // No sale may lie in the future. As the times rise, the first one past now ends the
            // day.
            if (day == today && when > now)
                break;
            // With turn 5 and i 2 this is (15 + 2) % 4 = 1, so sold[1] picks the drug at position
            // 1.
            const Drug& drug = drugs[sold[(turn * 3 + i) % sold.size()]];
            // turn moves on here, after it has served for the time and the drug. With turn 5 the
            // pattern gives 2, so 20 units are sold.
            const qint64 quantity = 10 * pattern[turn++ % 10];
            const double total = quantity * drug.sellingPrice;
            SaleDraft draft;
            // The counter is added to the sale time in milliseconds; both rise, so no two sales of
            // this loop share a number.
            draft.sale.receiptNumber = QStringLiteral("RCP%1").arg(when.toMSecsSinceEpoch() + ++receipt);
            draft.sale.totalAmount = total;
            draft.sale.discount = 0.0;
            draft.sale.finalAmount = total;
            // The first, fourth and seventh sale of a day are paid by mobile money, the others in
            // cash.
            draft.sale.paymentMethod = i % 3 == 0 ? QStringLiteral("Mobile Money") : QStringLiteral("Cash");
            draft.sale.cashierId = qint64(2);
            draft.sale.saleDate = when;
            SaleItemsCompanion item;
            item.drugId = drug.id;
            item.drugName = drug.name;
            item.batchNumber = drug.batchNumber;
            item.quantity = quantity;
            item.unitPrice = drug.sellingPrice;
            item.totalPrice = total;
            // The sale has this single line, so its total equals the line's total.
            draft.items = {item};
            futures::waitFor(recordSale(db, draft));
        }
    }
}

// One row of the table in addDrugs(). It holds plain literals, which are turned into QString and
// optional values when the row is stored.
struct DemoDrug {
    const char* name;
    const char* genericName; // null: none
    int categoryId;           // seeded order: 1 Antibiotics, 2 Analgesics, 3 Chronic Care, ...
    const char* batch;
    double buying;
    double selling;
    int quantity;
    int reorderLevel;
    int expiresInDays;
    const char* supplier;
    const char* unit;
};

// A catalogue with every kind of row the inventory marks: healthy stock, low stock (under 10 and
// under the drug's own reorder level), batches expiring soon and one already expired.
void addDrugs(AppDatabase& db)
{
    // The two low-stock rules need rows of their own: 15 units with a reorder level of 20 are low
    // by the drug's level but not under 10, while 8 units with a level of 20 are low by both.
    static const DemoDrug drugs[] = {
        {"Amoxicillin 500mg", "Amoxicillin trihydrate", 1, "AMX-2401", 350, 500, 240, 50, 420, "Kampala Pharma Ltd", "strip"},
        {"Paracetamol 500mg", "Acetaminophen", 2, "PCM-2398", 40, 100, 1200, 100, 610, "Quality Chemicals", "strip"},
        {"Ciprofloxacin 500mg", "Ciprofloxacin HCl", 1, "CIP-2405", 900, 1500, 8, 20, 300, "Abacus Pharma", "strip"},
        {"Metformin 850mg", nullptr, 3, "MTF-2311", 250, 400, 15, 20, 180, "Kampala Pharma Ltd", "box"},
        {"Ibuprofen 400mg", "Ibuprofen", 2, "IBU-2402", 60, 150, 480, 60, 12, "Quality Chemicals", "strip"},
        {"Vitamin C 1000mg", "Ascorbic acid", 5, "VTC-2310", 1200, 2000, 95, 20, -1, "Nature's Way Uganda", "bottle"},
        {"Salbutamol Inhaler", "Albuterol", 8, "SAL-2407", 8500, 12500, 34, 10, 540, "Cipla Quality Chemicals", "piece"},
        {"Omeprazole 20mg", nullptr, 9, "OMP-2403", 300, 600, 5, 10, 25, "Abacus Pharma", "strip"},
        {"Amlodipine 5mg", "Amlodipine besylate", 10, "AML-2409", 200, 350, 310, 40, 720, "Kampala Pharma Ltd", "box"},
        {"Hydrocortisone Cream 1%", "Hydrocortisone", 7, "HYD-2404", 3500, 5500, 27, 10, 95, "Medipharm East Africa", "piece"},
        {"ORS Sachets", "Oral rehydration salts", 9, "ORS-2412", 150, 300, 600, 100, 400, "Quality Chemicals", "pack"},
        {"Gauze Bandage 10cm", nullptr, 6, "GZB-2306", 800, 1500, 44, 20, 900, "Medipharm East Africa", "piece"},
        {"Azithromycin 250mg", "Azithromycin dihydrate", 1, "AZT-2408", 1800, 3000, 3, 10, 28, "Abacus Pharma", "box"},
        {"Losartan 50mg", nullptr, 10, "LOS-2410", 350, 600, 180, 30, 365, "Cipla Quality Chemicals", "strip"},
        {"Cetirizine 10mg", "Cetirizine hydrochloride", 8, "CET-2401", 80, 200, 260, 30, 500, "Kampala Pharma Ltd", "strip"},
        {"Insulin Glargine", nullptr, 3, "INS-2402", 38000, 52000, 12, 5, 60, "Novo Supplies Uganda", "piece"},
    };
    // Counting from the start of the day makes the expiry dates independent of the hour at which
    // the tool runs.
    const QDateTime today = Clock::startOfDay(Clock::today());
    for (const DemoDrug& d : drugs) {
        DrugsCompanion drug;
        drug.name = QString::fromUtf8(d.name);
        // A null pointer has to become nullopt. Passed to fromUtf8() it would give an empty
        // string, and the optional would then hold a value.
        drug.genericName = d.genericName ? std::optional(QString::fromUtf8(d.genericName)) : std::nullopt;
        drug.categoryId = d.categoryId;
        drug.batchNumber = QString::fromUtf8(d.batch);
        drug.buyingPrice = d.buying;
        drug.sellingPrice = d.selling;
        drug.quantity = d.quantity;
        drug.reorderLevel = d.reorderLevel;
        drug.expiryDate = today.addDays(d.expiresInDays);
        drug.supplier = QString::fromUtf8(d.supplier);
        drug.unit = QString::fromUtf8(d.unit);
        futures::waitFor(db.createDrug(drug));
    }
}

// A small catalogue for the reports when no other area has stocked the shelves: batches across
// the categories, some low, out of stock or close to expiry.
QList<Drug> ensureDrugs(AppDatabase& db)
{
    // Ordering by id gives the list a fixed order, which addSalesHistory() needs because it picks
    // drugs by random position.
    QList<Drug> drugs = futures::waitFor(db.run([](Connection& c) { return c.select<Drug>("SELECT * FROM drugs ORDER BY id"); }));
    if (!drugs.isEmpty())
        return drugs;
    struct Item {
        const char* name;
        qint64 category;
        double buying;
        double selling;
        qint64 quantity;
        qint64 reorder;
        int expiresInDays;
    };
    // Includes a batch with no stock and one that expired three days ago, next to well-stocked
    // ones.
    const Item items[] = {
        {"Paracetamol 500mg", 2, 150, 300, 900, 50, 400},     {"Amoxicillin 250mg", 1, 400, 800, 600, 40, 300},
        {"Ibuprofen 400mg", 2, 200, 450, 700, 40, 500},       {"Coartem 20/120", 1, 4500, 8000, 260, 30, 200},
        {"Vitamin C 1000mg", 4, 300, 700, 500, 30, 25},       {"Omeprazole 20mg", 5, 350, 900, 420, 30, 365},
        {"Cetirizine 10mg", 6, 100, 300, 380, 25, 600},       {"Salbutamol Inhaler", 7, 9000, 15000, 90, 15, 250},
        {"Metformin 500mg", 8, 250, 600, 520, 40, 420},       {"Amlodipine 5mg", 9, 300, 750, 440, 30, 380},
        {"Hydrocortisone Cream", 10, 2500, 5000, 130, 20, 20}, {"ORS Sachets", 3, 200, 500, 640, 60, 700},
        {"Ciprofloxacin 500mg", 1, 600, 1200, 300, 30, 12},   {"Zinc Sulphate 20mg", 4, 150, 400, 360, 30, 540},
        {"Insulin Glargine", 8, 38000, 52000, 80, 10, 90},    {"Doxycycline 100mg", 1, 300, 700, 120, 30, -3},
        {"Loratadine 10mg", 6, 120, 350, 300, 20, 480},       {"Diclofenac Gel", 10, 3000, 6000, 100, 15, 330},
        {"Ceftriaxone 1g Injection", 1, 2500, 5000, 0, 10, 280}, {"Folic Acid 5mg", 4, 80, 200, 45, 40, 200},
    };
    const QDateTime now = Clock::now();
    // Starts at 100, so these batches run from BT-101 upwards, apart from the BT-241xx numbers of
    // addDrug().
    int batch = 100;
    for (const Item& item : items) {
        DrugsCompanion drug;
        drug.name = QString::fromUtf8(item.name);
        drug.categoryId = item.category;
        drug.batchNumber = QStringLiteral("BT-%1").arg(++batch);
        drug.buyingPrice = item.buying;
        drug.sellingPrice = item.selling;
        drug.quantity = item.quantity;
        drug.reorderLevel = item.reorder;
        drug.expiryDate = now.addDays(item.expiresInDays);
        drug.supplier = QStringLiteral("Kampala Medical Supplies");
        futures::waitFor(db.createDrug(drug));
    }
    // Read back from the table because the caller needs the ids, which the items above do not
    // have.
    return futures::waitFor(db.run([](Connection& c) { return c.select<Drug>("SELECT * FROM drugs ORDER BY id"); }));
}

// Six weeks of sales, busier towards the weekend, for the reports and the dashboard; the last few
// batches sell out or run low.
void addSalesHistory(AppDatabase& db)
{
    const QList<Drug> drugs = ensureDrugs(db);
    if (drugs.isEmpty())
        return;
    // Units left per drug id. The drug list is a snapshot taken before the first sale, so what
    // this function sells has to be counted here.
    QHash<qint64, qint64> stock;
    for (const Drug& drug : drugs)
        stock.insert(drug.id, drug.quantity);
    // The fixed seed repeats the same sequence of draws on each run. Adding, removing or moving a
    // bounded() call below changes all the draws after it.
    QRandomGenerator random(20250114);
    const QStringList customers{QStringLiteral("Sarah Namuli"), QStringLiteral("John Mukasa"),
                                QStringLiteral("Aisha Nansubuga"), QStringLiteral("David Ochieng")};
    const QStringList payments{QStringLiteral("Cash"), QStringLiteral("Mobile Money"), QStringLiteral("Card")};
    const QDate today = Clock::today();
    int receipt = 0;
    for (int daysAgo = 42; daysAgo >= 0; --daysAgo) {
        const QDate day = today.addDays(-daysAgo);
        // bounded(4) gives 0 to 3, so Monday to Thursday have 2 to 5 sales and Friday to Sunday 5
        // to 8.
        const int sales = 2 + random.bounded(4) + (day.dayOfWeek() >= 5 ? 3 : 0);
        QList<int> seconds;
        for (int s = 0; s < sales; ++s)
            seconds.append(random.bounded(11 * 3600));
        // Sorted so that the sales are recorded in order of time, and so that the loop below may
        // stop at the first one in the future.
        std::sort(seconds.begin(), seconds.end());
        for (int s = 0; s < sales; ++s) {
            // The offsets stay below 11 hours, so sales fall between 8:00 and just before 19:00.
            const QDateTime when(day, QTime(8, 0).addSecs(seconds[s]));
            if (when > Clock::now())
                break;
            SaleDraft draft;
            double total = 0;
            // One to three lines per sale; lines is drawn once, in the loop header. The same drug
            // can come up twice and then gets two lines.
            for (int line = 0, lines = 1 + random.bounded(3); line < lines; ++line) {
                const Drug& drug = drugs[random.bounded(int(drugs.size()))];
                // Drugs priced above 10000 sell 1 or 2 units at a time, the others 1 to 6.
                const qint64 quantity = 1 + random.bounded(drug.sellingPrice > 10000 ? 2 : 6);
                // A line that asks for more than is left is dropped, not reduced. The tally is
                // lowered at once, so a second line for the same drug sees what the first one
                // took.
                if (stock.value(drug.id) < quantity)
                    continue;
                stock[drug.id] -= quantity;
                SaleItemsCompanion item;
                item.drugId = drug.id;
                item.drugName = drug.name;
                item.batchNumber = drug.batchNumber;
                item.quantity = quantity;
                item.unitPrice = drug.sellingPrice;
                item.totalPrice = drug.sellingPrice * double(quantity);
                total += drug.sellingPrice * double(quantity);
                draft.items.append(item);
            }
            // All lines may have been dropped for lack of stock; such a sale is left out and uses
            // up no receipt number.
            if (draft.items.isEmpty())
                continue;
            // About one sale in five gets a flat discount of 500.
            const double discount = random.bounded(5) == 0 ? 500.0 : 0.0;
            // Two sales can fall on the same second, and the counter still gives them different
            // numbers.
            draft.sale.receiptNumber = QStringLiteral("RCP%1").arg(when.toMSecsSinceEpoch() + ++receipt);
            draft.sale.totalAmount = total;
            draft.sale.discount = discount;
            draft.sale.finalAmount = total - discount;
            draft.sale.paymentMethod = payments[random.bounded(int(payments.size()))];
            // About one sale in three names a customer. The name is drawn only in that case, so
            // the others take one draw fewer.
            draft.sale.customerName = random.bounded(3) == 0 ? std::optional(customers[random.bounded(int(customers.size()))])
                                                             : std::nullopt;
            draft.sale.cashierId = 2;
            draft.sale.saleDate = when;
            futures::waitFor(recordSale(db, draft));
        }
    }
}

// What the other screens would have logged: sign-ins and -outs, a user change, a settings save.
void addActivity(AppDatabase& db)
{
    struct Entry {
        qint64 user;
        const char* action;
        const char* module;
        const char* details;
        int minutesAgo;
    };
    // Ages are in minutes, written as hours plus minutes: 60 * 25 + 40 is 25 hours and 40 minutes
    // ago. The last entry is older than the one before it, so insertion order is not time order.
    const Entry entries[] = {
        {1, "Login", "Authentication", "User logged in", 60 * 26},
        {1, "Create User", "Users", "Created user grace", 60 * 25 + 40},
        {1, "Update User", "Users", "Deactivated user peter", 60 * 25 + 10},
        {1, "Update Settings", "Settings", "Company settings saved", 60 * 24 + 30},
        {1, "Logout", "Authentication", "User logged out", 60 * 24},
        {2, "Login", "Authentication", "User logged in", 60 * 9},
        {2, "Logout", "Authentication", "User logged out", 60 * 1},
        {99, "Backup", "Settings", nullptr, 60 * 3},
    };
    for (const Entry& e : entries) {
        ActivityLogsCompanion log;
        log.userId = e.user;
        log.action = QString::fromUtf8(e.action);
        log.module = QString::fromUtf8(e.module);
        // Missing details are stored as no value, not as an empty text.
        log.details = e.details ? std::optional(QString::fromUtf8(e.details)) : std::nullopt;
        // Minutes become seconds, negative to go back in time: 180 minutes give -10800. The LL
        // suffix makes the product 64 bits wide.
        log.timestamp = Clock::now().addSecs(-60LL * e.minutesAgo);
        futures::waitFor(db.logActivity(log));
    }
}

} // namespace

// Meant to run once per database, since the functions insert their rows without looking for
// earlier ones; ensureDrugs() is the exception. addSalesHistory() has to stay behind the two
// functions that add drugs, or it would stock its own catalogue first.
void fill(AppDatabase& database)
{
    addUsers(database);
    addDrugs(database);
    addDashboardDemo(database);
    addSalesHistory(database);
    addActivity(database);
}

} // namespace demo
