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
};

namespace Ops {

// "RCP" followed by the milliseconds since 1970 of the moment.
QString receiptNumberAt(const QDateTime& moment);

// Stores the sale, its lines, the lowered stock and one "OUT" movement per line whose drug still
// exists. The movements name the sale's cashier, so the stock trail shows who really sold.
// Runs inside the caller's transaction; on its own it is not atomic.
Sale recordSale(Connection& c, const SaleDraft& draft);

} // namespace Ops

// Records the draft as one transaction on the worker: the whole sale or nothing. Gives the stored
// sales row. Live queries on the touched tables re-deliver once, after the commit.
QFuture<Sale> recordSale(AppDatabase& database, const SaleDraft& draft);
