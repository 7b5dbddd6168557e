#pragma once

#include "database/connection.h"
#include "database/dispensing_records.h"
#include "database/records.h"

#include <QFuture>
#include <QList>

class AppDatabase;

// A sale as the checkout hands it over: the sales row and its lines, in cart order. The lines carry
// no sale id yet; the new row's id is filled in when they are stored.
//
// The receipt number is the attempt's identity from its first try on: a draft sent again after a
// failure keeps it (repeatsAttempt), so that a sale stored by an attempt whose answer was lost is
// found, not stored a second time.
struct SaleDraft {
    SalesCompanion sale;
    QList<SaleItemsCompanion> items;
    DispensingDraft dispensing; // the patient, the prescription and the directions, when there are any
    bool fiscalise = false;     // a VAT-registered pharmacy's sale: its fiscal receipt joins the fiscal queue
    bool repeatsAttempt = false;

    // The same sale but perhaps for its receipt number: amounts, payment, customer, cashier, lines.
    bool sameSaleAs(const SaleDraft& other) const;
};

namespace Ops {

// "RCP" followed by the milliseconds since 1970 of the moment.
QString receiptNumberAt(const QDateTime& moment);
// The moment a number written by receiptNumberAt stands for (a scanned receipt names its day);
// none for any other text.
std::optional<QDateTime> receiptNumberTime(const QString& number);
// The number to try when `taken` is already a sale's: the next millisecond's, or the present
// moment's for a number not written by receiptNumberAt.
QString receiptNumberAfter(const QString& taken);

// Stores the sale, its lines, the lowered stock and one "OUT" movement per line whose drug still
// exists; with them the sale's patient, its prescription, the lines' directions and the registers'
// entries (database/operations_dispensing.h). A prescription-only line without its prescription (or
// override), patient, directions or approver refuses the sale with PrescriptionRequired. The movements name
// the sale's cashier, so the stock trail shows who really sold. A receipt number that a sale already has is
// replaced by the next free one (the stored row tells which). A sale to fiscalise puts its fiscal receipt
// into the fiscal queue in the same transaction. Throws NotEnoughStock when a line asks for more than its
// batch holds. Runs inside the caller's transaction; on its own it is not atomic.
Sale recordSale(Connection& c, const SaleDraft& draft);

// The sale an earlier attempt of this draft stored, if any: the sale under the draft's receipt
// number, or under the numbers that replaced it when another sale held it, whose amounts, payment,
// customer, cashier and lines are the draft's. Reads only.
std::optional<Sale> findRecordedSale(Connection& c, const SaleDraft& draft);

} // namespace Ops

// Records the draft as one transaction on the worker: the whole sale or nothing. Gives the stored
// sales row. Live queries on the touched tables re-deliver once, after the commit. When the answer
// to the commit is lost (OutcomeUnknown), the server is asked whether the sale is there before
// anything is said: there, it is the result; not there, the sale failed; the server not answering,
// the failure stays an OutcomeUnknown and the same draft is to be sent again (repeatsAttempt). A
// repeat first looks for the sale the earlier attempts stored, and gives it when it is there. The
// draft's approver is not taken on trust: a sale of a prescription-only drug goes through
// Dispensing::recordSale (services/dispensing.h), which checks the approval.
QFuture<Sale> recordSale(AppDatabase& database, const SaleDraft& draft);
