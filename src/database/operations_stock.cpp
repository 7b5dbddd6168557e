/*
 * Changes the stock of drug batches through deliveries, adjustments, expiry write-offs and stock
 * takes, and writes the movement that explains a changed quantity beside it. The Ops functions
 * work on a Connection inside the caller's transaction and throw DatabaseError to refuse, so a
 * refusal halfway relies on that transaction to undo the rows already written. The functions at
 * the end wrap them as jobs of AppDatabase. Most changes read the drug row first and hand it to
 * changeStock, which takes the old stock from it. Counts of a running stock take wait as rows of
 * the settings table until postStockTake turns them into adjustments and clears them.
 */
#include "database/operations_stock.h"

#include "database/app_database.h"
#include "database/database_error.h"
#include "database/operations.h"
#include "database/operations_dispensing.h"
#include "database/operations_orders.h"
#include "database/operations_tax.h"
#include "database/pack_levels.h"
#include "database/stock_rules.h"
#include "util/clock.h"

#include <QHash>
#include <cmath>

namespace {

// LIKE with '!' as its escape character, so that the underscores of the prefix match only
// themselves (both SQLite and PostgreSQL take this form).
const QString countKeyPattern = QStringLiteral("stock!_take!_count!_%");
// Shared by the reading and the clearing of the counts, so that both match the same rows; the
// placeholder takes countKeyPattern.
const QString countRowsWhere = QStringLiteral("\"key\" LIKE ? ESCAPE '!'");

// The number is needed beside the name because several drug rows can bear one name, one for each
// batch.
QString batchLabel(const Drug& drug)
{
    return QStringLiteral("%1 (batch %2)").arg(drug.name, drug.batchNumber);
}

// Reads the row afresh or throws the caller's text, which can so name the delivery line or the
// chosen batch. The copy returned holds the stock before the change, which callers go on using
// after they have written the new one.
Drug requireDrug(Connection& c, qint64 id, const QString& missing)
{
    const std::optional<Drug> drug = Ops::getDrugById(c, id);
    if (!drug)
        throw DatabaseError(missing);
    return *drug;
}

} // namespace

namespace StockTakeRows {

// The drug id stands only in the key, not in the value, so parse needs both texts to rebuild a
// count.
QString key(qint64 drugId)
{
    return keyPrefix + QString::number(drugId);
}

// Counted first, expected second, the order parse reads them in: 12 counted where 15 were expected
// gives "12;15".
QString value(const StockCount& count)
{
    return QStringLiteral("%1;%2").arg(count.counted).arg(count.expected);
}

// Gives none for whatever key and value would not have written, so a damaged settings row is
// passed over rather than read as a count of 0. "12;15" parses; "12", "12;x" and "-1;15" do not.
std::optional<StockCount> parse(const QString& key, const QString& value)
{
    if (!key.startsWith(keyPrefix))
        return std::nullopt;
    // A separate flag for each number, as toLongLong gives 0 on failure, which is also a valid
    // count.
    bool idOk = false, countedOk = false, expectedOk = false;
    StockCount count;
    count.drugId = QStringView(key).mid(keyPrefix.size()).toLongLong(&idOk);
    const QStringList parts = value.split(QLatin1Char(';'));
    if (parts.size() != 2)
        return std::nullopt;
    count.counted = parts[0].toLongLong(&countedOk);
    count.expected = parts[1].toLongLong(&expectedOk);
    // The expected figure may be negative, the counted one may not, the same limit that
    // saveStockTakeCount sets.
    if (!idOk || !countedOk || !expectedOk || count.counted < 0)
        return std::nullopt;
    return count;
}

} // namespace StockTakeRows

namespace Ops {

// Sets the stock to newStock and records the step from drug.quantity. The drug must be the row as
// it stands in this transaction: an older copy would give the movement a wrong previous stock and
// overwrite changes made since. A negative newStock is not refused here; callers check it
// beforehand.
StockMovement changeStock(Connection& c, const Drug& drug, qint64 newStock, const QString& movementType,
                          const QString& reason, qint64 userId)
{
    updateById(c, DrugsCompanion{.quantity = newStock, .updatedAt = Clock::now()}, drug.id);
    const qint64 change = newStock - drug.quantity;
    // Adjustments keep their sign because they go both ways; for other types the type tells the
    // direction. From 10 to 7 is -3 as an adjustment and 3 otherwise.
    const qint64 quantity = movementType == StockRules::MovementType::adjustment ? change : std::abs(change);
    return recordMovement(c, StockMovementsCompanion{.drugId = drug.id,
                                                     .movementType = movementType,
                                                     .quantity = quantity,
                                                     .previousStock = drug.quantity,
                                                     .newStock = newStock,
                                                     .reason = std::optional(reason),
                                                     .userId = userId});
}

// Judges the opening stock by the stored row, not by the companion, which may leave the quantity
// out. A drug stored with no stock gets no movement.
Drug addDrug(Connection& c, const DrugsCompanion& companion, qint64 userId)
{
    Drug stored = createDrug(c, companion);
    if (stored.quantity > 0) {
        recordMovement(c, StockMovementsCompanion{.drugId = stored.id,
                                                  .movementType = StockRules::MovementType::in,
                                                  .quantity = stored.quantity,
                                                  .previousStock = 0,
                                                  .newStock = stored.quantity,
                                                  .reason = std::optional(StockRules::Reason::openingStock),
                                                  .userId = userId});
    }
    return stored;
}

// Gives false, with nothing noted or recorded, when updateDrug reports no update. A movement is
// written only when the companion sets a quantity that differs from the stored one.
bool editDrug(Connection& c, const DrugsCompanion& companion, qint64 id, qint64 userId)
{
    // Must be read before updateDrug overwrites it; an edit that leaves the quantity out needs no
    // old figure.
    const std::optional<Drug> before = companion.quantity ? getDrugById(c, id) : std::nullopt;
    // The register's view of the batch, taken before the update as well, so that noteBatchEdit can
    // compare both states.
    const DrugRegister::Batch onPageBefore = registerBatch(c, id);
    if (!updateDrug(c, companion, id))
        return false;
    noteBatchEdit(c, onPageBefore, registerBatch(c, id), userId);
    // The difference is signed: an edit from 20 to 15 records -5.
    if (before && *companion.quantity != before->quantity) {
        const qint64 now = *companion.quantity;
        recordMovement(
            c, StockMovementsCompanion{.drugId = id,
                                       .movementType = StockRules::MovementType::adjustment,
                                       .quantity = now - before->quantity,
                                       .previousStock = before->quantity,
                                       .newStock = now,
                                       .reason = std::optional(StockRules::Reason::editedInDrugEditor),
                                       .userId = userId});
    }
    return true;
}

// Takes the lines in order, each one raising an existing batch or creating a new one, and then
// writes the delivery itself. Lines are checked as they are reached, so a bad third line throws
// after the first two were stored, and only the caller's rollback removes them.
DeliveryReceipt receiveDelivery(Connection& c, const DeliveryDraft& delivery, qint64 userId)
{
    if (delivery.reference.trimmed().isEmpty())
        throw DatabaseError(
            QStringLiteral("Enter the delivery's reference (invoice or delivery note number)"));
    if (delivery.lines.isEmpty())
        throw DatabaseError(QStringLiteral("Add at least one line to the delivery"));
    const QString reason = StockRules::Reason::delivery(delivery.reference);
    const std::optional<qint64> supplierId = checkDeliveryLinks(c, delivery);
    const std::optional<Supplier> supplier = supplierId ? getSupplier(c, *supplierId) : std::nullopt;
    // Grows in step with receipt.batchIds, one entry for each line in line order; recordDelivery
    // receives the two lists together, so every branch must append to both.
    QList<double> unitCosts;
    DeliveryReceipt receipt;
    for (qsizetype i = 0; i < delivery.lines.size(); ++i) {
        const DeliveryLine& line = delivery.lines[i];
        const QString at = QStringLiteral("Line %1: ").arg(i + 1);
        if (line.quantity <= 0)
            throw DatabaseError(at + QStringLiteral("the quantity must be more than 0"));
        // Read anew for each line, so two lines for one batch add up: with 10 in stock, lines of 5
        // and 3 give 15 and then 18. For a new batch this row is the template that is copied.
        const Drug drug = requireDrug(c, line.drugId, at + QStringLiteral("the batch was deleted meanwhile"));
        if (!line.newBatch) {
            changeStock(c, drug, drug.quantity + line.quantity, StockRules::MovementType::in, reason, userId);
            receipt.batchIds.append(drug.id);
            // A line for an existing batch is costed at the price that batch already has, which
            // the delivery leaves unchanged.
            unitCosts.append(drug.buyingPrice);
        } else {
            const DeliveryLine::NewBatch& batch = *line.newBatch;
            if (batch.batchNumber.trimmed().isEmpty())
                throw DatabaseError(at + QStringLiteral("enter the new batch's number"));
            if (!batch.expiryDate.isValid())
                throw DatabaseError(at + QStringLiteral("choose the new batch's expiry date"));
            // NaN compares false with everything, so the tests against 0 alone would let it
            // through.
            if (!std::isfinite(batch.buyingPrice) || !std::isfinite(batch.sellingPrice) ||
                batch.buyingPrice < 0 || batch.sellingPrice < 0)
                throw DatabaseError(at + QStringLiteral("the prices must be 0 or more"));
            // Also catches a number used twice within one delivery, since the earlier line's batch
            // is already inserted when the later one is checked.
            const bool exists =
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM drugs WHERE name = ? AND batch_number = ?"),
                         {drug.name, batch.batchNumber})
                    .toLongLong() > 0;
            if (exists)
                throw DatabaseError(at +
                                    QStringLiteral("%1 already has a batch %2; add the units to that batch")
                                        .arg(drug.name, batch.batchNumber));
            // Starts from the whole template row so that fields not set below carry over. The id
            // and the timestamps are unset because they belong to the old batch; keeping the id
            // would clash with the template's row.
            DrugsCompanion copy = DrugsCompanion::of(drug);
            copy.id.reset();
            copy.createdAt.reset();
            copy.updatedAt.reset();
            copy.batchNumber = batch.batchNumber;
            copy.buyingPrice = batch.buyingPrice;
            copy.sellingPrice = batch.sellingPrice;
            copy.quantity = line.quantity;
            copy.expiryDate = batch.expiryDate;
            copy.supplier = supplier ? supplier->name : drug.supplier;
            // The delivery's supplier gives its phone, or its email when it has no phone. Without
            // a supplier the batch keeps the template's contact.
            copy.supplierContact = supplier ? supplier->phone.has_value() ? supplier->phone : supplier->email
                                            : drug.supplierContact;
            // Sees only the copy and the rounding step, so it has to run after the new prices are
            // set and before the row is stored.
            PackPrices::follow(copy, delivery.priceRoundingStep);
            const Drug created = createDrug(c, copy);
            // These facts are not part of the copied drugs row, and they need the new id, so they
            // follow the insert.
            copyDispensingFacts(c, drug.id, created.id);
            recordMovement(c, StockMovementsCompanion{.drugId = created.id,
                                                      .movementType = StockRules::MovementType::in,
                                                      .quantity = line.quantity,
                                                      .previousStock = 0,
                                                      .newStock = line.quantity,
                                                      .reason = std::optional(reason),
                                                      .userId = userId});
            if (supplier)
                setDrugSupplier(c, created.id, supplier->id);
            receipt.batchIds.append(created.id);
            unitCosts.append(batch.buyingPrice);
            ++receipt.newBatches;
        }
        receipt.units += line.quantity;
    }
    // Comes after the loop because it needs the batch and the cost of every line.
    receipt.deliveryId = recordDelivery(c, delivery, receipt.batchIds, unitCosts, userId);
    if (delivery.inputVat != 0)
        recordInputVat(c,
                       {delivery.reference.trimmed(), supplier ? supplier->name : QString(),
                        delivery.inputVat, Clock::now()},
                       userId);
    return receipt;
}

// COALESCE gives 0 for an empty table. Any row with a higher id was not there at this reading,
// which is how findDelivery tells an attempt's rows from older ones; the final true marks the
// reading as taken.
TrailEnd trailEnd(Connection& c)
{
    return {c.scalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM stock_movements")).toLongLong(),
            c.scalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM drugs")).toLongLong(), true};
}

// Recognises a stored delivery by its trail: receiveDelivery writes one "in" movement for each
// line, in line order, so the movements past the mark must match the draft in number and, one by
// one, in quantity. Otherwise the result is none. The receipt is rebuilt from these rows. Reads
// only.
std::optional<DeliveryReceipt> findDelivery(Connection& c, const DeliveryDraft& delivery, qint64 userId,
                                            const TrailEnd& end)
{
    const QList<StockMovement> moves = c.select<StockMovement>(
        QStringLiteral("SELECT * FROM stock_movements WHERE id > ? AND user_id = ? AND reason = ? AND "
                       "movement_type = ? ORDER BY id"),
        {end.movementId, userId, StockRules::Reason::delivery(delivery.reference),
         StockRules::MovementType::in});
    if (moves.size() != delivery.lines.size())
        return std::nullopt;
    DeliveryReceipt receipt;
    for (qsizetype i = 0; i < moves.size(); ++i) {
        if (moves[i].quantity != delivery.lines[i].quantity)
            return std::nullopt;
        receipt.batchIds.append(moves[i].drugId);
        receipt.units += moves[i].quantity;
        // A batch above the mark was created after it was read: with the mark at 40, batch 41
        // counts as new and batch 12 as topped up.
        if (moves[i].drugId > end.drugId)
            ++receipt.newBatches;
    }
    // Its row was written in the same transaction as the movements: the user's newest of that reference.
    receipt.deliveryId =
        c.scalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM deliveries WHERE reference = ? "
                                "AND received_by = ?"),
                 {delivery.reference.trimmed(), userId})
            .toLongLong();
    return receipt;
}

// Subtract takes units away, the other mode sets the stock to the quantity given. With 20 in
// stock, subtracting 5 and setting 15 both end at 15 and record -5.
StockMovement adjustStock(Connection& c, const StockAdjustment& adjustment, qint64 userId)
{
    if (adjustment.reason.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("Enter the reason for the adjustment"));
    const Drug drug = requireDrug(c, adjustment.drugId, QStringLiteral("This batch was deleted meanwhile"));
    qint64 newStock = 0;
    if (adjustment.mode == StockAdjustment::Mode::Subtract) {
        if (adjustment.quantity <= 0)
            throw DatabaseError(QStringLiteral("The quantity must be more than 0"));
        newStock = drug.quantity - adjustment.quantity;
        if (newStock < 0)
            throw DatabaseError(
                QStringLiteral("Only %1 units are in stock: taking %2 away would leave negative stock")
                    .arg(drug.quantity)
                    .arg(adjustment.quantity));
    } else {
        if (adjustment.quantity < 0)
            throw DatabaseError(QStringLiteral("The stock cannot be set below 0"));
        newStock = adjustment.quantity;
        // Setting the same figure would record a movement of 0; subtracting cannot, as its
        // quantity is above 0.
        if (newStock == drug.quantity)
            throw DatabaseError(
                QStringLiteral("The stock is already %1: there is nothing to adjust").arg(newStock));
    }
    return changeStock(c, drug, newStock, StockRules::MovementType::adjustment, adjustment.reason, userId);
}

// Empties the chosen batches and sums up what was lost. A batch that is missing or not yet expired
// throws, so the caller's transaction writes off the whole choice or none of it.
WriteOffSummary writeOffExpired(Connection& c, const QList<qint64>& drugIds, const QDateTime& now,
                                qint64 userId)
{
    WriteOffSummary summary;
    for (qint64 id : drugIds) {
        const Drug drug = requireDrug(c, id, QStringLiteral("A chosen batch was deleted meanwhile"));
        // A batch whose expiry is exactly now counts as expired.
        if (drug.expiryDate > now)
            throw DatabaseError(batchLabel(drug) + QStringLiteral(" has not expired"));
        // Also covers an id listed twice: the second reading finds 0 left, so its units are not
        // summed again.
        if (drug.quantity <= 0)
            continue;
        changeStock(c, drug, 0, StockRules::MovementType::adjustment, StockRules::Reason::expired, userId);
        ++summary.batches;
        // The drug is a copy read before the change, so it still holds the units removed: 12 units
        // at 2.50 add 12 and 30.
        summary.units += drug.quantity;
        summary.buyingValue += double(drug.quantity) * drug.buyingPrice;
    }
    return summary;
}

QList<StockCount> getStockTakeCounts(Connection& c)
{
    QList<StockCount> counts;
    c.forEachRow(QStringLiteral("SELECT \"key\", value FROM settings WHERE ") + countRowsWhere,
                 {countKeyPattern}, nullptr, [&](const Row& row) {
                     if (const auto count = StockTakeRows::parse(row.text(0), row.text(1)))
                         counts.append(*count);
                 });
    // Sorted by number here because the keys are text, in which drug 10 would come before drug 9.
    std::sort(counts.begin(), counts.end(),
              [](const StockCount& a, const StockCount& b) { return a.drugId < b.drugId; });
    return counts;
}

// Stores the expected stock along with the count, so that later sales do not alter the variance
// found at counting time.
void saveStockTakeCount(Connection& c, const StockCount& count)
{
    if (count.counted < 0)
        throw DatabaseError(QStringLiteral("A count cannot be below 0"));
    setSetting(c, StockTakeRows::key(count.drugId), StockTakeRows::value(count), StockTakeRows::type);
}

// A batch that has no count is no error: the statement then deletes nothing.
void removeStockTakeCount(Connection& c, qint64 drugId)
{
    c.execute(QStringLiteral("DELETE FROM settings WHERE \"key\" = ?"), {StockTakeRows::key(drugId)});
}

// Goes by the key alone, so it also removes rows whose value parse would reject.
void clearStockTakeCounts(Connection& c)
{
    c.execute(QStringLiteral("DELETE FROM settings WHERE ") + countRowsWhere, {countKeyPattern});
}

// Joins the counts with the drugs' names and present buying prices, in id order. A count whose
// drug no longer exists gives no line. Batches counted as expected are included, with no variance.
QList<VarianceLine> stockTakeVariance(Connection& c)
{
    QHash<qint64, StockCount> counts;
    for (const StockCount& count : getStockTakeCounts(c))
        counts.insert(count.drugId, count);
    QList<VarianceLine> lines;
    // Without counts the pass over the catalogue could find nothing.
    if (counts.isEmpty())
        return lines;
    // One pass over the catalogue instead of a look-up per count: a count of a large shop holds
    // thousands of batches.
    c.forEachRow(QStringLiteral("SELECT id, name, batch_number, buying_price FROM drugs ORDER BY id"), {},
                 nullptr, [&](const Row& row) {
                     const auto count = counts.constFind(row.integer(0));
                     if (count == counts.cend())
                         return;
                     lines.append(VarianceLine{.drugId = count->drugId,
                                               .drugName = row.text(1),
                                               .batchNumber = row.text(2),
                                               .expected = count->expected,
                                               .counted = count->counted,
                                               .buyingPrice = row.real(3)});
                 });
    return lines;
}

// Applies each variance to the present stock rather than setting the counted figure, so that sales
// made since the count stay deducted. A variance of -3 on a stock that has meanwhile gone from 15
// to 13 gives 10.
StockTakePosting postStockTake(Connection& c, const QDate& day, qint64 userId)
{
    StockTakePosting posting;
    posting.postedAt = Clock::now();
    posting.lines = stockTakeVariance(c);
    // Also reached when counts exist but all their drugs are gone.
    if (posting.lines.isEmpty())
        throw DatabaseError(QStringLiteral("No batch has been counted yet"));
    const QString reason = StockRules::Reason::stockTake(day);
    for (const VarianceLine& line : std::as_const(posting.lines)) {
        // Needs no movement, yet the line stays in the posting and its count is cleared with the
        // others.
        if (line.variance() == 0)
            continue;
        const Drug drug =
            requireDrug(c, line.drugId, QStringLiteral("A counted batch was deleted meanwhile"));
        const qint64 newStock = drug.quantity + line.variance();
        // Happens when more was sold since the count than the variance leaves: -3 on a remaining
        // stock of 2 would give -1.
        if (newStock < 0)
            throw DatabaseError(
                batchLabel(drug) +
                QStringLiteral(
                    ": the count would leave negative stock after the sales since; count it again"));
        changeStock(c, drug, newStock, StockRules::MovementType::adjustment, reason, userId);
        ++posting.adjustments;
    }
    // Last, so that a throw above leaves the counts in place; in one transaction with the
    // adjustments, they cannot be posted twice.
    clearStockTakeCounts(c);
    return posting;
}

} // namespace Ops

// The drug and its opening movement commit together. The job captures its arguments by value, here
// and below, because it may run after the caller has returned.
QFuture<Drug> addDrug(AppDatabase& database, const DrugsCompanion& companion, qint64 userId)
{
    return database.transaction([=](Connection& c) { return Ops::addDrug(c, companion, userId); });
}

QFuture<bool> editDrug(AppDatabase& database, const DrugsCompanion& companion, qint64 id, qint64 userId)
{
    return database.transaction([=](Connection& c) { return Ops::editDrug(c, companion, id, userId); });
}

// The caller may keep the attempt and pass it again with the same delivery; its mark then lets the
// look-up find what the earlier try stored.
QFuture<DeliveryReceipt> receiveDelivery(AppDatabase& database, const DeliveryDraft& delivery, qint64 userId,
                                         std::shared_ptr<Ops::TrailEnd> attempt)
{
    // A delivery whose answer was lost with the server is found by its movements past the trail's
    // end that its try read.
    const std::shared_ptr<Ops::TrailEnd> end =
        attempt ? std::move(attempt) : std::make_shared<Ops::TrailEnd>();
    // Read before the job is queued, because the try itself sets the mark through the shared
    // pointer; a fresh mark means a first attempt.
    const bool repeat = end->taken;
    return database.transactionOnce(
        [=](Connection& c) {
            *end = Ops::trailEnd(c);
            return Ops::receiveDelivery(c, delivery, userId);
        },
        [=](Connection& c) { return Ops::findDelivery(c, delivery, userId, *end); }, repeat);
}

QFuture<StockMovement> adjustStock(AppDatabase& database, const StockAdjustment& adjustment, qint64 userId)
{
    return database.transaction([=](Connection& c) { return Ops::adjustStock(c, adjustment, userId); });
}

// The moment is fixed at the call, so all batches are judged by the same time however long the job
// waits.
QFuture<WriteOffSummary> writeOffExpired(AppDatabase& database, const QList<qint64>& drugIds, qint64 userId)
{
    const QDateTime now = Clock::now();
    return database.transaction([=](Connection& c) { return Ops::writeOffExpired(c, drugIds, now, userId); });
}

QFuture<void> saveStockTakeCount(AppDatabase& database, const StockCount& count)
{
    return database.transaction([=](Connection& c) { Ops::saveStockTakeCount(c, count); });
}

// A single DELETE is whole by itself, so it needs no transaction around it.
QFuture<void> removeStockTakeCount(AppDatabase& database, qint64 drugId)
{
    return database.run([=](Connection& c) { Ops::removeStockTakeCount(c, drugId); });
}

QFuture<void> clearStockTakeCounts(AppDatabase& database)
{
    return database.transaction([](Connection& c) { Ops::clearStockTakeCounts(c); });
}

// The day is taken at the call, so a job that runs after midnight still names the day on which the
// posting was asked for.
QFuture<StockTakePosting> postStockTake(AppDatabase& database, qint64 userId)
{
    const QDate day = Clock::today();
    return database.transaction([=](Connection& c) { return Ops::postStockTake(c, day, userId); });
}
