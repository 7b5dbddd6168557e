#include "logic/cart.h"

#include "services/batch_order.h"
#include "util/formatting.h"

#include <algorithm>
#include <cmath>

const QString Cart::notEnoughStockMessage = QStringLiteral("Not enough stock available");
const QString Cart::emptyCartMessage = QStringLiteral("Cart is empty");

CartItem* Cart::lineOf(const Drug& batch)
{
    for (CartItem& line : m_items)
        if (line.drugId == batch.id && line.batchNumber == batch.batchNumber)
            return &line;
    return nullptr;
}

void Cart::appendLine(const Drug& batch, qint64 quantity)
{
    m_items.append(CartItem{.drugId = batch.id,
                            .drugName = batch.name,
                            .batchNumber = batch.batchNumber,
                            .quantity = quantity,
                            .unitPrice = batch.sellingPrice,
                            .totalPrice = double(quantity) * batch.sellingPrice,
                            .availableStock = batch.quantity,
                            .expiryDate = batch.expiryDate});
}

Cart::AddOutcome Cart::addToCart(const Drug& drug)
{
    if (CartItem* line = lineOf(drug)) {
        if (line->quantity >= drug.quantity)
            return AddOutcome::NotEnoughStock;
        ++line->quantity;
        line->totalPrice = double(line->quantity) * line->unitPrice;
        return AddOutcome::Added;
    }
    appendLine(drug, 1);
    return AddOutcome::Added;
}

std::optional<Drug> Cart::addFirstExpiring(QList<Drug> batches, const QDateTime& now)
{
    const std::optional<Drug> batch = firstExpiringWithRoom(std::move(batches), now);
    if (batch)
        addToCart(*batch);
    return batch;
}

bool Cart::canAdd(const Drug& batch) const
{
    if (batch.quantity < 1)
        return false;
    for (const CartItem& line : m_items)
        if (line.drugId == batch.id && line.batchNumber == batch.batchNumber)
            return line.quantity < batch.quantity;
    return true;
}

std::optional<Drug> Cart::firstExpiringWithRoom(QList<Drug> batches, const QDateTime& now) const
{
    Fefo::sort(batches, now);
    for (const Drug& batch : std::as_const(batches))
        if (canAdd(batch))
            return batch;
    return std::nullopt;
}

qint64 Cart::setQuantity(qsizetype position, qint64 quantity, QList<Drug> batches, const QDateTime& now)
{
    if (position < 0 || position >= m_items.size())
        return 0;
    if (quantity <= 0) {
        removeFromCart(position);
        return 0;
    }
    CartItem& line = m_items[position];
    const qint64 own = std::min(quantity, line.availableStock);
    line.quantity = std::max<qint64>(own, 1);
    line.totalPrice = double(line.quantity) * line.unitPrice;
    qint64 rest = quantity - own;
    const qint64 lineDrug = line.drugId;
    Fefo::sort(batches, now);
    for (const Drug& batch : std::as_const(batches)) {
        if (rest <= 0)
            break;
        if (batch.id == lineDrug || Fefo::isExpired(batch, now) || batch.quantity < 1)
            continue;
        if (CartItem* other = lineOf(batch)) {
            const qint64 room =
                std::max<qint64>(0, std::min(other->availableStock, batch.quantity) - other->quantity);
            const qint64 taken = std::min(rest, room);
            other->quantity += taken;
            other->totalPrice = double(other->quantity) * other->unitPrice;
            rest -= taken;
        } else {
            const qint64 taken = std::min(rest, batch.quantity);
            appendLine(batch, taken);
            rest -= taken;
        }
    }
    return rest;
}

void Cart::updateQuantity(qsizetype position, qint64 quantity)
{
    if (position < 0 || position >= m_items.size())
        return;
    if (quantity <= 0) {
        removeFromCart(position);
        return;
    }
    CartItem& line = m_items[position];
    if (quantity > line.availableStock)
        return;
    line.quantity = quantity;
    line.totalPrice = double(quantity) * line.unitPrice;
}

void Cart::removeFromCart(qsizetype position)
{
    if (position >= 0 && position < m_items.size())
        m_items.removeAt(position);
}

CartTotals Cart::calculateTotals(const QString& discountText) const
{
    CartTotals totals;
    for (const CartItem& line : m_items)
        totals.subtotal += line.totalPrice;
    // An empty entry is no discount; one that cannot be read counts as none on screen, and the
    // sale is refused until it is mended.
    const std::optional<double> discount = Checkout::parseDiscount(discountText);
    totals.discount = discount.value_or(0.0);
    totals.discountUnreadable = !discount && !discountText.trimmed().isEmpty();
    totals.total = totals.subtotal - totals.discount;
    return totals;
}

namespace Checkout {

std::optional<double> parseDiscount(const QString& text)
{
    return Fmt::readDecimal(text);
}

QString discountRefusal(const CartTotals& totals)
{
    if (totals.discountUnreadable)
        return Fmt::unreadableNumber;
    if (totals.discount < 0)
        return QStringLiteral("Discount cannot be negative");
    if (totals.discount > totals.subtotal)
        return QStringLiteral("Discount cannot be more than the subtotal (%1)")
            .arg(Fmt::money2(totals.subtotal));
    return {};
}

std::optional<double> parseTendered(const QString& text)
{
    return parseDiscount(text);
}

QString tenderedRefusal(const QString& tenderedText, const CartTotals& totals)
{
    if (tenderedText.trimmed().isEmpty())
        return {};
    const std::optional<double> tendered = parseTendered(tenderedText);
    if (!tendered)
        return QStringLiteral("Amount tendered is not a number");
    if (*tendered < totals.total)
        return QStringLiteral("Amount tendered (%1) is less than the total (%2)")
            .arg(Fmt::money2(*tendered), Fmt::money2(totals.total));
    return {};
}

QString receiptNumber(const QDateTime& moment)
{
    return Ops::receiptNumberAt(moment);
}

SaleDraft buildSaleDraft(const Cart& cart, const CheckoutEntries& entries, qint64 cashierId,
                         const QDateTime& moment)
{
    const CartTotals totals = cart.calculateTotals(entries.discountText);
    auto nullWhenEmpty = [](const QString& entry) {
        return entry.isEmpty() ? std::optional<QString>() : std::optional<QString>(entry);
    };
    SaleDraft draft;
    draft.sale.receiptNumber = receiptNumber(moment);
    draft.sale.totalAmount = totals.subtotal;
    draft.sale.discount = totals.discount;
    draft.sale.finalAmount = totals.total;
    draft.sale.paymentMethod = entries.paymentMethod;
    draft.sale.customerName = nullWhenEmpty(entries.customerName);
    draft.sale.customerPhone = nullWhenEmpty(entries.customerPhone);
    draft.sale.cashierId = cashierId;
    for (const CartItem& line : cart.items()) {
        SaleItemsCompanion item;
        item.drugId = line.drugId;
        item.drugName = line.drugName;
        item.batchNumber = line.batchNumber;
        item.quantity = line.quantity;
        item.unitPrice = line.unitPrice;
        item.totalPrice = line.totalPrice;
        draft.items.append(item);
    }
    return draft;
}

} // namespace Checkout
