/*
 * Takes fiscal documents from the database one at a time, sends them to the tax service and
 * records the outcome. Once started, passes run on a worker thread: wake() queues one, it works
 * until nothing is due or a failure stops it, tries the daily reconciliation, and then sets the
 * timer for the next. The database is the queue's memory, so progress is saved after each step
 * with the service and a retry resumes from there. Callers hear of results through signals or the
 * futures they are given.
 */
#include "services/fiscal_queue.h"

#include "database/app_database.h"
#include "database/stock_rules.h"
#include "database/tax_schema.h"
#include "util/clock.h"
#include "util/console.h"
#include "util/formatting.h"

#include <QHash>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QTimer>
#include <cmath>

namespace {

using Kind = FiscalError::Kind;
namespace Status = TaxSchema::Status;

// Waits on the worker's thread for a database job (which runs on the database's own thread).
template <class T> T wait(QFuture<T> future)
{
    future.waitForFinished(); // rethrows the job's failure
    // A void job has no result to fetch, so this branch must not be compiled for it.
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

FiscalDocument::Kind kindOf(const FiscalEntry& entry)
{
    return entry.isCreditNote() ? FiscalDocument::Kind::CreditNote : FiscalDocument::Kind::Sale;
}

} // namespace

FiscalDocument fiscalDocumentOf(const FiscalSource& source, const QDateTime& now)
{
    FiscalDocument document;
    document.kind = kindOf(source.entry);
    document.reference = source.entry.reference;
    // A credit note is dated when it is sent, a sale when it was made, even if it is signed much
    // later.
    document.issuedAt = source.entry.isCreditNote() ? now : source.sale.saleDate;
    document.operatorName = source.cashierName;
    document.buyerName = source.sale.customerName.value_or(QString());
    document.buyerPhone = source.sale.customerPhone.value_or(QString());
    document.paymentMethod = source.sale.paymentMethod;
    // Tax is added up in whole cents so that binary fractions do not build up: three lines of 0.10
    // give 10 + 10 + 10 = 30 cents, hence 0.30.
    qint64 taxCents = 0;
    for (const FiscalSourceLine& line : source.lines) {
        // A treatment text that is not recognised is sent as Standard.
        document.lines.append({line.goodsCode, line.drugName, line.unit, line.quantity, line.unitPrice,
                               line.total, line.discount,
                               Tax::treatmentOf(line.treatment).value_or(Tax::Treatment::Standard), line.rate,
                               line.tax});
        taxCents += std::llround(line.tax * 100);
    }
    document.discount = source.sale.discount;
    document.gross = source.sale.finalAmount;
    document.tax = double(taxCents) / 100;
    if (source.original) {
        document.originalNumber = source.original->fiscalNumber;
        document.originalId = source.original->documentId;
    }
    document.reason = source.reason;
    return document;
}

FiscalQueue::FiscalQueue(AppDatabase& database, DeviceFactory factory, Timing timing, QObject* parent)
    : QObject(parent), m_database(database), m_factory(std::move(factory)), m_timing(timing)
{
    // The receipt travels in a signal from the worker's thread to listeners on other threads, and
    // Qt must know the type to queue it.
    qRegisterMetaType<FiscalReceipt>();
}

FiscalQueue::~FiscalQueue()
{
    if (!m_thread)
        return;
    // The worker finishes what it is sending (a request ends within its timeout), then stops.
    QMetaObject::invokeMethod(m_worker, [this] {
        // A QTimer has to be stopped and deleted on the thread it lives in, so this is handed to
        // the worker.
        delete m_timer;
        m_device.reset();
    });
    m_worker->deleteLater();
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void FiscalQueue::start()
{
    if (m_thread)
        return;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("Fiscal queue"));
    m_worker = new QObject;
    m_worker->moveToThread(m_thread);
    m_thread->start();
    // The timer is created on the worker's thread so that it belongs to that thread. This call is
    // queued before the one wake() makes below, so the timer exists by the time the first pass
    // schedules the next.
    QMetaObject::invokeMethod(m_worker, [this] {
        m_timer = new QTimer;
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, m_worker, [this] { wake(); });
    });
    wake();
}

void FiscalQueue::wake()
{
    // Many wakes before a pass begins become one pass. The thread is tested first, so a wake
    // before start() does not leave the flag set.
    if (!m_thread || m_passQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(m_worker, [this] {
        // Cleared before the pass and not after it: a document added while the pass is running can
        // then queue another one instead of being overlooked.
        m_passQueued = false;
        try {
            runPass();
            reconcileDaily();
        } catch (const std::exception& e) {
            Console::line(QStringLiteral("Fiscal queue: ") + errorText(e));
        }
        // This follows a failed pass too, so one error does not end the series.
        scheduleNext();
    });
}

void FiscalQueue::resetDevice()
{
    // The device is only marked here and replaced when it is next asked for, so a request in
    // progress is not disturbed. The mark must come before the wake, or the pass could still use
    // the old settings.
    m_deviceStale = true;
    wake();
}

FiscalDevice* FiscalQueue::device()
{
    if (m_deviceStale.exchange(false) || !m_device)
        m_device = m_factory(); // throws NotSetUp
    return m_device.get();
}

int FiscalQueue::retrySeconds(qint64 attempts) const
{
    // With a first retry of 30 s and a maximum of 3600 s, attempts 1, 2 and 3 wait 30, 60 and 120
    // s, and attempt 8 would wait 3840 s and is cut to 3600. The cap is applied while the value is
    // still a double, so a large count cannot overflow the int.
    const double doubled =
        double(m_timing.firstRetrySeconds) * std::pow(2.0, double(std::max<qint64>(0, attempts - 1)));
    return int(std::min(doubled, double(m_timing.maxRetrySeconds)));
}

FiscalQueue::Pass FiscalQueue::runPass()
{
    Pass pass;
    for (;;) {
        const QDateTime now = Clock::now();
        // The claim is a transaction of its own, finished before anything is sent, so the database
        // is not held while the service is slow.
        const std::optional<FiscalEntry> entry =
            wait(m_database.transaction([now, lease = m_timing.leaseSeconds](Connection& c) {
                return Ops::claimFiscalDocument(c, now, lease);
            }));
        if (!entry)
            break;
        try {
            FiscalDevice* fiscal = device();
            send(*fiscal, *entry);
            m_away = false;
            ++pass.issued;
        } catch (const FiscalError& e) {
            if (e.kind() == Kind::Refused) {
                // A refusal concerns this document alone, so it is marked as failed and the pass
                // goes on to the next.
                wait(m_database.transaction([id = entry->id, text = e.text()](Connection& c) {
                    Ops::saveFiscalFailure(c, id, text);
                }));
                ++pass.refused;
                Q_EMIT documentSettled(entry->saleId, entry->kind, Status::failed);
                continue;
            }
            // Not reached, not set up, or the clock is off: every other document would fare the same.
            m_away = true;
            // The entry and the rest of the queue are put off to the same moment, so that the
            // other documents do not each run into the same failure.
            wait(m_database.transaction([id = entry->id, text = e.text(),
                                         next = now.addSecs(retrySeconds(entry->attempts))](Connection& c) {
                Ops::saveFiscalRetry(c, id, text, next);
                Ops::postponeFiscalQueue(c, text, next);
            }));
            ++pass.waiting;
            Q_EMIT documentSettled(entry->saleId, entry->kind, Status::pending);
            break;
        } catch (const std::exception& e) {
            // The database, or a document that cannot be read: kept for later, the reason shown.
            wait(m_database.transaction([id = entry->id, text = errorText(e),
                                         next = now.addSecs(m_timing.maxRetrySeconds)](Connection& c) {
                // Only this entry is put off, by the longest delay; the rest of the queue keeps
                // its times and the service is not counted as away.
                Ops::saveFiscalRetry(c, id, text, next);
            }));
            ++pass.waiting;
            break;
        }
    }
    Q_EMIT passFinished();
    return pass;
}

void FiscalQueue::send(FiscalDevice& fiscal, const FiscalEntry& entry)
{
    const FiscalSource source =
        wait(m_database.run([entry](Connection& c) { return Ops::fiscalSource(c, entry); }));
    std::optional<FiscalReceipt> receipt;
    // When the service already holds the document, its receipt is used and the steps up to signing
    // are skipped, so a lost answer does not lead to a second document.
    if (entry.attempts > 1) // an earlier attempt may have reached the service
        receipt = fiscal.query(kindOf(entry), entry.reference);
    if (!receipt && !entry.isCreditNote()) {
        // The service knows the goods, and their stock up to this sale, before it takes the sale.
        for (const FiscalSourceLine& line : source.lines) {
            // New goods are registered with the stock held before this sale as their opening
            // stock. That figure stands in for the earlier movements, so the loop moves on without
            // reporting them one by one.
            if (!line.registered) {
                fiscal.registerGoods(
                    {{line.goodsCode, line.drugName, line.unit, line.unitPrice,
                      Tax::treatmentOf(line.treatment).value_or(Tax::Treatment::Standard), line.rate}});
                if (line.stockBefore > 0)
                    fiscal.reportStock({line.goodsCode, line.stockBefore, line.unitCost,
                                        StockRules::Reason::openingStock, source.sale.saleDate.date()});
                // Saved line by line: if a later line fails, the retry finds this one registered
                // and does not declare its opening stock again.
                wait(m_database.transaction([line](Connection& c) {
                    Ops::saveFiscalGoods(c, line.drugId, line.goodsCode, line.movementId);
                }));
                continue;
            }
            const QList<FiscalStockMovement> changes = wait(m_database.run(
                [line](Connection& c) { return Ops::unreportedStock(c, line.drugId, line.movementId); }));
            for (const FiscalStockMovement& change : changes) {
                fiscal.reportStock(
                    {change.goodsCode, change.quantity, change.unitCost, change.reason, change.at.date()});
                // Each movement is marked as soon as it is reported. If the third of three fails,
                // the first two are already recorded.
                wait(m_database.transaction([change](Connection& c) {
                    Ops::saveStockReported(c, change.drugId, change.movementId);
                }));
            }
        }
    }
    if (!receipt) {
        // A credit note has to name the sale's fiscal number. Throwing Unreachable makes runPass()
        // keep it pending for a retry, where Refused would mark it as failed.
        if (entry.isCreditNote() && (!source.original || source.original->fiscalNumber.isEmpty()))
            throw FiscalError(Kind::Unreachable, QStringLiteral("Waiting for the sale's fiscal receipt"));
        const FiscalDocument document = fiscalDocumentOf(source, Clock::now());
        receipt = entry.isCreditNote() ? fiscal.creditNote(document) : fiscal.signSale(document);
    }
    // The receipt is saved before the signals go out, so a listener that looks in the database
    // finds the document already sent.
    wait(m_database.transaction([id = entry.id, r = *receipt](Connection& c) {
        Ops::saveFiscalIssued(c, id, r.fiscalNumber, r.verificationCode, r.qrText, r.documentId,
                              Clock::now());
    }));
    Q_EMIT documentSettled(entry.saleId, entry.kind, Status::sent);
    if (!entry.isCreditNote())
        Q_EMIT receiptIssued(entry.saleId, *receipt);
}

void FiscalQueue::scheduleNext()
{
    const std::optional<QDateTime> next =
        wait(m_database.run([](Connection& c) { return Ops::nextFiscalAttempt(c); }));
    qint64 ms = qint64(m_timing.idleCheckSeconds) * 1000;
    // An entry that is overdue gives 0, and one further off than the idle check is cut to it: with
    // a check every 60 s, an attempt due in 5 minutes still wakes the queue after 60 s.
    if (next)
        ms = std::clamp<qint64>(Clock::now().msecsTo(*next), 0, ms);
    // At least 50 ms pass between passes, so an entry that stays due cannot keep the thread
    // spinning.
    if (m_timer)
        m_timer->start(int(std::max<qint64>(ms, 50)));
}

// Gives a future that ends with the sale's receipt, or with nothing once the wait is over; the
// caller is not blocked. The signal, the timer and a database look-up compete, and the first to
// have an answer settles it. When time runs out the document stays in the queue and is still sent
// later.
QFuture<std::optional<FiscalReceipt>> FiscalQueue::receiptWithin(qint64 saleId, int waitMs)
{
    auto promise = std::make_shared<QPromise<std::optional<FiscalReceipt>>>();
    promise->start();
    auto* listener = new QObject(this);
    auto finish = [promise, listener](std::optional<FiscalReceipt> receipt) {
        // A second source may answer before the listener is deleted, and a promise can be finished
        // only once. All three run on the listener's thread, so this check needs no lock.
        if (promise->future().isFinished())
            return;
        promise->addResult(std::move(receipt));
        promise->finish();
        listener->deleteLater();
    };
    // Connected before the database is read, so a receipt issued between the two steps is not
    // missed.
    connect(this, &FiscalQueue::receiptIssued, listener,
            [saleId, finish](qint64 id, const FiscalReceipt& receipt) {
                if (id == saleId)
                    finish(receipt);
            });
    // While the service is away a receipt is unlikely to come soon, so the wait is cut to half a
    // second at most.
    QTimer::singleShot(m_away ? std::min(waitMs, 500) : waitMs, listener, [finish] { finish(std::nullopt); });
    // Issued already (by another till, or before this call)?
    FiscalQueries(m_database)
        .receiptOf(saleId)
        .then(listener, [finish](const std::optional<FiscalEntry>& entry) {
            // Any other status leaves the future open for the signal or the timer.
            if (entry && entry->status == Status::sent)
                finish(FiscalReceipt{entry->fiscalNumber, entry->verificationCode, entry->qrText,
                                     entry->documentId});
        });
    wake();
    return promise->future();
}

// Compares both sides by the till's reference. Each of our entries is taken out of the service's
// list once it is looked at, so what remains there at the end is unknown to us.
QStringList FiscalQueue::differences(FiscalDevice& fiscal, const QDate& day)
{
    const QList<FiscalEntry> ours =
        wait(m_database.run([day](Connection& c) { return Ops::fiscalReceiptsOn(c, day); }));
    QHash<QString, FiscalRecord> theirs;
    for (const FiscalRecord& record : fiscal.documentsOn(day))
        theirs.insert(record.reference, record);
    QStringList out;
    for (const FiscalEntry& entry : ours) {
        const auto found = theirs.constFind(entry.reference);
        if (entry.status != Status::sent) {
            if (found == theirs.cend())
                out << QStringLiteral("Receipt %1 is %2 here%3")
                           .arg(entry.reference, entry.status,
                                entry.lastError.isEmpty() ? QString()
                                                          : QStringLiteral(": ") + entry.lastError);
            else
                out << QStringLiteral("Receipt %1 is %2 here but the fiscal service holds it as %3")
                           .arg(entry.reference, entry.status, found->fiscalNumber);
        } else if (found == theirs.cend()) {
            out << QStringLiteral("Receipt %1 (fiscal number %2) is not at the fiscal service")
                       .arg(entry.reference, entry.fiscalNumber);
        } else if (std::llround(found->gross * 100) != std::llround(entry.amount * 100)) {
            // Amounts are compared as whole cents, so 1000.001 and 1000.00 both count as 100000
            // and are not reported.
            out << QStringLiteral("Receipt %1: %2 here, %3 at the fiscal service")
                       .arg(entry.reference, Fmt::money2(entry.amount), Fmt::money2(found->gross));
        }
        // Removed whatever the comparison said, so that one document is not reported twice.
        theirs.remove(entry.reference);
    }
    for (const FiscalRecord& record : std::as_const(theirs))
        out << QStringLiteral(
                   "The fiscal service holds %1 (reference %2), which this pharmacy did not record")
                   .arg(record.fiscalNumber,
                        record.reference.isEmpty() ? QStringLiteral("none") : record.reference);
    return out;
}

QFuture<QStringList> FiscalQueue::reconcile(const QDate& day)
{
    auto promise = std::make_shared<QPromise<QStringList>>();
    promise->start();
    // The work runs on the worker's thread, in turn with the passes, because they share the
    // device. Before start() there is no such thread and it runs at once in the caller's.
    auto work = [this, promise, day] {
        try {
            promise->addResult(differences(*device(), day));
        } catch (...) {
            // The failure is carried in the future and rethrown where the result is read, not on
            // the worker's thread.
            promise->setException(std::current_exception());
        }
        promise->finish();
    };
    if (m_thread)
        QMetaObject::invokeMethod(m_worker, work);
    else
        work();
    return promise->future();
}

void FiscalQueue::reconcileDaily()
{
    const QDate yesterday = Clock::today().addDays(-1);
    {
        // The lock is held only for this look at the day and not during the exchange with the
        // service, so lastReconciliation() is not kept waiting for the network.
        QMutexLocker lock(&m_mutex);
        if (m_reconciledDay == yesterday)
            return;
    }
    QStringList found;
    try {
        found = differences(*device(), yesterday);
    } catch (const std::exception&) {
        return; // the service is away or not set up: tried again after the next pass
    }
    Console::line(QStringLiteral("Fiscal reconciliation of %1: %2")
                      .arg(Fmt::date(yesterday, Fmt::Pattern::Date),
                           found.isEmpty() ? QStringLiteral("no difference")
                                           : QStringLiteral("%1 differences").arg(found.size())));
    QMutexLocker lock(&m_mutex);
    // The day is recorded only after a successful comparison, so a failed one is repeated, and it
    // changes under the same lock as the list so that a reader gets a matching pair.
    m_reconciledDay = yesterday;
    m_reconciled = found;
}

QPair<QDate, QStringList> FiscalQueue::lastReconciliation() const
{
    QMutexLocker lock(&m_mutex);
    return {m_reconciledDay, m_reconciled};
}
