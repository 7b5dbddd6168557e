#pragma once

#include "database/database_error.h"
#include "database/db_worker.h"
#include "database/live_query.h"
#include "database/operations.h"
#include "database/password_hash.h"
#include "database/records.h"
#include "database/schema.h"
#include "database/sign_in_guard.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <memory>
#include <type_traits>

// The application's database: the lazily opened connection on its worker, the live queries, and
// every data operation as an asynchronous call that returns a QFuture. Continuations attached with
// .then(context, ...) run on the context's thread and are dropped when the context is gone.
class AppDatabase final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDatabase)
public:
    static constexpr int schemaVersion = Schema::version;
    static constexpr const char* fileName = "quorvel_pharmacy.db";

    // The lazily opened connection: nothing is opened until the first statement runs, which then
    // opens (creating if need be) fileName inside the folder that documentsFolder() names, and
    // prepares it as `upgrade` says.
    static std::unique_ptr<DbWorker> openConnection(std::function<QString()> documentsFolder,
                                                    Migrations::Upgrade upgrade = {});

    // The connection to a PostgreSQL server (postgresql://…), opened as lazily.
    static std::unique_ptr<DbWorker> openServer(const QString& url, Migrations::Upgrade upgrade = {});

    explicit AppDatabase(std::unique_ptr<DbWorker> connection, QObject* parent = nullptr);
    ~AppDatabase() override;

    // Runs fn(Connection&) as one job on the worker.
    template <class F> auto run(F fn) -> QFuture<std::invoke_result_t<F, Connection&>>;
    // Runs fn between BEGIN and COMMIT as one job; any exception rolls everything back and
    // reaches the future. Its writes are announced once, after the commit.
    template <class F> auto transaction(F fn) -> QFuture<std::invoke_result_t<F, Connection&>>;
    // A transaction with an identity, stored at most once however often it is sent. find(Connection&)
    // reads what the transaction would have stored, if it is there. When the connection is lost
    // with the COMMIT on the way (OutcomeUnknown), find asks the server: found, that is the result;
    // not found, it failed with nothing stored; the server still away, the OutcomeUnknown stands
    // and the caller sends the same write again later, as a repeat: a repeat asks find first, and
    // is an OutcomeUnknown too while the server cannot say.
    template <class F, class Find>
    auto transactionOnce(F fn, Find find, bool repeat) -> QFuture<std::invoke_result_t<F, Connection&>>;

    // While held (the screen is locked), every write is refused with SessionLocked at the moment
    // it would run, whenever it was asked for; only session work passes.
    void setWritesHeld(bool held) { m_writesHeld->store(held); }
    bool writesHeld() const { return m_writesHeld->load(); }
    // Runs fn as one job that may write while writes are held: signing in, unlocking, and the
    // activity rows and failure counts that go with them.
    template <class F> auto runSessionWork(F fn) -> QFuture<std::invoke_result_t<F, Connection&>>;

    // Closes the connection, runs fileWork (on the worker, with the file closed), and opens the
    // connection again; every live query then runs again on the file now in place.
    QFuture<void> withConnectionClosed(std::function<void(const QString& databasePath)> fileWork);
    // Runs work on the worker; work may close the connection to replace the file (a restore).
    // A closed connection is then opened again and every live query runs again on the file now in
    // place, whether work succeeded or not.
    QFuture<void> replaceFile(std::function<void(Connection&)> work);

    // Opens the file read-only from now on: every write is refused with "Read only: " + reason.
    // For a file that cannot be written (a full disk, a read-only file or folder, a lock held by
    // another program).
    QFuture<void> openReadOnly(const QString& reason);
    // Empty while the database may be written.
    const QString& readOnlyReason() const { return m_readOnlyReason; }
    // The full path of the database file (asks the worker; opens nothing).
    QFuture<QString> databasePath();

    LiveQueryHub* liveQueries() { return m_hub.get(); }

    // ---- accounts, activity log, settings rows ----
    // A new salted hash of the password (PasswordHash::make): about 100 ms of work, so screens make
    // it off the interface thread (hashPasswordAsync).
    static QString hashPassword(const QString& password) { return PasswordHash::make(password); }
    static QFuture<QString> hashPasswordAsync(const QString& password);
    QFuture<std::optional<User>> authenticateUser(const QString& username, const QString& password);
    // The checks of the session: a sign-in (authenticateUser behind the guard against guessing),
    // an unlock or an approval (SignInGuard). Session work: they pass while writes are held.
    QFuture<SignInGuard::Check> signIn(const QString& username, const QString& password);
    QFuture<SignInGuard::Check> checkCredentials(const QString& username, const QString& password,
                                                 SignInGuard::Use use, qint64 actorId = 0,
                                                 Ops::Requirement requirement = {});
    // The "Login" and "Logout" rows, written as session work.
    QFuture<qint64> logSessionActivity(const ActivityLogsCompanion& companion);
    QFuture<std::optional<User>> getUserByUsername(const QString& username);
    QFuture<std::optional<User>> getUserById(qint64 id);
    QFuture<QList<User>> getAllUsers();
    QFuture<User> createUser(const UsersCompanion& companion);
    // Writes the present fields of the companion to the user with that id; true when a row changed.
    QFuture<bool> updateUser(const UsersCompanion& companion, qint64 id);
    QFuture<qint64> logActivity(const ActivityLogsCompanion& companion);
    QFuture<std::optional<Setting>> getSetting(const QString& key);
    QFuture<void> setSetting(const QString& key, const QString& value, const QString& type);
    LiveQuery<User> watchAllUsers();

    // ---- inventory ----
    LiveQuery<Drug> watchAllDrugs();
    // The one drug with that id (no row once it is deleted).
    LiveQuery<Drug> watchDrug(qint64 id);
    LiveQuery<Drug> watchLowStockDrugs();
    // Expiry no later than now + 30 days, the bound fixed at this call.
    LiveQuery<Drug> watchExpiringDrugs();
    LiveQuery<DrugCategory> watchAllCategories();
    QFuture<std::optional<Drug>> getDrugById(qint64 id);
    QFuture<Drug> createDrug(const DrugsCompanion& companion);
    QFuture<bool> updateDrug(const DrugsCompanion& companion, qint64 id);
    // userId: who deletes it, named in the classified drugs book for a register batch.
    QFuture<qint64> deleteDrug(qint64 id, qint64 userId = 0);

    // ---- sales ----
    QFuture<double> getTodayTotalSales();
    LiveQuery<Sale> watchTodaySales();
    // Not-cancelled sales with start <= sale_date <= end, in id order.
    LiveQuery<Sale> watchSalesBetween(const QDateTime& start, const QDateTime& end);
    LiveQuery<SaleItem> watchAllSaleItems();

    // Seeding at start-up: the "admin" account, the default categories and the settings rows.
    QFuture<void> initializeDefaultData(const QString& adminPassword);

private:
    template <class T, class F> static void settle(QPromise<T>& promise, F& fn, Connection& c);
    template <class F>
    static auto inTransaction(Connection& c, F& fn) -> std::invoke_result_t<F, Connection&>;

    std::unique_ptr<DbWorker> m_worker;
    std::unique_ptr<LiveQueryHub> m_hub;
    std::shared_ptr<std::atomic<bool>> m_writesHeld = std::make_shared<std::atomic<bool>>(false);
    QString m_readOnlyReason;
};

template <class T, class F> void AppDatabase::settle(QPromise<T>& promise, F& fn, Connection& c)
{
    try {
        if constexpr (std::is_void_v<T>)
            fn(c);
        else
            promise.addResult(fn(c));
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
}

template <class F> auto AppDatabase::run(F fn) -> QFuture<std::invoke_result_t<F, Connection&>>
{
    using T = std::invoke_result_t<F, Connection&>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    m_worker->post([promise, fn = std::move(fn)](Connection& c) mutable { settle(*promise, fn, c); });
    return future;
}

template <class F> auto AppDatabase::runSessionWork(F fn) -> QFuture<std::invoke_result_t<F, Connection&>>
{
    return run([fn = std::move(fn)](Connection& c) mutable {
        const Connection::SessionWork scope(c);
        return fn(c);
    });
}

template <class F>
auto AppDatabase::inTransaction(Connection& c, F& fn) -> std::invoke_result_t<F, Connection&>
{
    c.execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F, Connection&>>) {
            fn(c);
            c.requireWritesAllowed(); // locked meanwhile: nothing of it is kept
            c.execute(QStringLiteral("COMMIT"));
        } else {
            auto result = fn(c);
            c.requireWritesAllowed();
            c.execute(QStringLiteral("COMMIT"));
            return result;
        }
    } catch (...) {
        if (c.inTransaction())
            c.execute(QStringLiteral("ROLLBACK"));
        c.forgetChanges(); // a rolled-back transaction announces nothing
        throw;
    }
}

template <class F> auto AppDatabase::transaction(F fn) -> QFuture<std::invoke_result_t<F, Connection&>>
{
    return run([fn = std::move(fn)](Connection& c) mutable { return inTransaction(c, fn); });
}

template <class F, class Find>
auto AppDatabase::transactionOnce(F fn, Find find, bool repeat)
    -> QFuture<std::invoke_result_t<F, Connection&>>
{
    return run([fn = std::move(fn), find = std::move(find), repeat](Connection& c) mutable {
        // Asked again after a connection was lost, this connects anew once the lost session has
        // ended (its lists are then read anew): what that session did is settled by then.
        if (repeat) {
            try {
                if (auto stored = find(c))
                    return *stored;
            } catch (const DatabaseError& failure) {
                throw OutcomeUnknown(failure.text());
            }
        }
        try {
            return inTransaction(c, fn);
        } catch (const OutcomeUnknown&) {
            const std::exception_ptr unknown = std::current_exception();
            std::optional<std::invoke_result_t<F, Connection&>> stored;
            // The reading may lose its own connection: it is asked again, anew, a few times before
            // the outcome stays unknown.
            for (int tries = 1;; ++tries) {
                try {
                    stored = find(c);
                    break;
                } catch (const DatabaseError&) {
                    if (tries == 3)
                        std::rethrow_exception(unknown);
                }
            }
            if (!stored)
                throw DatabaseError(QStringLiteral("The connection to the database server was lost: "
                                                   "nothing was stored"));
            return *stored;
        }
    });
}
