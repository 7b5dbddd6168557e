#pragma once

#include "database/connection.h"
#include "database/live_query.h"

#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class AppDatabase;

// The pharmacy's suppliers, what it owes them and what it sends back to them. Every write runs as
// one transaction (the AppDatabase forms below); a refused entry stores nothing.

struct Supplier {
    qint64 id = 0; // 0: not stored yet
    QString name;
    std::optional<QString> contactPerson;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> tin;
    qint64 paymentTermsDays = 30; // an invoice falls due this many days after it is dated
    qint64 leadTimeDays = 7;      // the usual days from order to delivery
    bool isActive = true;         // inactive suppliers keep their history but are offered no more
    QDateTime createdAt;

    bool operator==(const Supplier&) const = default;
};

// One invoice of a supplier with what has been paid against it.
struct SupplierInvoice {
    qint64 id = 0;
    qint64 supplierId = 0;
    QString supplierName;
    std::optional<qint64> deliveryId;
    QString invoiceNumber;
    double amount = 0;
    QDate invoiceDate;
    QDate dueDate;
    double paid = 0;

    double balance() const { return amount - paid; }
    bool operator==(const SupplierInvoice&) const = default;
};

// An invoice as a delivery brings it (or as it is entered on its own).
struct InvoiceEntry {
    QString invoiceNumber;
    double amount = 0;
    QDate invoiceDate;
    QDate dueDate;

    bool operator==(const InvoiceEntry&) const = default;
};

struct PaymentEntry {
    qint64 invoiceId = 0;
    double amount = 0;
    QDate paidOn;
    QString method; // one of paymentMethods()
    QString reference;
};

// A batch that holds stock and expires within the days asked for (or has expired), with the
// supplier it came from.
struct NearExpiryBatch {
    qint64 drugId = 0;
    QString drugName;
    QString batchNumber;
    QDate expiryDate;
    qint64 quantity = 0;
    double buyingPrice = 0;
    std::optional<qint64> supplierId;
    QString supplierName; // the batch's supplier text

    double value() const { return double(quantity) * buyingPrice; }
    bool operator==(const NearExpiryBatch&) const = default;
};

struct ReturnLineEntry {
    qint64 drugId = 0;
    qint64 quantity = 0;
    bool operator==(const ReturnLineEntry&) const = default;
};

struct ReturnDraft {
    qint64 supplierId = 0;
    QString reason;
    QList<ReturnLineEntry> lines;
};

struct SupplierReturnLine {
    qint64 drugId = 0;
    QString drugName;
    QString batchNumber;
    QDate expiryDate;
    qint64 quantity = 0;
    double unitCost = 0;

    double value() const { return double(quantity) * unitCost; }
    bool operator==(const SupplierReturnLine&) const = default;
};

// A return to the supplier: the goods went out when it was made; the supplier's credit note is
// awaited until it is recorded.
struct SupplierReturn {
    qint64 id = 0;
    Supplier supplier;
    QString reason;
    QString status;
    double value = 0; // the lines at cost
    QDateTime createdAt;
    QString createdBy; // the user's full name
    std::optional<QString> creditNoteNumber;
    std::optional<double> creditAmount;
    std::optional<QDate> creditedOn;
    QList<SupplierReturnLine> lines;

    bool operator==(const SupplierReturn&) const = default;
};

struct CreditEntry {
    qint64 returnId = 0;
    QString creditNoteNumber;
    double amount = 0;
    QDate creditedOn;
};

namespace Buying {
// "RTS-00012": a return's number, from its id.
QString returnNumber(qint64 id);
// The ways a supplier is paid, in the order offered.
const QStringList& paymentMethods();
// The reasons offered for a return.
const QStringList& returnReasons();
} // namespace Buying

namespace Ops {

// ---- suppliers ----
// Every supplier, by name without regard to case (inactive ones too).
QList<Supplier> getSuppliers(Connection& c);
std::optional<Supplier> getSupplier(Connection& c, qint64 id);
// Stores a new supplier (id 0) or changes one; a new name is written into the supplier text of
// every batch of the supplier. Refuses a name another supplier has (case and blanks aside), an
// e-mail address without "@", and terms or lead times outside 0 to 365 days. Gives the stored id.
qint64 saveSupplier(Connection& c, const Supplier& supplier);
// Gives every batch without a supplier record the record of its supplier text, making the
// records that are missing (BuyingTables::linkStatements).
void linkSuppliers(Connection& c);
// Sets a batch's supplier to the record: its id and its name as the batch's supplier text.
void setDrugSupplier(Connection& c, qint64 drugId, qint64 supplierId);
// The supplier record of each batch (batches without one are left out).
QHash<qint64, qint64> drugSupplierIds(Connection& c);

// ---- invoices and payments ----
// Refuses an empty number, a number the supplier's invoices already have, a negative amount and a
// due date before the invoice date. Gives the invoice's id.
qint64 addInvoice(Connection& c, qint64 supplierId, std::optional<qint64> deliveryId,
                  const InvoiceEntry& invoice);
// Invoices with something left to pay (or, with everything, all of them), oldest due date first.
QList<SupplierInvoice> getInvoices(Connection& c, bool outstandingOnly);
// Refuses nothing to pay, more than is owed, a day in the future and an unknown method.
qint64 recordPayment(Connection& c, const PaymentEntry& payment, qint64 userId);

// ---- near expiry and returns ----
// Batches with stock expiring no later than `lastDay` (expired ones included), earliest expiry first.
QList<NearExpiryBatch> getNearExpiry(Connection& c, const QDate& lastDay);
// Takes each line's units out of its batch with an "OUT" movement "Returned to supplier RTS-…"
// and stores the return awaiting its credit note. Refuses a line beyond the batch's stock.
SupplierReturn createSupplierReturn(Connection& c, const ReturnDraft& draft, qint64 userId);
// Every return, newest first (lines included).
QList<SupplierReturn> getSupplierReturns(Connection& c);
std::optional<SupplierReturn> getSupplierReturn(Connection& c, qint64 id);
// Marks the return credited with the note's number, amount and day. Refuses a return already
// credited, an empty number and a negative amount.
void recordCredit(Connection& c, const CreditEntry& credit);

} // namespace Ops

// The same as one job (the writes one transaction each) on the worker.
LiveQuery<Supplier> watchSuppliers(AppDatabase& database);
QFuture<qint64> saveSupplier(AppDatabase& database, const Supplier& supplier);
LiveQuery<SupplierInvoice> watchInvoices(AppDatabase& database, bool outstandingOnly);
QFuture<qint64> addInvoice(AppDatabase& database, qint64 supplierId, const InvoiceEntry& invoice);
QFuture<qint64> recordPayment(AppDatabase& database, const PaymentEntry& payment, qint64 userId);
// The bound is fixed at this call: today + days.
LiveQuery<NearExpiryBatch> watchNearExpiry(AppDatabase& database, int days);
QFuture<SupplierReturn> createSupplierReturn(AppDatabase& database, const ReturnDraft& draft, qint64 userId);
LiveQuery<SupplierReturn> watchSupplierReturns(AppDatabase& database);
QFuture<void> recordCredit(AppDatabase& database, const CreditEntry& credit);
