#pragma once

#include "database/operations_fiscal.h"
#include "services/fiscal_device.h"

#include <QDate>
#include <QFuture>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class AppDatabase;
class QThread;
class QTimer;

Q_DECLARE_METATYPE(FiscalReceipt)

// The worker that takes the fiscal queue to the fiscal service, so that a sale never waits for
// it. A completed sale wrote its receipt into the queue in its own transaction; the worker, on a
// thread of its own, claims the documents due one at a time (several tills may share the queue),
// registers their goods and reports the stock changes before them, sends them and saves what
// came back. When the service cannot be reached the document is tried again later, each time
// later up to a limit; when the service refuses it, it waits for someone to send it again from
// the queue screen. A document that was sent before (its attempt counted, but the answer never
// saved: a crash, a lost connection) is first asked for by the till's own reference, so that the
// service never holds two documents for one sale.
class FiscalQueue final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FiscalQueue)
public:
    struct Timing {
        int leaseSeconds = 180;     // a claimed document is the claimer's for this long
        int firstRetrySeconds = 30; // after the first failed attempt; doubled each time after
        int maxRetrySeconds = 600;
        int idleCheckSeconds = 120; // looks again for documents of other tills
    };
    // Makes the fiscal device from the settings of the moment, on the worker's thread; throws
    // FiscalError (NotSetUp) when they are incomplete.
    using DeviceFactory = std::function<std::unique_ptr<FiscalDevice>()>;

    FiscalQueue(AppDatabase& database, DeviceFactory factory, Timing timing, QObject* parent = nullptr);
    FiscalQueue(AppDatabase& database, DeviceFactory factory, QObject* parent = nullptr)
        : FiscalQueue(database, std::move(factory), Timing{}, parent)
    {
    }
    ~FiscalQueue() override;

    // Starts the worker's thread, which looks at the queue at once.
    void start();
    bool isRunning() const { return m_thread != nullptr; }
    // Looks at the queue now (a sale was stored, a document sent again).
    void wake();
    // The settings changed: the next look makes the device anew.
    void resetDevice();

    struct Pass {
        int issued = 0;
        int refused = 0;
        int waiting = 0; // left for later: the service could not be reached
    };
    // Sends every document due now, on the calling thread (the worker's, or a tool's): never the
    // user-interface thread, since it waits for the service.
    Pass runPass();

    // The sale's receipt once the worker has it, or none when it has not come within waitMs (the
    // receipt then says "Fiscal receipt pending"); while the service is known to be away, half a
    // second at most, so that the counter is not held up sale after sale. On the calling
    // (interface) thread.
    QFuture<std::optional<FiscalReceipt>> receiptWithin(qint64 saleId, int waitMs);

    // The differences between the day's receipts here and at the service, as sentences; empty
    // when there is none. Runs on the worker's thread.
    QFuture<QStringList> reconcile(const QDate& day);
    // The last daily reconciliation (of the day before), and its day; an invalid day before the first.
    QPair<QDate, QStringList> lastReconciliation() const;

Q_SIGNALS:
    // A document was issued, refused or left for later (from the worker's thread).
    void documentSettled(qint64 saleId, const QString& kind, const QString& status);
    void receiptIssued(qint64 saleId, const FiscalReceipt& receipt);
    void passFinished();

private:
    FiscalDevice* device();
    void send(FiscalDevice& device, const FiscalEntry& entry);
    QStringList differences(FiscalDevice& device, const QDate& day);
    void scheduleNext();
    void reconcileDaily();
    int retrySeconds(qint64 attempts) const;

    AppDatabase& m_database;
    DeviceFactory m_factory;
    Timing m_timing;
    std::unique_ptr<FiscalDevice> m_device; // the worker's thread only
    std::atomic<bool> m_deviceStale{true};
    QThread* m_thread = nullptr;
    QObject* m_worker = nullptr; // lives on m_thread
    QTimer* m_timer = nullptr;   // on m_thread
    std::atomic<bool> m_passQueued{false};
    std::atomic<bool> m_away{false}; // the last document found the service away
    mutable QMutex m_mutex;
    QDate m_reconciledDay;
    QStringList m_reconciled;
};

// The document a queued entry stands for, read from its sale.
FiscalDocument fiscalDocumentOf(const FiscalSource& source, const QDateTime& now);
