#include "database/operations_corrections.h"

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
    const std::optional<Sale> sale = Ops::getSaleById(c, saleId);
    if (!sale)
        throw unknownSale(saleId);
    // The flag is set only where it is still clear: a second void, from this window or another,
    // changes nothing and is refused.
    if (c.execute(QStringLiteral("UPDATE sales SET is_cancelled = 1 WHERE id = ? AND is_cancelled = 0"),
                  {saleId}) == 0)
        throw alreadyVoided(*sale);
    for (const SaleItem& item : Ops::getSaleItems(c, saleId)) {
        const std::optional<Drug> drug = Ops::getDrugById(c, item.drugId);
        if (!drug)
            continue; // deleted since the sale: nothing to put back
        const qint64 newStock = drug->quantity + item.quantity;
        Ops::updateById(c, DrugsCompanion{.quantity = newStock, .updatedAt = now}, item.drugId);
        Ops::insert(c,
                    StockMovementsCompanion{.drugId = item.drugId,
                                            .movementType = StockRules::MovementType::in,
                                            .quantity = item.quantity,
                                            .previousStock = drug->quantity,
                                            .newStock = newStock,
                                            .reason = std::optional(StockRules::Reason::voidOfSale(saleId)),
                                            .userId = userId,
                                            .movementDate = now});
    }
    Ops::queueCreditNote(c, saleId); // when the sale has a fiscal receipt
    Sale voided = *sale;
    voided.isCancelled = true;
    return voided;
}

// The kept lines keep the category and rate they were sold at; their share of the smaller
// discount, and so their VAT, is worked out anew.
void keepVat(SaleDraft& draft, const QList<SaleItem>& kept)
{
    QList<double> totals;
    for (const SaleItem& line : kept)
        totals.append(line.totalPrice);
    const QList<double> shares = Tax::spreadDiscount(totals, draft.sale.discount.value_or(0));
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (!kept[i].taxCategoryId)
            continue; // sold outside VAT
        const double rate = kept[i].taxRate.value_or(0);
        draft.items[i].taxCategoryId = kept[i].taxCategoryId;
        draft.items[i].taxRate = rate;
        draft.items[i].discountShare = shares[i];
        draft.items[i].taxAmount = Tax::inclusiveTax(totals[i] - shares[i], rate);
    }
}

void requireReason(const QString& reason)
{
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

} // namespace

namespace Ops {

std::optional<Sale> getSaleById(Connection& c, qint64 saleId)
{
    return c.selectOne<Sale>(QStringLiteral("SELECT * FROM sales WHERE id = ?"), {saleId});
}

QList<SaleItem> getSaleItems(Connection& c, qint64 saleId)
{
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

ReturnOutcome returnItems(Connection& c, qint64 saleId, const QList<ReturnedLine>& returned,
                          const QString& reason, qint64 approverId, const QDateTime& now)
{
    requireReason(reason);
    const std::optional<Sale> sale = getSaleById(c, saleId);
    if (!sale)
        throw unknownSale(saleId);
    if (sale->isCancelled)
        throw alreadyVoided(*sale);

    ReturnOutcome outcome;
    outcome.at = now;
    outcome.reason = reason;
    outcome.plan = planReturn(*sale, getSaleItems(c, saleId), returned);
    outcome.original = cancelAndRestock(c, saleId, approverId, now);

    if (outcome.plan.keepsAnything()) {
        SaleDraft draft;
        draft.sale.receiptNumber = receiptNumberAt(now);
        draft.sale.totalAmount = outcome.plan.keptSubtotal;
        draft.sale.discount = outcome.plan.keptDiscount;
        draft.sale.finalAmount = outcome.plan.keptTotal;
        draft.sale.paymentMethod = sale->paymentMethod;
        draft.sale.customerName = sale->customerName;
        draft.sale.customerPhone = sale->customerPhone;
        draft.sale.cashierId = sale->cashierId;
        draft.sale.saleDate = now;
        draft.fiscalise = isFiscalised(c, saleId);
        for (const SaleItem& line : outcome.plan.kept) {
            SaleItemsCompanion kept = SaleItemsCompanion::of(line);
            kept.id.reset();
            kept.saleId.reset();
            kept.createdAt = now;
            draft.items.append(kept);
        }
        keepVat(draft, outcome.plan.kept);
        outcome.kept = recordSale(c, draft);
    }
    outcome.activityId = logSalesActivity(
        c, approverId, SalesActivity::returnSale,
        SalesActivity::returnDetails(saleId, sale->receiptNumber, reason,
                                     outcome.kept ? std::optional(outcome.kept->id) : std::nullopt,
                                     outcome.kept ? outcome.kept->receiptNumber : QString()),
        now);
    return outcome;
}

} // namespace Ops
