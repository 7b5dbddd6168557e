/*
 * Corrects recorded sales, either by voiding one whole or by taking back part of it. A return is
 * built from a void: the whole sale is cancelled and restocked, and the lines the customer keeps
 * are recorded as a new sale. Both paths share one cancelling step and end with an activity row.
 * The find functions rebuild the same texts and drafts from the same arguments to tell whether an
 * earlier call was stored. Sale, movements and log row therefore have to carry the one moment
 * passed in.
 */
#include "database/operations_corrections.h"

#include "database/dispensing_schema.h"
#include "database/operations.h"
#include "database/operations_fiscal.h"
#include "database/operations_sales.h"
#include "database/sales_activity.h"
#include "database/stock_rules.h"
#include "database/tax_rules.h"

namespace {

DatabaseError unknownSale(qint64 saleId)
{
    return DatabaseError(QStringLiteral("Sale #%1 does not exist").arg(saleId));
}

AlreadyVoided alreadyVoided(const Sale& sale)
{
    return AlreadyVoided(
        QStringLiteral("Sale #%1 (%2) has already been voided").arg(sale.id).arg(sale.receiptNumber));
}

// Sets the flag and puts every line's units back; gives the sale as it was read before.
Sale cancelAndRestock(Connection& c, qint64 saleId, qint64 userId, const QDateTime& now)
{
    // Read before the update, because an update that changes no row cannot tell an unknown sale
    // from one already voided.
    const std::optional<Sale> sale = Ops::getSaleById(c, saleId);
    if (!sale)
        throw unknownSale(saleId);
    // The flag is set only where it is still clear: a second void, from this window or another,
    // changes nothing and is refused.
    if (c.execute(QStringLiteral("UPDATE sales SET is_cancelled = 1 WHERE id = ? AND is_cancelled = 0"),
                  {saleId}) == 0)
        throw alreadyVoided(*sale);
    // The drug is read afresh for each line, so two lines of one drug add up: stock 10 with lines
    // of 2 and 3 goes to 12, then from 12 to 15.
    for (const SaleItem& item : Ops::getSaleItems(c, saleId)) {
        const std::optional<Drug> drug = Ops::getDrugById(c, item.drugId);
        if (!drug)
            continue; // deleted since the sale: nothing to put back
        const qint64 newStock = drug->quantity + item.quantity;
        Ops::updateById(c, DrugsCompanion{.quantity = newStock, .updatedAt = now}, item.drugId);
        Ops::recordMovement(
            c,
            StockMovementsCompanion{.drugId = item.drugId,
                                    .movementType = StockRules::MovementType::in,
                                    .quantity = item.quantity,
                                    .previousStock = drug->quantity,
                                    .newStock = newStock,
                                    .reason = std::optional(StockRules::Reason::voidOfSale(saleId)),
                                    .userId = userId,
                                    .movementDate = now},
            DrugRegister::Context{.saleId = saleId, .reversesSupply = true});
    }
    // The registers keep the supply and say that it came back.
    Ops::reverseSupplies(c, saleId, userId, now);
    Ops::queueCreditNote(c, saleId); // when the sale has a fiscal receipt
    // The copy was read before the update, so its flag is set by hand to match the stored row.
    Sale voided = *sale;
    voided.isCancelled = true;
    return voided;
}

// What the kept lines of a return carry over from their sale: its patient, its prescription and
// their directions; the approver of the return answers for the supply that stays.
DispensingDraft keptDispensing(Connection& c, const Sale& sale, const QList<SaleItem>& kept,
                               qint64 approverId)
{
    DispensingDraft d;
    // This flag makes checkSupply ask for no new prescription and recordPrescription hand back the
    // existing one.
    d.keptFromReturn = true;
    d.approverId = approverId;
    if (!DispensingSchema::isKept(c))
        return d;
    c.forEachRow(QStringLiteral("SELECT patient_id FROM sales WHERE id = ? AND patient_id IS NOT NULL"),
                 {sale.id}, nullptr, [&](const Row& row) { d.patientId = row.integer(0); });
    c.forEachRow(QStringLiteral("SELECT id FROM prescriptions WHERE sale_id = ? ORDER BY id LIMIT 1"),
                 {sale.id}, nullptr, [&](const Row& row) { d.existingPrescriptionId = row.integer(0); });
    // Directions are tied to the line's position in the kept list, which is also its position in
    // the new draft. Reordering either list would put directions on the wrong drug.
    for (qsizetype i = 0; i < kept.size(); ++i)
        c.forEachRow(
            QStringLiteral("SELECT directions_typed, directions FROM dispensings WHERE sale_item_id = ?"),
            {kept[i].id}, nullptr, [&](const Row& row) {
                d.directions.append({i, row.text(0), row.text(1)});
            });
    return d;
}

// The kept lines keep the category and rate they were sold at; their share of the smaller
// discount, and so their VAT, is worked out anew.
void keepVat(SaleDraft& draft, const QList<SaleItem>& kept)
{
    QList<double> totals;
    for (const SaleItem& line : kept)
        totals.append(line.totalPrice);
    // Spreads the discount of the new sale, not of the returned one, so the draft must already
    // hold it.
    const QList<double> shares = Tax::spreadDiscount(totals, draft.sale.discount.value_or(0));
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (!kept[i].taxCategoryId)
            continue; // sold outside VAT
        const double rate = kept[i].taxRate.value_or(0);
        draft.items[i].taxCategoryId = kept[i].taxCategoryId;
        draft.items[i].taxRate = rate;
        draft.items[i].discountShare = shares[i];
        // The tax is taken out of what was paid for the line: a total of 120 with a discount share
        // of 5 is taxed on 115.
        draft.items[i].taxAmount = Tax::inclusiveTax(totals[i] - shares[i], rate);
    }
}

void requireReason(const QString& reason)
{
    // Spaces alone do not count as a reason.
    if (reason.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("A reason is required"));
}

qint64 logSalesActivity(Connection& c, qint64 userId, const QString& action, const QString& details,
                        const QDateTime& now)
{
    return Ops::logActivity(c, ActivityLogsCompanion{.userId = userId,
                                                     .action = action,
                                                     .module = SalesActivity::module,
                                                     .details = std::optional(details),
                                                     .timestamp = now});
}

// The new sale of the lines a return keeps: same cashier, customer and payment method, dated now;
// fiscalised as the returned sale was, each line at the category and rate it was sold at.
SaleDraft keptSaleDraft(Connection& c, const Sale& sale, const SaleReturnPlan& plan, qint64 approverId,
                        const QDateTime& now)
{
    // Built once to record the new sale and again by findReturn to look for it. Everything has to
    // come from the arguments and the stored sale; reading the clock here would make the second
    // draft differ.
    SaleDraft draft;
    draft.sale.receiptNumber = Ops::receiptNumberAt(now);
    draft.sale.totalAmount = plan.keptSubtotal;
    draft.sale.discount = plan.keptDiscount;
    draft.sale.finalAmount = plan.keptTotal;
    draft.sale.paymentMethod = sale.paymentMethod;
    draft.sale.customerName = sale.customerName;
    draft.sale.customerPhone = sale.customerPhone;
    draft.sale.cashierId = sale.cashierId;
    draft.sale.saleDate = now;
    for (const SaleItem& line : plan.kept) {
        SaleItemsCompanion kept = SaleItemsCompanion::of(line);
        // The copied line must not keep the identity of the old one: it becomes a new row under a
        // new sale.
        kept.id.reset();
        kept.saleId.reset();
        kept.createdAt = now;
        draft.items.append(kept);
    }
    draft.dispensing = keptDispensing(c, sale, plan.kept, approverId);
    draft.fiscalise = Ops::isFiscalised(c, sale.id);
    // Comes last, since it needs the draft's discount and its items, one for each kept line in the
    // same order.
    keepVat(draft, plan.kept);
    return draft;
}

QString returnDetails(const Sale& sale, const QString& reason, const std::optional<Sale>& kept)
{
    // Used both to write the log row and to search for it by exact text, so any change in wording
    // applies to both.
    return SalesActivity::returnDetails(sale.id, sale.receiptNumber, reason,
                                        kept ? std::optional(kept->id) : std::nullopt,
                                        kept ? kept->receiptNumber : QString());
}

} // namespace

namespace Ops {

std::optional<Sale> getSaleById(Connection& c, qint64 saleId)
{
    // Voided sales are found too, which the cash-up and the find functions depend on.
    return c.selectOne<Sale>(QStringLiteral("SELECT * FROM sales WHERE id = ?"), {saleId});
}

QList<SaleItem> getSaleItems(Connection& c, qint64 saleId)
{
    // The fixed order gives a repeated plan the same lines in the same sequence.
    return c.select<SaleItem>(QStringLiteral("SELECT * FROM sale_items WHERE sale_id = ? ORDER BY id"),
                              {saleId});
}

VoidOutcome voidSale(Connection& c, qint64 saleId, const QString& reason, qint64 approverId,
                     const QDateTime& now)
{
    requireReason(reason);
    VoidOutcome outcome;
    outcome.sale = cancelAndRestock(c, saleId, approverId, now);
    outcome.activityId =
        logSalesActivity(c, approverId, SalesActivity::voidSale,
                         SalesActivity::voidDetails(saleId, outcome.sale.receiptNumber, reason), now);
    return outcome;
}

std::optional<VoidOutcome> findVoid(Connection& c, qint64 saleId, const QString& reason, qint64 approverId,
                                    const QDateTime& now)
{
    const std::optional<Sale> sale = getSaleById(c, saleId);
    if (!sale || !sale->isCancelled)
        return std::nullopt;
    // The sale being voided is not enough, since someone else may have done it. Approver, reason
    // and moment must all match the row.
    const QVariant activityId = c.scalar(
        QStringLiteral("SELECT id FROM activity_logs WHERE user_id = ? AND action = ? AND details = ? AND "
                       "timestamp = ?"),
        {approverId, SalesActivity::voidSale, SalesActivity::voidDetails(saleId, sale->receiptNumber, reason),
         now});
    if (activityId.isNull())
        return std::nullopt;
    return VoidOutcome{*sale, activityId.toLongLong()};
}

ReturnOutcome returnItems(Connection& c, qint64 saleId, const QList<ReturnedLine>& returned,
                          const QString& reason, qint64 approverId, const QDateTime& now)
{
    requireReason(reason);
    const std::optional<Sale> sale = getSaleById(c, saleId);
    if (!sale)
        throw unknownSale(saleId);
    // Checked before planning, so a voided sale is reported as such and not as a problem with the
    // quantities.
    if (sale->isCancelled)
        throw alreadyVoided(*sale);

    ReturnOutcome outcome;
    outcome.at = now;
    outcome.reason = reason;
    // Planned while nothing has been written yet, so a refused quantity leaves the sale untouched.
    outcome.plan = planReturn(*sale, getSaleItems(c, saleId), returned);
    outcome.original = cancelAndRestock(c, saleId, approverId, now);

    // The void has put all units back by now, and the new sale takes the kept ones out again. With
    // 5 sold, 2 returned and a stock of 10, the stock goes to 15 and then to 12.
    if (outcome.plan.keepsAnything())
        outcome.kept = recordSale(c, keptSaleDraft(c, *sale, outcome.plan, approverId, now));
    // Logged last because the text names the new sale, whose id exists only once it is recorded.
    outcome.activityId = logSalesActivity(c, approverId, SalesActivity::returnSale,
                                          returnDetails(*sale, reason, outcome.kept), now);
    return outcome;
}

std::optional<ReturnOutcome> findReturn(Connection& c, qint64 saleId, const QList<ReturnedLine>& returned,
                                        const QString& reason, qint64 approverId, const QDateTime& now)
{
    std::optional<Sale> sale = getSaleById(c, saleId);
    if (!sale || !sale->isCancelled)
        return std::nullopt;
    ReturnOutcome outcome;
    outcome.at = now;
    outcome.reason = reason;
    // Copied before the flag is cleared below, so the outcome shows the sale as voided.
    outcome.original = *sale;
    sale->isCancelled = false; // as the return found it
    outcome.plan = planReturn(*sale, getSaleItems(c, saleId), returned);
    if (outcome.plan.keepsAnything()) {
        outcome.kept = findRecordedSale(c, keptSaleDraft(c, *sale, outcome.plan, approverId, now));
        // A return that keeps lines counts as stored only if their new sale is there as well.
        if (!outcome.kept)
            return std::nullopt;
    }
    const QVariant activityId = c.scalar(
        QStringLiteral("SELECT id FROM activity_logs WHERE user_id = ? AND action = ? AND details = ? AND "
                       "timestamp = ?"),
        {approverId, SalesActivity::returnSale, returnDetails(*sale, reason, outcome.kept), now});
    if (activityId.isNull())
        return std::nullopt;
    outcome.activityId = activityId.toLongLong();
    return outcome;
}

} // namespace Ops
