#include "data_generator.h"

#include "bulk_insert.h"
#include "services/drug_catalogue.h"
#include "util/random.h"

#include "database/app_database.h"
#include "database/database_error.h"
#include "database/password_hash.h"
#include "database/seeding.h"
#include "services/startup.h"
#include "util/futures.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

DataSetSize DataSetSize::full()
{
    return {QStringLiteral("full"), 20000, 3653, 500000, 1500000, 2000, 100000};
}

DataSetSize DataSetSize::twenty()
{
    return {QStringLiteral("twenty"), 20000, 7305, 1000000, 3000000, 2000, 200000};
}

DataSetSize DataSetSize::small()
{
    return {QStringLiteral("small"), 300, 92, 3600, 10800, 12, 600};
}

DataSetSize DataSetSize::decade()
{
    return {QStringLiteral("decade"), 400, 3653, 6000, 18000, 20, 1000};
}

namespace {

constexpr qint64 daySeconds = 24 * 3600;

struct PlannedItem {
    int drug; // index into the drug list
    int quantity;
};

struct PlannedSale {
    qint64 msecs;  // moment of the sale, milliseconds since the epoch
    int firstItem; // index into the item plan
    int itemCount;
};

struct Account {
    qint64 id;
    QString username;
    QString role;
};

class Generator final {
public:
    Generator(const GeneratorOptions& options, const std::function<void(const QString&)>& progress)
        : m_options(options), m_size(options.size), m_random(options.seed), m_progress(progress)
    {
        m_firstDay = m_options.today.addDays(1 - m_size.days);
        m_rangeStart = m_firstDay.startOfDay().toSecsSinceEpoch();
        m_now = m_options.today.startOfDay().toSecsSinceEpoch() + 12 * 3600;
    }

    GeneratorSummary run(Connection& c)
    {
        sqlite3* db = c.handle();
        // Speed only: these settings last as long as this connection and are no part of the file.
        c.execute(QStringLiteral("PRAGMA synchronous = OFF"));
        c.scalar(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        c.execute(QStringLiteral("PRAGMA cache_size = -262144"));
        loadSeeded(c);
        planSales();
        step(QStringLiteral("planned %1 sales with %2 items").arg(m_sales.size()).arg(m_items.size()));
        inTransaction(c, [&] { insertUsers(db); });
        step(QStringLiteral("users: %1").arg(m_summary.users));
        inTransaction(c, [&] { insertDrugs(db); });
        step(QStringLiteral("drugs: %1").arg(m_summary.drugs));
        insertSales(c);
        step(QStringLiteral("sales: %1, items: %2, stock movements: %3")
                 .arg(m_summary.sales)
                 .arg(m_summary.saleItems)
                 .arg(m_summary.stockMovements));
        inTransaction(c, [&] { insertActivity(db); });
        step(QStringLiteral("activity rows: %1").arg(m_summary.activityRows));
        c.scalar(QStringLiteral("PRAGMA journal_mode = DELETE"));
        c.forgetChanges();
        return m_summary;
    }

private:
    void step(const QString& text)
    {
        if (m_progress)
            m_progress(
                QStringLiteral("%1 (%2 s)").arg(text).arg(double(m_clock.elapsed()) / 1000.0, 0, 'f', 1));
    }

    template <class F> static void inTransaction(Connection& c, F work)
    {
        c.execute(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            work();
            c.execute(QStringLiteral("COMMIT"));
        } catch (...) {
            if (c.inTransaction())
                c.execute(QStringLiteral("ROLLBACK"));
            throw;
        }
    }

    void loadSeeded(Connection& c)
    {
        m_clock.start();
        for (const QString& name : Seeding::defaultCategoryNames()) {
            const auto id = c.scalar(QStringLiteral("SELECT id FROM drug_categories WHERE name = ?"), {name});
            if (!id.isValid())
                throw DatabaseError(QStringLiteral("The category %1 was not seeded").arg(name));
            m_categoryIds.push_back(id.toLongLong());
        }
        for (const User& u : Ops::getAllUsers(c))
            m_accounts.push_back({u.id, u.username, u.role});
        m_summary.users = qint64(m_accounts.size());
    }

    // Sales per day grow over the years, dip on Sundays and vary a little from day to day.
    void planSales()
    {
        std::vector<double> weights(size_t(m_size.days));
        for (int d = 0; d < m_size.days; ++d) {
            const QDate date = m_firstDay.addDays(d);
            const double growth = 0.6 + 0.8 * double(d) / std::max(1, m_size.days - 1);
            const double weekday = date.dayOfWeek() == 7 ? 0.55 : date.dayOfWeek() == 6 ? 1.2 : 1.0;
            weights[size_t(d)] = growth * weekday * (0.85 + 0.3 * m_random.unit());
        }
        const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
        std::vector<int> perDay(weights.size());
        int allotted = 0;
        for (size_t d = 0; d < weights.size(); ++d) {
            perDay[d] = int(std::floor(m_size.sales * weights[d] / sum));
            allotted += perDay[d];
        }
        while (allotted < m_size.sales) {
            ++perDay[m_random.below(perDay.size())];
            ++allotted;
        }

        // Lines per sale: mostly one to four, rarely up to eight; then nudged to the exact total.
        static const int lineCounts[] = {1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 5, 5, 6, 7};
        std::vector<int> lines(size_t(m_size.sales));
        qint64 lineTotal = 0;
        for (int& n : lines) {
            n = m_random.pick(lineCounts);
            lineTotal += n;
        }
        while (lineTotal != m_size.saleItems) {
            int& n = lines[m_random.below(lines.size())];
            if (lineTotal < m_size.saleItems && n < 8) {
                ++n;
                ++lineTotal;
            } else if (lineTotal > m_size.saleItems && n > 1) {
                --n;
                --lineTotal;
            }
        }

        // A few drugs sell far more than the rest: popularity follows a shuffled ranking.
        m_popularity.resize(size_t(m_size.drugs));
        std::iota(m_popularity.begin(), m_popularity.end(), 0);
        for (size_t i = m_popularity.size(); i > 1; --i)
            std::swap(m_popularity[i - 1], m_popularity[m_random.below(i)]);
        static const int quantities[] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 4, 5, 6, 10, 10, 14, 20, 30};

        m_sales.reserve(size_t(m_size.sales));
        m_items.reserve(size_t(m_size.saleItems));
        m_sold.assign(size_t(m_size.drugs), 0);
        m_lastSold.assign(size_t(m_size.drugs), 0);
        qint64 previousMsecs = 0;
        size_t saleIndex = 0;
        for (int d = 0; d < m_size.days; ++d) {
            const qint64 dayStart = m_firstDay.addDays(d).startOfDay().toSecsSinceEpoch();
            std::vector<qint64> seconds(static_cast<size_t>(perDay[size_t(d)]));
            for (qint64& s : seconds)
                s = dayStart + 8 * 3600 + qint64(m_random.below(13 * 3600)); // open 08:00 to 21:00
            std::sort(seconds.begin(), seconds.end());
            for (qint64 second : seconds) {
                qint64 msecs = second * 1000 + qint64(m_random.below(1000));
                msecs = std::max(msecs, previousMsecs + 1); // receipt numbers are unique
                previousMsecs = msecs;
                const int count = lines[saleIndex++];
                const int first = int(m_items.size());
                while (int(m_items.size()) - first < count) {
                    const int drug = pickDrug();
                    bool repeated = false;
                    for (size_t k = size_t(first); k < m_items.size(); ++k)
                        repeated = repeated || m_items[k].drug == drug;
                    if (repeated)
                        continue; // one line per drug in a cart
                    const int quantity = m_random.pick(quantities);
                    m_items.push_back({drug, quantity});
                    m_sold[size_t(drug)] += quantity;
                    m_lastSold[size_t(drug)] = msecs / 1000;
                }
                m_sales.push_back({msecs, first, count});
            }
        }
    }

    int pickDrug()
    {
        const double u = m_random.unit();
        const double rank = m_random.chance(0.5) ? u : u * u;
        return m_popularity[std::min(size_t(rank * double(m_size.drugs)), m_popularity.size() - 1)];
    }

    void insertUsers(sqlite3* db)
    {
        using U = User::Column;
        BulkInsert insert(db, User::table(),
                          {U::username, U::password, U::fullName, U::email, U::phone, U::role, U::isActive,
                           U::createdAt, U::lastLogin});
        const int toCreate = m_size.users - int(m_accounts.size());
        // Nobody signs in with these accounts: one hash of a random secret serves them all (a salted
        // hash takes a tenth of a second to make).
        const QString unusable = PasswordHash::make(QString::number(m_random.next(), 36));
        for (int i = 0; i < toCreate; ++i) {
            const QString first = Catalogue::firstName(m_random);
            const QString last = Catalogue::lastName(m_random);
            const QString username = (first.left(1) + last).toLower() + QString::number(i + 1);
            const double roleDraw = m_random.unit();
            const QString role = roleDraw < 0.6    ? QStringLiteral("Cashier")
                                 : roleDraw < 0.85 ? QStringLiteral("Stock Manager")
                                                   : QStringLiteral("Admin");
            const qint64 created = m_rangeStart + qint64(double(m_now - m_rangeStart) * double(i) / toCreate);
            insert.text(U::username, username);
            insert.text(U::password, unusable);
            insert.text(U::fullName, first + QLatin1Char(' ') + last);
            insert.text(U::email, username + QStringLiteral("@quorvelpharmacy.co.ug"));
            insert.text(U::phone, Catalogue::phoneNumber(m_random));
            insert.text(U::role, role);
            insert.integer(U::isActive, m_random.chance(0.9) ? 1 : 0);
            insert.integer(U::createdAt, created);
            if (m_random.chance(0.7))
                insert.integer(U::lastLogin, created + qint64(m_random.below(quint64(m_now - created) + 1)));
            else
                insert.null(U::lastLogin);
            m_accounts.push_back({insert.insert(), username, role});
        }
        m_summary.users = qint64(m_accounts.size());
        for (const Account& a : m_accounts) {
            if (a.role == QLatin1String("Cashier") || a.role == QLatin1String("Admin"))
                m_cashiers.push_back(a.id);
            if (a.role == QLatin1String("Admin"))
                m_admins.push_back(a.id);
        }
    }

    void insertDrugs(sqlite3* db)
    {
        BulkInsert insert(db, Drug::table(), m_options.schemaVersion);
        m_drugIds.reserve(size_t(m_size.drugs));
        m_drugNames.reserve(size_t(m_size.drugs));
        m_drugBatches.reserve(size_t(m_size.drugs));
        m_prices.reserve(size_t(m_size.drugs));
        m_stock.reserve(size_t(m_size.drugs));
        for (int i = 0; i < m_size.drugs; ++i) {
            GeneratedDrug g = Catalogue::makeDrug(m_random, m_now);
            Drug& d = g.drug; // stock on hand today, after every sale below
            const qint64 created = m_rangeStart - qint64(m_random.below(60 * daySeconds));
            d.categoryId = m_categoryIds[size_t(g.categoryIndex)];
            d.createdAt = QDateTime::fromSecsSinceEpoch(created);
            d.updatedAt = QDateTime::fromSecsSinceEpoch(std::max(created, m_lastSold[size_t(i)]));
            insert.bind(d);
            m_drugIds.push_back(insert.insert());
            m_drugNames.push_back(d.name.toUtf8());
            m_drugBatches.push_back(d.batchNumber.toUtf8());
            m_prices.push_back(d.sellingPrice);
            // The stock before the first sale: what is left today plus all that was sold.
            m_stock.push_back(d.quantity + m_sold[size_t(i)]);
        }
        m_summary.drugs = qint64(m_drugIds.size());
    }

    void insertSales(Connection& c)
    {
        sqlite3* db = c.handle();
        using S = Sale::Column;
        using I = SaleItem::Column;
        using M = StockMovement::Column;
        BulkInsert sale(db, Sale::table(),
                        {S::receiptNumber, S::totalAmount, S::discount, S::finalAmount, S::paymentMethod,
                         S::customerName, S::customerPhone, S::cashierId, S::saleDate, S::isCancelled});
        BulkInsert item(db, SaleItem::table(),
                        {I::saleId, I::drugId, I::drugName, I::batchNumber, I::quantity, I::unitPrice,
                         I::totalPrice, I::createdAt});
        BulkInsert movement(db, StockMovement::table(),
                            {M::drugId, M::movementType, M::quantity, M::previousStock, M::newStock,
                             M::reason, M::userId, M::movementDate});
        static const char* const methods[] = {"Cash", "Cash",         "Cash",         "Cash",         "Cash",
                                              "Cash", "Mobile Money", "Mobile Money", "Mobile Money", "Card"};
        constexpr size_t batch = 50000;
        char text[64];
        for (size_t start = 0; start < m_sales.size(); start += batch) {
            inTransaction(c, [&] {
                for (size_t s = start; s < std::min(m_sales.size(), start + batch); ++s) {
                    const PlannedSale& planned = m_sales[s];
                    const qint64 when = planned.msecs / 1000;
                    double total = 0;
                    for (int k = 0; k < planned.itemCount; ++k) {
                        const PlannedItem& it = m_items[size_t(planned.firstItem + k)];
                        total += it.quantity * m_prices[size_t(it.drug)];
                    }
                    double discount = 0;
                    if (total >= 2000 && m_random.chance(0.12))
                        discount =
                            std::min(total, std::round(total * (0.02 + 0.08 * m_random.unit()) / 100) * 100);
                    sale.text(
                        S::receiptNumber, text,
                        std::snprintf(text, sizeof text, "RCP%lld", static_cast<long long>(planned.msecs)));
                    sale.real(S::totalAmount, total);
                    sale.real(S::discount, discount);
                    sale.real(S::finalAmount, total - discount);
                    sale.text(S::paymentMethod, QByteArray(m_random.pick(methods)));
                    if (m_random.chance(0.35)) {
                        sale.text(S::customerName, Catalogue::firstName(m_random) + QLatin1Char(' ') +
                                                       Catalogue::lastName(m_random));
                        if (m_random.chance(0.7))
                            sale.text(S::customerPhone, Catalogue::phoneNumber(m_random));
                        else
                            sale.null(S::customerPhone);
                    } else {
                        sale.null(S::customerName);
                        sale.null(S::customerPhone);
                    }
                    sale.integer(S::cashierId, m_random.pick(m_cashiers));
                    sale.integer(S::saleDate, when);
                    sale.integer(S::isCancelled, 0);
                    const qint64 saleId = sale.insert();
                    ++m_summary.sales;
                    const int reasonSize =
                        std::snprintf(text, sizeof text, "Sale #%lld", static_cast<long long>(saleId));
                    for (int k = 0; k < planned.itemCount; ++k) {
                        const PlannedItem& it = m_items[size_t(planned.firstItem + k)];
                        const size_t d = size_t(it.drug);
                        item.integer(I::saleId, saleId);
                        item.integer(I::drugId, m_drugIds[d]);
                        item.text(I::drugName, m_drugNames[d]);
                        item.text(I::batchNumber, m_drugBatches[d]);
                        item.integer(I::quantity, it.quantity);
                        item.real(I::unitPrice, m_prices[d]);
                        item.real(I::totalPrice, it.quantity * m_prices[d]);
                        item.integer(I::createdAt, when);
                        item.insert();
                        ++m_summary.saleItems;
                        const qint64 previous = m_stock[d];
                        m_stock[d] = previous - it.quantity;
                        movement.integer(M::drugId, m_drugIds[d]);
                        movement.text(M::movementType, QByteArrayLiteral("OUT"));
                        movement.integer(M::quantity, it.quantity);
                        movement.integer(M::previousStock, previous);
                        movement.integer(M::newStock, m_stock[d]);
                        movement.text(M::reason, text, reasonSize);
                        movement.integer(M::userId, 1); // sales record their movements under user 1
                        movement.integer(M::movementDate, when);
                        movement.insert();
                        ++m_summary.stockMovements;
                    }
                }
            });
            if (m_progress && m_sales.size() > batch)
                m_progress(QStringLiteral("  sales %1 %")
                               .arg(100 * std::min(m_sales.size(), start + batch) / m_sales.size()));
        }
    }

    void insertActivity(sqlite3* db)
    {
        using A = ActivityLog::Column;
        BulkInsert insert(db, ActivityLog::table(),
                          {A::userId, A::action, A::module, A::details, A::timestamp});
        std::vector<qint64> moments(size_t(m_size.activityRows));
        for (qint64& m : moments)
            m = m_rangeStart + qint64(m_random.below(quint64(m_now - m_rangeStart)));
        std::sort(moments.begin(), moments.end());
        for (qint64 moment : moments) {
            const double draw = m_random.unit();
            const Account& someone = m_random.pick(m_accounts);
            const Account& admin = m_accounts[0]; // "admin", seeded first
            const qint64 adminId = m_admins.empty() ? admin.id : m_random.pick(m_admins);
            qint64 userId = someone.id;
            QString action, module, details;
            if (draw < 0.46) {
                action = QStringLiteral("Login");
                module = QStringLiteral("Authentication");
                details = QStringLiteral("User ") + someone.username + QStringLiteral(" logged in");
            } else if (draw < 0.88) {
                action = QStringLiteral("Logout");
                module = QStringLiteral("Authentication");
                details = QStringLiteral("User ") + someone.username + QStringLiteral(" logged out");
            } else {
                userId = adminId;
                const double kind = m_random.unit();
                if (kind < 0.2) {
                    action = QStringLiteral("Create User");
                    module = QStringLiteral("Users");
                    details = QStringLiteral("Created user: ") + someone.username +
                              QStringLiteral(" with role: ") + someone.role;
                } else if (kind < 0.45) {
                    action = QStringLiteral("Update User");
                    module = QStringLiteral("Users");
                    details = QStringLiteral("Updated user: ") + someone.username;
                } else if (kind < 0.6) {
                    action = QStringLiteral("Reset Password");
                    module = QStringLiteral("Users");
                    details = QStringLiteral("Reset password for user: ") + someone.username;
                } else if (kind < 0.67) {
                    action = QStringLiteral("Deactivate User");
                    module = QStringLiteral("Users");
                    details = QStringLiteral("Deactivated user: ") + someone.username;
                } else if (kind < 0.72) {
                    action = QStringLiteral("Activate User");
                    module = QStringLiteral("Users");
                    details = QStringLiteral("Reactivated user: ") + someone.username;
                } else if (kind < 0.9) {
                    action = QStringLiteral("Update Settings");
                    module = QStringLiteral("Settings");
                    details = QStringLiteral("Updated system settings");
                } else {
                    action = QStringLiteral("Create Backup");
                    module = QStringLiteral("Settings");
                    details =
                        QStringLiteral("Created database backup at: /home/pharmacy/Downloads/"
                                       "QuorvelPharmacyBackups/pharmacy_backup_") +
                        QDateTime::fromSecsSinceEpoch(moment).toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                        QStringLiteral(".db");
                }
            }
            insert.integer(A::userId, userId);
            insert.text(A::action, action);
            insert.text(A::module, module);
            insert.text(A::details, details);
            insert.integer(A::timestamp, moment);
            insert.insert();
            ++m_summary.activityRows;
        }
    }

    GeneratorOptions m_options;
    DataSetSize m_size;
    Random m_random;
    std::function<void(const QString&)> m_progress;
    QElapsedTimer m_clock;
    QDate m_firstDay;
    qint64 m_rangeStart = 0;
    qint64 m_now = 0;
    GeneratorSummary m_summary;

    std::vector<qint64> m_categoryIds;
    std::vector<Account> m_accounts;
    std::vector<qint64> m_cashiers, m_admins;
    std::vector<int> m_popularity;
    std::vector<PlannedSale> m_sales;
    std::vector<PlannedItem> m_items;
    std::vector<qint64> m_sold, m_lastSold;
    std::vector<qint64> m_drugIds;
    std::vector<QByteArray> m_drugNames, m_drugBatches;
    std::vector<double> m_prices;
    std::vector<qint64> m_stock;
};

} // namespace

GeneratorSummary generateDataSet(const GeneratorOptions& options,
                                 const std::function<void(const QString&)>& progress)
{
    if (QFileInfo::exists(options.outputPath))
        throw DatabaseError(QStringLiteral("%1 exists already; choose a new file").arg(options.outputPath));
    const QString path = QFileInfo(options.outputPath).absoluteFilePath();
    // The application's own connection, schema creation and start-up seeding make the file.
    AppDatabase database(std::make_unique<DbWorker>(
        [path] { return path; }, Migrations::Upgrade{Migrations::upTo(options.schemaVersion)}));
    seedDatabase(database, InitialPasswords::load());
    return Futures::waitFor(database.run([&](Connection& c) { return Generator(options, progress).run(c); }));
}
