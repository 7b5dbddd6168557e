#pragma once

#include "database/connection.h"
#include "database/live_query.h"
#include "database/records.h"
#include "database/tax_rules.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>
#include <optional>

class AppDatabase;

// One row of the fiscal queue (tax_schema.h), with the sale it belongs to.
struct FiscalEntry {
    qint64 id = 0;
    QString kind; // TaxSchema::DocumentKind
    qint64 saleId = 0;
    QString reference;
    QString status; // TaxSchema::Status
    qint64 attempts = 0;
    std::optional<QDateTime> nextAttemptAt;
    QString lastError;
    QString fiscalNumber;
    QString verificationCode;
    QString qrText;
    QString documentId;
    QDateTime createdAt;
    std::optional<QDateTime> sentAt;
    // Of the sale:
    QString receiptNumber;
    double amount = 0;

    bool isCreditNote() const;
    bool operator==(const FiscalEntry&) const = default;
};

// A line of a document as the queue hands it to the fiscal device.
struct FiscalSourceLine {
    qint64 drugId = 0;
    QString drugName;
    QString unit;
    QString goodsCode; // as registered, or the one to register it under
    bool registered = false;
    qint64 quantity = 0;
    double unitPrice = 0;
    double total = 0;
    double discount = 0;
    qint64 categoryId = 0;
    QString treatment; // Tax::key
    double rate = 0;
    double tax = 0;
    // The sale's own movement of this line: the drug's stock just before it, and its id.
    qint64 stockBefore = 0;
    qint64 movementId = 0;
    double unitCost = 0; // the batch's buying price
};

// What a document says, read from the stored sale.
struct FiscalSource {
    FiscalEntry entry;
    Sale sale;
    QString cashierName;
    QList<FiscalSourceLine> lines;
    // A credit note's original receipt, once issued.
    std::optional<FiscalEntry> original;
    QString reason; // a credit note's: the void's or return's
};

// A stock change of a registered drug since the last one reported (deliveries, write-offs, counts).
struct FiscalStockMovement {
    qint64 movementId = 0;
    qint64 drugId = 0;
    QString goodsCode;
    qint64 quantity = 0; // signed: > 0 in
    double unitCost = 0;
    QString reason;
    QDateTime at;
};

namespace Ops {

// In the sale's own transaction: its receipt joins the fiscal queue. A second call for the same
// sale changes nothing.
void queueFiscalReceipt(Connection& c, const Sale& sale);
// In the void's own transaction: a credit note for the sale, when its receipt is in the queue. A
// second call changes nothing.
void queueCreditNote(Connection& c, qint64 saleId);
bool isFiscalised(Connection& c, qint64 saleId);

// The next document due at `now` that no worker holds, held for leaseSeconds with its attempt
// counted: the caller then asks the service and saves what happened. A credit note waits until
// its sale's receipt is issued. None when nothing is due.
std::optional<FiscalEntry> claimFiscalDocument(Connection& c, const QDateTime& now, int leaseSeconds);
FiscalSource fiscalSource(Connection& c, const FiscalEntry& entry);
void saveFiscalIssued(Connection& c, qint64 entryId, const QString& fiscalNumber,
                      const QString& verificationCode, const QString& qrText, const QString& documentId,
                      const QDateTime& now);
// Still pending: tried again from `next` on.
void saveFiscalRetry(Connection& c, qint64 entryId, const QString& error, const QDateTime& next);
// The service cannot be reached (or the till cannot reach it as it is set up): every pending
// document waits until `next`, with the reason.
void postponeFiscalQueue(Connection& c, const QString& error, const QDateTime& next);
// Refused by the service: waits for someone to send it again.
void saveFiscalFailure(Connection& c, qint64 entryId, const QString& error);
// A failed document back in the queue; false when it was not failed.
bool resendFiscalDocument(Connection& c, qint64 entryId);

// The goods registered with the service, and the stock changes to report before a document.
void saveFiscalGoods(Connection& c, qint64 drugId, const QString& goodsCode, qint64 reportedMovementId);
// The stock movements of the registered drug after the last one reported and before `beforeMovementId`,
// other than sales and voids (their documents move the service's stock themselves).
QList<FiscalStockMovement> unreportedStock(Connection& c, qint64 drugId, qint64 beforeMovementId);
void saveStockReported(Connection& c, qint64 drugId, qint64 movementId);

std::optional<FiscalEntry> fiscalEntry(Connection& c, qint64 saleId, const QString& kind);
// Newest first; `status` empty: all.
QList<FiscalEntry> fiscalQueue(Connection& c, const QString& status, int limit);
// The sale receipts stored that day (local time), for the reconciliation with the service.
QList<FiscalEntry> fiscalReceiptsOn(Connection& c, const QDate& day);
// The soonest moment a pending document is due again; none when nothing waits.
std::optional<QDateTime> nextFiscalAttempt(Connection& c);

} // namespace Ops

// What a stored sale's receipt copy needs for its tax summary and fiscal block: the categories (for
// their names) and the sale's fiscal receipt as the queue holds it (none for a sale made while the
// pharmacy was not VAT-registered).
struct SaleVat {
    Tax::Book book;
    std::optional<FiscalEntry> fiscal;
};

// The queue as the screens and the fiscal worker use it.
class FiscalQueries final {
public:
    explicit FiscalQueries(AppDatabase& database) : m_database(database) {}

    LiveQuery<FiscalEntry> watchQueue(const QString& status, int limit = 500) const;
    // How many documents are pending and failed, kept current.
    LiveQuery<QPair<qint64, qint64>> watchCounts() const;
    QFuture<std::optional<FiscalEntry>> receiptOf(qint64 saleId) const;
    QFuture<SaleVat> saleVat(qint64 saleId) const;
    QFuture<bool> resend(qint64 entryId) const;

private:
    AppDatabase& m_database;
};
