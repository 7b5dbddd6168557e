#include "logic/cart.h"

#include "services/batch_order.h"
#include "util/formatting.h"

#include <algorithm>
#include <cmath>

const QString Cart::notEnoughStockMessage = QStringLiteral("Not enough stock available");
const QString Cart::emptyCartMessage = QStringLiteral("Cart is empty");

const PackLevel& CartItem::unit() const
{
    const PackLevel* chosen = units.level(level);
    return chosen ? *chosen : units.base();
}

QString CartItem::quantityText() const
{
    const bool inPack = level > 0;
    return Units::lineQuantity(baseUnits(),
                               units.hasPacks() ? std::optional(units.base().name) : std::nullopt,
                               inPack ? std::optional(unit().name) : std::nullopt,
                               inPack ? std::optional(unit().size) : std::nullopt);
}

namespace {

// The unit of that level of the batch, or its base unit when it has no such pack.
PackLevel unitOf(const Drug& batch, int level)
{
    const PackLevels units = PackLevels::of(batch);
    const PackLevel* unit = units.level(level);
    return unit ? *unit : units.base();
}

void reprice(CartItem& line)
{
    line.totalPrice = double(line.quantity) * line.unitPrice;
}

} // namespace

CartItem* Cart::lineOf(const Drug& batch, int level)
{
    for (CartItem& line : m_items)
        if (line.drugId == batch.id && line.batchNumber == batch.batchNumber && line.level == level)
            return &line;
    return nullptr;
}

qint64 Cart::heldBy(qint64 drugId, const QString& batchNumber, qsizetype except) const
{
    qint64 held = 0;
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (i != except && m_items[i].drugId == drugId && m_items[i].batchNumber == batchNumber)
            held += m_items[i].baseUnits();
    return held;
}

void Cart::appendLine(const Drug& batch, int level, qint64 quantity)
{
    const PackLevels units = PackLevels::of(batch);
    const PackLevel* unit = units.level(level);
    if (!unit)
        unit = &units.base();
    m_items.append(CartItem{.drugId = batch.id,
                            .drugName = batch.name,
                            .batchNumber = batch.batchNumber,
                            .quantity = quantity,
                            .unitPrice = unit->price,
                            .totalPrice = double(quantity) * unit->price,
                            .availableStock = batch.quantity,
                            .expiryDate = batch.expiryDate,
                            .units = units,
                            .level = unit->level,
                            .taxCategoryId = batch.taxCategoryId});
}

Cart::AddOutcome Cart::addToCart(const Drug& drug, int level)
{
    const PackLevel unit = unitOf(drug, level);
    if (heldBy(drug.id, drug.batchNumber) + unit.size > drug.quantity)
        return AddOutcome::NotEnoughStock;
    if (CartItem* line = lineOf(drug, unit.level)) {
        ++line->quantity;
        reprice(*line);
        return AddOutcome::Added;
    }
    appendLine(drug, unit.level, 1);
    return AddOutcome::Added;
}

std::optional<Drug> Cart::addFirstExpiring(QList<Drug> batches, const QDateTime& now, int level)
{
    const std::optional<Drug> batch = firstExpiringWithRoom(std::move(batches), now, level);
    if (batch)
        addToCart(*batch, level);
    return batch;
}

bool Cart::canAdd(const Drug& batch, int level) const
{
    return heldBy(batch.id, batch.batchNumber) + unitOf(batch, level).size <= batch.quantity;
}

bool Cart::canGrow(qsizetype position) const
{
    if (position < 0 || position >= m_items.size())
        return false;
    const CartItem& line = m_items[position];
    return heldBy(line.drugId, line.batchNumber) + line.unit().size <= line.availableStock;
}

std::optional<Drug> Cart::firstExpiringWithRoom(QList<Drug> batches, const QDateTime& now, int level) const
{
    Fefo::sort(batches, now);
    for (const Drug& batch : std::as_const(batches))
        if (canAdd(batch, level))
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
    const qint64 size = line.unit().size;
    const int level = line.level;
    const qint64 room =
        std::max<qint64>(0, line.availableStock - heldBy(line.drugId, line.batchNumber, position));
    const qint64 own = std::min(quantity, room / size);
    line.quantity = std::max<qint64>(own, 1);
    reprice(line);
    qint64 rest = quantity - own;
    const qint64 lineDrug = line.drugId;
    // The rest goes on in the same unit, whole ones only: a strip of one batch is never made up of
    // tablets of two.
    Fefo::sort(batches, now);
    for (const Drug& batch : std::as_const(batches)) {
        if (rest <= 0)
            break;
        if (batch.id == lineDrug || Fefo::isExpired(batch, now) || unitOf(batch, level).size != size)
            continue;
        const qint64 taken =
            std::min(rest, std::max<qint64>(0, batch.quantity - heldBy(batch.id, batch.batchNumber)) / size);
        if (taken <= 0)
            continue;
        if (CartItem* other = lineOf(batch, level)) {
            other->quantity += taken;
            reprice(*other);
        } else {
            appendLine(batch, level, taken);
        }
        rest -= taken;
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
    if (quantity * line.unit().size > line.availableStock - heldBy(line.drugId, line.batchNumber, position))
        return;
    line.quantity = quantity;
    reprice(line);
}

qsizetype Cart::cycleUnit(qsizetype position, int step)
{
    if (position < 0 || position >= m_items.size())
        return -1;
    const CartItem line = m_items[position];
    const QList<PackLevel>& levels = line.units.levels();
    const qsizetype count = levels.size();
    qsizetype at = 0;
    while (at < count && levels[at].level != line.level)
        ++at;
    const qint64 others = heldBy(line.drugId, line.batchNumber, position);
    for (qsizetype k = 1; k < count; ++k) {
        const PackLevel& next = levels[((at + k * (step < 0 ? -1 : 1)) % count + count) % count];
        qsizetype joined = -1;
        for (qsizetype i = 0; i < m_items.size(); ++i)
            if (i != position && m_items[i].drugId == line.drugId &&
                m_items[i].batchNumber == line.batchNumber && m_items[i].level == next.level)
                joined = i;
        const qint64 kept = joined >= 0 ? m_items[joined].quantity : 0;
        const qint64 fits = (line.availableStock - others + kept * next.size) / next.size;
        if (fits <= kept)
            continue; // not one more of that unit in stock
        if (joined < 0) {
            CartItem& changed = m_items[position];
            changed.level = next.level;
            changed.quantity = std::min(line.quantity, fits);
            changed.unitPrice = next.price;
            reprice(changed);
            return position;
        }
        CartItem& into = m_items[joined];
        into.quantity = std::min(kept + line.quantity, fits);
        reprice(into);
        m_items.removeAt(position);
        return joined > position ? joined - 1 : joined;
    }
    return -1;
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
    // The total is not held at 0: a discount above the subtotal makes it negative, and
    // discountRefusal is what catches that.
    totals.discount = discount.value_or(0.0);
    // Blanks alone count as empty, so they do not mark the discount as unreadable.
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
    // Has to come first: an unreadable entry carries a discount of 0, which would pass both tests
    // below.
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
    // The exact total is enough; 9,000 against a total of 10,000 is refused.
    if (*tendered < totals.total)
        return QStringLiteral("Amount tendered (%1) is less than the total (%2)")
            .arg(Fmt::money2(*tendered), Fmt::money2(totals.total));
    return {};
}

QString receiptNumber(const QDateTime& moment)
{
    return Ops::receiptNumberAt(moment);
}

QList<Tax::TaxedLine> taxLines(const Cart& cart, const CartTotals& totals, const Tax::Book& vat,
                               const QDate& day)
{
    QList<Tax::Line> lines;
    for (const CartItem& line : cart.items())
        lines.append({line.totalPrice, line.taxCategoryId});
    return Tax::taxLines(vat, lines, totals.discount, day);
}

QList<Tax::SummaryRow> taxSummary(const SaleDraft& draft, const Tax::Book& vat)
{
    QList<Tax::StoredLine> lines;
    for (const SaleItemsCompanion& item : draft.items)
        if (item.taxCategoryId && *item.taxCategoryId)
            lines.append({**item.taxCategoryId, item.taxRate.value_or(std::nullopt).value_or(0),
                          item.totalPrice.value_or(0) - item.discountShare.value_or(std::nullopt).value_or(0),
                          item.taxAmount.value_or(std::nullopt).value_or(0)});
    return Tax::summarise(vat, lines);
}

SaleDraft buildSaleDraft(const Cart& cart, const CheckoutEntries& entries, qint64 cashierId,
                         const QDateTime& moment, const Tax::Book* vat)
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
        // Stored in base units at the price of one, so that every report counts and values it alike.
        item.quantity = line.baseUnits();
        item.unitPrice = line.level == 0 ? line.unitPrice : line.totalPrice / double(line.baseUnits());
        item.totalPrice = line.totalPrice;
        if (line.units.hasPacks()) {
            item.unit = std::optional(line.units.base().name);
            if (line.level > 0) {
                item.packName = std::optional(line.unit().name);
                item.packSize = std::optional(line.unit().size);
            }
        }
        draft.items.append(item);
    }
    if (vat) {
        const QList<Tax::TaxedLine> taxed = taxLines(cart, totals, *vat, moment.date());
        for (qsizetype i = 0; i < taxed.size(); ++i) {
            draft.items[i].taxCategoryId = taxed[i].categoryId;
            draft.items[i].taxRate = taxed[i].rate;
            draft.items[i].discountShare = taxed[i].discount;
            draft.items[i].taxAmount = taxed[i].tax;
        }
        draft.fiscalise = true;
    }
    return draft;
}

} // namespace Checkout
