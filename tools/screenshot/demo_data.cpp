#include "screenshot/demo_data.h"

#include "database/app_database.h"
#include "database/operations_sales.h"
#include "util/clock.h"
#include "util/futures.h"

#include <QRandomGenerator>
#include <algorithm>

namespace demo {
namespace {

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
    addUser(db, QStringLiteral("grace"), QStringLiteral("Grace Nakato"), QStringLiteral("grace@quorvel.example"),
            QStringLiteral("+256 700 123456"), QStringLiteral("Cashier"), true);
    addUser(db, QStringLiteral("peter"), QStringLiteral("Peter Okello"), QStringLiteral("peter@quorvel.example"),
            QStringLiteral("+256 772 654321"), QStringLiteral("Stock Manager"), false);
}

// A small catalogue for the reports when no other area has stocked the shelves: batches across
// the categories, some low, out of stock or close to expiry.
QList<Drug> ensureDrugs(AppDatabase& db)
{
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
    return futures::waitFor(db.run([](Connection& c) { return c.select<Drug>("SELECT * FROM drugs ORDER BY id"); }));
}

// Six weeks of sales, busier towards the weekend, for the reports and the dashboard; the last few
// batches sell out or run low.
void addSalesHistory(AppDatabase& db)
{
    const QList<Drug> drugs = ensureDrugs(db);
    if (drugs.isEmpty())
        return;
    QHash<qint64, qint64> stock;
    for (const Drug& drug : drugs)
        stock.insert(drug.id, drug.quantity);
    QRandomGenerator random(20250114);
    const QStringList customers{QStringLiteral("Sarah Namuli"), QStringLiteral("John Mukasa"),
                                QStringLiteral("Aisha Nansubuga"), QStringLiteral("David Ochieng")};
    const QStringList payments{QStringLiteral("Cash"), QStringLiteral("Mobile Money"), QStringLiteral("Card")};
    const QDate today = Clock::today();
    int receipt = 0;
    for (int daysAgo = 42; daysAgo >= 0; --daysAgo) {
        const QDate day = today.addDays(-daysAgo);
        const int sales = 2 + random.bounded(4) + (day.dayOfWeek() >= 5 ? 3 : 0);
        QList<int> seconds;
        for (int s = 0; s < sales; ++s)
            seconds.append(random.bounded(11 * 3600));
        std::sort(seconds.begin(), seconds.end());
        for (int s = 0; s < sales; ++s) {
            const QDateTime when(day, QTime(8, 0).addSecs(seconds[s]));
            if (when > Clock::now())
                break;
            SaleDraft draft;
            double total = 0;
            for (int line = 0, lines = 1 + random.bounded(3); line < lines; ++line) {
                const Drug& drug = drugs[random.bounded(int(drugs.size()))];
                const qint64 quantity = 1 + random.bounded(drug.sellingPrice > 10000 ? 2 : 6);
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
            if (draft.items.isEmpty())
                continue;
            const double discount = random.bounded(5) == 0 ? 500.0 : 0.0;
            draft.sale.receiptNumber = QStringLiteral("RCP%1").arg(when.toMSecsSinceEpoch() + ++receipt);
            draft.sale.totalAmount = total;
            draft.sale.discount = discount;
            draft.sale.finalAmount = total - discount;
            draft.sale.paymentMethod = payments[random.bounded(int(payments.size()))];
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
        log.details = e.details ? std::optional(QString::fromUtf8(e.details)) : std::nullopt;
        log.timestamp = Clock::now().addSecs(-60LL * e.minutesAgo);
        futures::waitFor(db.logActivity(log));
    }
}

} // namespace

void fill(AppDatabase& database)
{
    addUsers(database);
    addActivity(database);
    addSalesHistory(database);
    // Inventory (drugs with low and expiring batches) and a few days of sales go here.
}

} // namespace demo
