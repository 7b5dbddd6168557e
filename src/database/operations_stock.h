#pragma once

#include "database/connection.h"
#include "database/operations_suppliers.h"
#include "database/records.h"

#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class AppDatabase;

// Goods in and goods out: every way stock changes besides a sale. Each operation changes the
// quantities it names and writes exactly one movement per change, recorded under the signed-in
// user, and is meant to run as one transaction (the AppDatabase forms below do that): a refused
// line or a batch deleted meanwhile leaves nothing stored.

// One line of a supplier's delivery.
struct DeliveryLine {
    // A new batch of a known drug: its own number, expiry and prices (of one base unit). Everything
    // else (name, generic name, category, unit and packs, barcode, supplier, reorder level) is
    // copied from drugId's row; a pack price with a markup follows the new selling price.
    struct NewBatch {
        QString batchNumber;
        QDateTime expiryDate;
        double buyingPrice = 0;
        double sellingPrice = 0;
        bool operator==(const NewBatch&) const = default;
    };

    qint64 drugId = 0;   // the batch that receives the units, or the drug a new batch copies
    qint64 quantity = 0; // base units received, more than 0
    std::optional<NewBatch> newBatch;
    std::optional<qint64> orderLineId; // the purchase order line it was delivered against

    bool operator==(const DeliveryLine&) const = default;
};

// One supplier document (invoice or delivery note) with its lines, in the order they were typed.
struct DeliveryDraft {
    QString reference; // required; stored in each movement's reason as "Delivery <reference>"
    QList<DeliveryLine> lines;
    // The supplier it comes from: a new batch takes it as its supplier. An order's supplier when
    // the delivery answers one.
    std::optional<qint64> supplierId = {};
    std::optional<qint64> orderId = {}; // the purchase order it was delivered against
    std::optional<InvoiceEntry> invoice = {};
    // The VAT that the supplier's invoice shows (0: none), kept as input VAT for the VAT report.
    double inputVat = 0;
    qint64 priceRoundingStep = 0; // the pharmacy's, for the pack prices of new batches
};

struct DeliveryReceipt {
    QList<qint64> batchIds; // the batch each line went to, in line order (new batches included)
    qint64 units = 0;
    qint64 newBatches = 0;
    qint64 deliveryId = 0;
};

// A batch's quantity lowered by some units, or set to a counted figure.
struct StockAdjustment {
    enum class Mode { Subtract, SetTo };
    qint64 drugId = 0;
    Mode mode = Mode::Subtract;
    qint64 quantity = 0; // units taken away (more than 0), or the new stock (0 or more)
    QString reason;      // one of the adjustment reasons, or the text typed for "Other"
};

// What the expired-stock write-off took off the shelf.
struct WriteOffSummary {
    qint64 batches = 0; // batches that held stock and now hold 0
    qint64 units = 0;
    double buyingValue = 0; // units x buying price, summed

    bool operator==(const WriteOffSummary&) const = default;
};

// A count of a stock take in progress, kept as a row of the settings table so that it survives
// closing the screen, a restart and a restore, and is shared by every till on the same file.
struct StockCount {
    qint64 drugId = 0;
    qint64 counted = 0;
    qint64 expected = 0; // the batch's stock when it was counted: sales after the count stay sold

    bool operator==(const StockCount&) const = default;
};

// One counted batch of a posted (or previewed) stock take.
struct VarianceLine {
    qint64 drugId = 0;
    QString drugName;
    QString batchNumber;
    qint64 expected = 0;
    qint64 counted = 0;
    double buyingPrice = 0;
    qint64 variance() const { return counted - expected; }
    double varianceValue() const { return double(variance()) * buyingPrice; }

    bool operator==(const VarianceLine&) const = default;
};

struct StockTakePosting {
    QDateTime postedAt;
    QList<VarianceLine> lines; // every counted batch that still exists, in id order
    qint64 adjustments = 0;    // movements written: the lines whose count differs

    bool operator==(const StockTakePosting&) const = default;
};

namespace Ops {

// Sets a batch's stock and writes its movement: the positive amount for IN and OUT, the signed
// change for ADJUSTMENT. Stamps updated_at. Gives the stored movement.
StockMovement changeStock(Connection& c, const Drug& drug, qint64 newStock, const QString& movementType,
                          const QString& reason, qint64 userId);

// The drug editor's writes. A new drug holding stock gets an "IN" movement "Opening stock"; an edit
// that changes the quantity gets an "ADJUSTMENT" "Edited in drug editor" from the stored quantity.
Drug addDrug(Connection& c, const DrugsCompanion& companion, qint64 userId);
bool editDrug(Connection& c, const DrugsCompanion& companion, qint64 id, qint64 userId);

DeliveryReceipt receiveDelivery(Connection& c, const DeliveryDraft& delivery, qint64 userId);
// Where the stock trail and the batches end now: a delivery stored later lies past them.
struct TrailEnd {
    qint64 movementId = 0;
    qint64 drugId = 0;
    bool taken = false; // read by a try of the delivery
};
TrailEnd trailEnd(Connection& c);
// The delivery that receiveDelivery stored past `end`, if any: one "IN" movement of its reason by
// the user per line, in line order, with the lines' units. Reads only.
std::optional<DeliveryReceipt> findDelivery(Connection& c, const DeliveryDraft& delivery, qint64 userId,
                                            const TrailEnd& end);
StockMovement adjustStock(Connection& c, const StockAdjustment& adjustment, qint64 userId);
// Every listed batch that expired by `now` goes to 0 with an "ADJUSTMENT" "Expired"; batches
// already at 0 are passed over. A batch that is gone or no longer expired refuses the whole step.
WriteOffSummary writeOffExpired(Connection& c, const QList<qint64>& drugIds, const QDateTime& now,
                                qint64 userId);

// ---- stock take ----
QList<StockCount> getStockTakeCounts(Connection& c);
void saveStockTakeCount(Connection& c, const StockCount& count);
void removeStockTakeCount(Connection& c, qint64 drugId);
void clearStockTakeCounts(Connection& c);
// The counts as the variance sheet lists them, without posting anything.
QList<VarianceLine> stockTakeVariance(Connection& c);
// One "ADJUSTMENT" "Stock take <day>" per counted batch whose count differs from the stock it was
// counted against, moving today's stock by that difference; then the counts are cleared.
StockTakePosting postStockTake(Connection& c, const QDate& day, qint64 userId);

} // namespace Ops

// The settings rows of the stock take: key "stock_take_count_<drug id>", value
// "<counted>;<expected>", type "stock_count".
namespace StockTakeRows {
inline const QString keyPrefix = QStringLiteral("stock_take_count_");
inline const QString type = QStringLiteral("stock_count");
QString key(qint64 drugId);
QString value(const StockCount& count);
// std::nullopt for a row that is not a count (or was damaged by hand).
std::optional<StockCount> parse(const QString& key, const QString& value);
} // namespace StockTakeRows

// The same operations as one transaction each on the worker. Live lists re-deliver after the commit.
QFuture<Drug> addDrug(AppDatabase& database, const DrugsCompanion& companion, qint64 userId);
QFuture<bool> editDrug(AppDatabase& database, const DrugsCompanion& companion, qint64 id, qint64 userId);
// `attempt` is shared by the tries of one delivery: a try after one whose outcome stayed unknown
// looks first for what that one stored, so that a delivery is never stored twice.
QFuture<DeliveryReceipt> receiveDelivery(AppDatabase& database, const DeliveryDraft& delivery, qint64 userId,
                                         std::shared_ptr<Ops::TrailEnd> attempt = {});
QFuture<StockMovement> adjustStock(AppDatabase& database, const StockAdjustment& adjustment, qint64 userId);
QFuture<WriteOffSummary> writeOffExpired(AppDatabase& database, const QList<qint64>& drugIds, qint64 userId);
QFuture<void> saveStockTakeCount(AppDatabase& database, const StockCount& count);
QFuture<void> removeStockTakeCount(AppDatabase& database, qint64 drugId);
QFuture<void> clearStockTakeCounts(AppDatabase& database);
QFuture<StockTakePosting> postStockTake(AppDatabase& database, qint64 userId);
