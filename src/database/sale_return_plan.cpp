#include "database/sale_return_plan.h"

#include "database/pack_levels.h"
#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

SaleItem withQuantity(SaleItem item, qint64 quantity)
{
    // A whole line keeps its stored total; a part is priced at the line's unit price.
    if (quantity != item.quantity)
        item.totalPrice = double(quantity) * item.unitPrice;
    item.quantity = quantity;
    return item;
}

} // namespace

SaleReturnPlan planReturn(const Sale& sale, const QList<SaleItem>& items, const QList<ReturnedLine>& returned)
{
    QHash<qint64, qint64> back;
    for (const ReturnedLine& line : returned) {
        const auto item =
            std::find_if(items.begin(), items.end(), [&](const SaleItem& i) { return i.id == line.itemId; });
        if (item == items.end())
            throw ReturnRefused(
                QStringLiteral("Item #%1 is not part of Sale #%2").arg(line.itemId).arg(sale.id));
        if (back.contains(line.itemId))
            throw ReturnRefused(QStringLiteral("%1 is named twice in the return").arg(item->drugName));
        if (line.quantity < 0)
            throw ReturnRefused(QStringLiteral("A returned quantity cannot be negative"));
        if (line.quantity > item->quantity)
            throw ReturnRefused(
                QStringLiteral("Only %1 of %2 were sold").arg(item->quantity).arg(item->drugName));
        if (const qint64 size = Units::soldUnitSize(*item); line.quantity % size != 0)
            throw ReturnRefused(QStringLiteral("%1 was sold in %2 of %3: return whole ones")
                                    .arg(item->drugName, Units::plural(*item->packName))
                                    .arg(size));
        back.insert(line.itemId, line.quantity);
    }

    SaleReturnPlan plan;
    for (const SaleItem& item : items) {
        const qint64 returnedUnits = back.value(item.id, 0);
        if (returnedUnits > 0)
            plan.returned.append(withQuantity(item, returnedUnits));
        if (item.quantity - returnedUnits > 0) {
            plan.kept.append(withQuantity(item, item.quantity - returnedUnits));
            plan.keptSubtotal += plan.kept.last().totalPrice;
        }
    }
    if (plan.returned.isEmpty())
        throw ReturnRefused(QStringLiteral("Choose at least one item to return"));

    if (sale.totalAmount > 0 && sale.discount > 0 && plan.keptSubtotal > 0) {
        const double scaled = std::round(sale.discount * plan.keptSubtotal / sale.totalAmount);
        plan.keptDiscount = std::clamp(scaled, 0.0, plan.keptSubtotal);
    }
    plan.keptTotal = plan.keptSubtotal - plan.keptDiscount;
    plan.refund = sale.finalAmount - plan.keptTotal;
    return plan;
}
