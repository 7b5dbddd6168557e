#pragma once

#include "database/connection.h"
#include "database/records.h"

#include <QFuture>
#include <QList>

class AppDatabase;

// A sale as the checkout hands it over: the sales row and its lines, in cart order. The lines carry
// no sale id yet; the new row's id is filled in when they are stored.
struct SaleDraft {
    SalesCompanion sale;
    QList<SaleItemsCompanion> items;
    bool fiscalise = false; // a VAT-registered pharmacy's sale: its fiscal receipt joins the fiscal queue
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
// exists. The movements name the sale's cashier, so the stock trail shows who really sold. A receipt
// number that a sale already has is replaced by the next free one (the stored row tells which). A
// sale to fiscalise puts its fiscal receipt into the fiscal queue in the same transaction.
// Throws NotEnoughStock when a line asks for more than its batch holds. Runs inside the caller's
// transaction; on its own it is not atomic.
Sale recordSale(Connection& c, const SaleDraft& draft);

} // namespace Ops

// Records the draft as one transaction on the worker: the whole sale or nothing. Gives the stored
// sales row. Live queries on the touched tables re-deliver once, after the commit.
QFuture<Sale> recordSale(AppDatabase& database, const SaleDraft& draft);
