#include "logic/cart.h"

#include "util/formatting.h"

#include <QRegularExpression>
#include <cmath>

const QString Cart::notEnoughStockMessage = QStringLiteral("Not enough stock available");
const QString Cart::emptyCartMessage = QStringLiteral("Cart is empty");

Cart::AddOutcome Cart::addToCart(const Drug& drug)
{
    for (CartItem& line : m_items) {
        if (line.drugId != drug.id || line.batchNumber != drug.batchNumber)
            continue;
        if (line.quantity >= drug.quantity)
            return AddOutcome::NotEnoughStock;
        ++line.quantity;
        line.totalPrice = double(line.quantity) * line.unitPrice;
        return AddOutcome::Added;
    }
    m_items.append(CartItem{.drugId = drug.id,
                            .drugName = drug.name,
                            .batchNumber = drug.batchNumber,
                            .quantity = 1,
                            .unitPrice = drug.sellingPrice,
                            .totalPrice = drug.sellingPrice,
                            .availableStock = drug.quantity});
    return AddOutcome::Added;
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
    totals.discount = checkout::parseDiscount(discountText).value_or(0.0);
    totals.total = totals.subtotal - totals.discount;
    return totals;
}

namespace checkout {

std::optional<double> parseDiscount(const QString& text)
{
    // Spaces around the figure are forgiven; an exponent, "inf" or "nan" is not a typed amount and
    // would let a non-finite total reach the sale.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString discountRefusal(const CartTotals& totals)
{
    if (totals.discount < 0)
        return QStringLiteral("Discount cannot be negative");
    if (totals.discount > totals.subtotal)
        return QStringLiteral("Discount cannot be more than the subtotal (%1)")
            .arg(fmt::money2(totals.subtotal));
    return {};
}

QString receiptNumber(const QDateTime& moment)
{
    return QStringLiteral("RCP") + QString::number(moment.toMSecsSinceEpoch());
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

} // namespace checkout
