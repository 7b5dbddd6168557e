#pragma once

#include "database/records.h"
#include "logic/cart.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// What a scan at the counter did to the cart, and what the cashier must be told.
struct ScanOutcome {
    enum class Kind {
        Added,
        AddedWithWarning,
        Refused,
        // Not added: the pack's own expiry (17) has passed. An administrator may still let it go
        // (with a reason, recorded); `batch` is the batch that gets the unit then.
        ExpiredPack,
        // Not added yet: the pack expires before its batch's stock record says; `batch` gets the
        // unit once the cashier confirms the message.
        ExpiresSooner,
    };
    Kind kind = Kind::Refused;
    std::optional<Drug> batch; // the batch that got (or would get) the unit
    QString message;           // the warning, the refusal or the question; empty when all went as scanned
    std::optional<QDate> packExpiry; // the pack's own expiry (17), when the code has one
};

// A scanned code at the counter: a drug's barcode, an EAN/UPC, or a pack's GS1 code (raw, bracketed
// or a Digital Link). GTINs are compared as GTIN-14, so a drug stored with its 12-digit UPC is found
// from its 13-digit EAN and its DataMatrix. One unit goes into the cart from the batches under that
// code, first expiry first out, spilling over to the next batch when a batch's stock is all in the
// cart. A GS1 code names its batch (10): that batch is taken when it has stock, else the
// first-expiring one with a warning naming both; without (10), its expiry (17) chooses the batch
// whose stored expiry is the same. A code read without group separators is resolved against the
// stored batch numbers, never guessed.
namespace CounterScan {

// The batches of the catalogue that pass a test, in the catalogue's order.
using BatchLookup = std::function<QList<Drug>(const std::function<bool(const Drug&)>& test)>;

ScanOutcome add(Cart& cart, const QString& code, const BatchLookup& batchesWhere, const QDateTime& now);
ScanOutcome add(Cart& cart, const QString& code, const QList<Drug>& catalogue, const QDateTime& now);

// "This pack expired on 25/11/2019"
QString expiredPackText(const QDate& expiry);

} // namespace CounterScan
