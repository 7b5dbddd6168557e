/*
 * Turns each data operation into a job for the one worker that owns the connection, and hands the
 * caller a future for the result or the exception. The lambdas passed to run, runSessionWork and
 * transaction do the work through Ops with the worker's Connection; the choice among the three
 * decides whether a job may write while writes are held and whether its writes stand or fall
 * together. The watch functions instead describe a query to the live-query hub, which the worker's
 * change listener reruns after writes. Jobs and listener hold the hub by raw pointer, so the hub
 * has to outlive the worker.
 */
#include "database/app_database.h"

#include "database/database_error.h"
#include "database/seeding.h"
#include "database/stock_rules.h"
#include "util/clock.h"
#include "util/futures.h"

#include <QDir>

std::unique_ptr<DbWorker> AppDatabase::openConnection(std::function<QString()> documentsFolder,
                                                      Migrations::Upgrade upgrade)
{
    return std::make_unique<DbWorker>(
        [documentsFolder = std::move(documentsFolder)] {
            const QString folder = documentsFolder();
            // An empty name would make QDir mean the current directory, and the database would be
            // created wherever the program happened to be started.
            if (folder.isEmpty())
                throw DatabaseError(QStringLiteral("The documents folder could not be found"));
            return QDir(folder).filePath(QString::fromLatin1(fileName));
        },
        std::move(upgrade));
}

std::unique_ptr<DbWorker> AppDatabase::openServer(const QString& url, Migrations::Upgrade upgrade)
{
    // The address takes the place of the file path, so one worker type serves both kinds of
    // database. It is captured by value because the function is called after openServer has
    // returned.
    return std::make_unique<DbWorker>([url] { return url; }, std::move(upgrade));
}

// The hub is built on *m_worker, so m_worker must stay declared before m_hub: members are
// initialised in the order of their declaration, not of this list.
AppDatabase::AppDatabase(std::unique_ptr<DbWorker> connection, QObject* parent)
    : QObject(parent), m_worker(std::move(connection)), m_hub(std::make_unique<LiveQueryHub>(*m_worker))
{
    m_worker->setChangeListener(
        [hub = m_hub.get()](Connection& c, const ChangeSet& changes) { hub->rerun(c, changes); });
    // The first job, before any statement: the connection follows the screen's lock.
    m_worker->post([held = m_writesHeld](Connection& c) { c.setWriteHold(held); });
}

// Left to the default order, the members would be destroyed in reverse, m_hub before m_worker, so
// both are reset by hand here.
AppDatabase::~AppDatabase()
{
    // The worker finishes its queue first; its jobs may still refer to the live-query hub.
    m_worker.reset();
    m_hub.reset();
}

QFuture<void> AppDatabase::withConnectionClosed(std::function<void(const QString&)> fileWork)
{
    auto* hub = m_hub.get();
    return run([fileWork = std::move(fileWork), hub](Connection& c) {
        const QString path = c.filePath();
        c.close();
        // The failure is kept rather than thrown at once, so that the connection is open again
        // before the future reports it. Should ensureOpen itself throw, its exception reaches the
        // future instead.
        std::exception_ptr failure;
        try {
            fileWork(path);
        } catch (...) {
            failure = std::current_exception();
        }
        // Open again on whatever file is in place now, and refresh every live query from it.
        c.ensureOpen();
        hub->rerun(c, ChangeSet::everything());
        if (failure)
            std::rethrow_exception(failure);
    });
}

QFuture<void> AppDatabase::replaceFile(std::function<void(Connection&)> work)
{
    auto* hub = m_hub.get();
    return run([work = std::move(work), hub](Connection& c) {
        std::exception_ptr failure;
        try {
            work(c);
        } catch (...) {
            failure = std::current_exception();
        }
        // Only work that left the connection closed needs this. Ops::restoreDatabase, for one,
        // closes a file database after the backup has passed its checks, so a refused backup
        // leaves an open connection and its live queries as they were.
        if (!c.isOpen()) {
            c.ensureOpen();
            hub->rerun(c, ChangeSet::everything());
        }
        if (failure)
            std::rethrow_exception(failure);
    });
}

QFuture<void> AppDatabase::openReadOnly(const QString& reason)
{
    // Set on the calling thread, so readOnlyReason() answers at once, even before the job below
    // has run.
    m_readOnlyReason = reason;
    auto* hub = m_hub.get();
    return run([reason, hub](Connection& c) {
        // Comes before ensureOpen, so that a connection opened by this job is already marked
        // read-only.
        c.setReadOnly(reason);
        c.ensureOpen();
        hub->rerun(c, ChangeSet::everything());
    });
}

QFuture<QString> AppDatabase::databasePath()
{
    return run([](Connection& c) { return c.filePath(); });
}

QFuture<QString> AppDatabase::hashPasswordAsync(const QString& password)
{
    // Runs on the pool and not on the worker, so a slow hash does not hold up queued database
    // jobs.
    return Futures::onPool([password] { return PasswordHash::make(password); });
}

QFuture<std::optional<User>> AppDatabase::authenticateUser(const QString& username, const QString& password)
{
    // [=] copies the strings behind the reference parameters; the job may run after the caller's
    // own are gone.
    return run([=](Connection& c) { return Ops::authenticateUser(c, username, password); });
}

QFuture<SignInGuard::Check> AppDatabase::signIn(const QString& username, const QString& password)
{
    // The clock is read inside the job, so time spent waiting in the queue counts in the guard's
    // check.
    return runSessionWork([=](Connection& c) { return Ops::signIn(c, username, password, Clock::now()); });
}

QFuture<SignInGuard::Check> AppDatabase::checkCredentials(const QString& username, const QString& password,
                                                          SignInGuard::Use use, qint64 actorId,
                                                          Ops::Requirement requirement)
{
    return runSessionWork([=](Connection& c) {
        return Ops::checkCredentials(c, username, password, use, actorId, Clock::now(), requirement);
    });
}

QFuture<qint64> AppDatabase::logSessionActivity(const ActivityLogsCompanion& companion)
{
    // The same operation as logActivity, which goes through run and is therefore refused while
    // writes are held.
    return runSessionWork([=](Connection& c) { return Ops::logActivity(c, companion); });
}

QFuture<std::optional<User>> AppDatabase::getUserByUsername(const QString& username)
{
    return run([=](Connection& c) { return Ops::getUserByUsername(c, username); });
}

QFuture<std::optional<User>> AppDatabase::getUserById(qint64 id)
{
    return run([=](Connection& c) { return Ops::getUserById(c, id); });
}

QFuture<QList<User>> AppDatabase::getAllUsers()
{
    return run([](Connection& c) { return Ops::getAllUsers(c); });
}

QFuture<User> AppDatabase::createUser(const UsersCompanion& companion)
{
    return run([=](Connection& c) { return Ops::createUser(c, companion); });
}

QFuture<bool> AppDatabase::updateUser(const UsersCompanion& companion, qint64 id)
{
    return run([=](Connection& c) { return Ops::updateUser(c, companion, id); });
}

QFuture<qint64> AppDatabase::logActivity(const ActivityLogsCompanion& companion)
{
    return run([=](Connection& c) { return Ops::logActivity(c, companion); });
}

QFuture<std::optional<Setting>> AppDatabase::getSetting(const QString& key)
{
    return run([=](Connection& c) { return Ops::getSetting(c, key); });
}

QFuture<void> AppDatabase::setSetting(const QString& key, const QString& value, const QString& type)
{
    return run([=](Connection& c) { Ops::setSetting(c, key, value, type); });
}

LiveQuery<User> AppDatabase::watchAllUsers()
{
    // The braces hold the table, a condition, its arguments and a function for the first read;
    // watchSalesBetween fills all four.
    return LiveQuery<User>::rowList(m_hub.get(), {QStringLiteral("users"), {}, {}, {}});
}

LiveQuery<Drug> AppDatabase::watchAllDrugs()
{
    return LiveQuery<Drug>::rowList(m_hub.get(), {QStringLiteral("drugs"), {}, {}, {}});
}

LiveQuery<Drug> AppDatabase::watchDrug(qint64 id)
{
    return {m_hub.get(), QStringLiteral("SELECT * FROM drugs WHERE id = ?"), {id}, {"drugs"}};
}

LiveQuery<Drug> AppDatabase::watchLowStockDrugs()
{
    return LiveQuery<Drug>::rowList(m_hub.get(), {QStringLiteral("drugs"), Sql::lowStockCondition, {}, {}});
}

LiveQuery<Drug> AppDatabase::watchExpiringDrugs()
{
    // With 30 days the bound lies 2,592,000 seconds ahead: 1,700,000,000 gives 1,702,592,000. The
    // cast keeps the product in 64 bits, as a 32-bit int would overflow beyond 24,855 days. A
    // query kept for long does not move its bound; call again for a new one.
    const qint64 bound = toEpochSeconds(Clock::now()) + qint64(StockRules::expiringSoonDays) * 24 * 3600;
    return LiveQuery<Drug>::rowList(m_hub.get(),
                                    {QStringLiteral("drugs"), Sql::expiringCondition, {bound}, {}});
}

LiveQuery<DrugCategory> AppDatabase::watchAllCategories()
{
    return LiveQuery<DrugCategory>::rowList(m_hub.get(), {QStringLiteral("drug_categories"), {}, {}, {}});
}

QFuture<std::optional<Drug>> AppDatabase::getDrugById(qint64 id)
{
    return run([=](Connection& c) { return Ops::getDrugById(c, id); });
}

QFuture<Drug> AppDatabase::createDrug(const DrugsCompanion& companion)
{
    return run([=](Connection& c) { return Ops::createDrug(c, companion); });
}

QFuture<bool> AppDatabase::updateDrug(const DrugsCompanion& companion, qint64 id)
{
    return run([=](Connection& c) { return Ops::updateDrug(c, companion, id); });
}

QFuture<qint64> AppDatabase::deleteDrug(qint64 id, qint64 userId)
{
    // One transaction, so the deletion and whatever is recorded with it are kept or rolled back
    // together.
    return transaction([=](Connection& c) { return Ops::deleteDrug(c, id, userId); });
}

QFuture<double> AppDatabase::getTodayTotalSales()
{
    return run([](Connection& c) { return Ops::getTodayTotalSales(c); });
}

LiveQuery<Sale> AppDatabase::watchTodaySales()
{
    // The day is worked out once, here: a query still held after midnight goes on watching the day
    // on which it was asked for.
    const auto [start, end] = Ops::todayBounds(Clock::now());
    return watchSalesBetween(start, end);
}

LiveQuery<Sale> AppDatabase::watchSalesBetween(const QDateTime& start, const QDateTime& end)
{
    const qint64 from = toEpochSeconds(start);
    const qint64 to = toEpochSeconds(end);
    // The first read looks only where the period index says the period's sales are; after that a
    // new sale is one row read.
    return LiveQuery<Sale>::rowList(
        m_hub.get(),
        {QStringLiteral("sales"), Sql::salesBetweenCondition, {from, to}, [from, to](Connection& c) {
             // Has to give the same sales as the condition does for from and to, or the first list
             // would disagree with later updates.
             return c.periods().sales(c, from, to);
         }});
}

LiveQuery<SaleItem> AppDatabase::watchAllSaleItems()
{
    // The SQL is passed whole, so the table it reads is named beside it; keep the two in step when
    // the query changes.
    return {m_hub.get(), Sql::allSaleItems, {}, {"sale_items"}};
}

QFuture<void> AppDatabase::initializeDefaultData(const QString& adminPassword)
{
    // One transaction: the file is synced once instead of after each of the settings rows, and a
    // failure leaves the data of the previous start untouched.
    return transaction([=](Connection& c) { Seeding::initializeDefaultData(c, adminPassword); });
}
