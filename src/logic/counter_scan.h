#pragma once

#include "database/records.h"
#include "logic/cart.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// What a scan at the counter did to the cart, and what the cashier must be told.
struct ScanOutcome {
    enum class Kind { Added, AddedWithWarning, Refused };
    Kind kind = Kind::Refused;
    std::optional<Drug> added; // the batch that got the unit
    QString message;           // the warning or the refusal; empty when all went as scanned
};

// A scanned code at the counter: a drug's barcode, or a pack's GS1 code. One unit goes into the
// cart from the batches under that code, first expiry first out, spilling over to the next batch
// when a batch's stock is all in the cart. A GS1 code names its batch (10): that batch is taken
// when it has stock, else the first-expiring one with a warning naming both; a GS1 expiry (17)
// that differs from the batch's stored expiry is warned about too.
namespace CounterScan {

// The batches of the catalogue that pass a test, in the catalogue's order.
using BatchLookup = std::function<QList<Drug>(const std::function<bool(const Drug&)>& test)>;

ScanOutcome add(Cart& cart, const QString& code, const BatchLookup& batchesWhere, const QDateTime& now);
ScanOutcome add(Cart& cart, const QString& code, const QList<Drug>& catalogue, const QDateTime& now);

} // namespace CounterScan
