#pragma once

#include "database/operations_sales.h"
#include "database/pack_levels.h"
#include "database/payment_methods.h"
#include "database/records.h"
#include "database/tax_rules.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// One line of the cart: some of one batch, in one of its units (its base unit, or a pack). Name,
// batch, units, prices and stock are captured when the line is made and are not refreshed
// afterwards, so a price edit in the inventory never changes a sale in progress.
struct CartItem {
    qint64 drugId = 0;
    QString drugName;
    QString batchNumber;
    qint64 quantity = 1;  // of the line's unit
    double unitPrice = 0; // of one of the line's unit
    double totalPrice = 0;
    qint64 availableStock = 0;           // the batch's stock in base units, the bound of its lines together
    QDateTime expiryDate;                // the batch's expiry, shown on the line
    PackLevels units;                    // the batch's base unit and packs
    int level = 0;                       // the line's unit: 0 the base unit, 1 to 3 a pack
    std::optional<qint64> taxCategoryId; // the drug's, when the line was made

    const PackLevel& unit() const;
    qint64 baseUnits() const { return quantity * unit().size; }
    // "2 strips (20 tab)", "3 tab", or the plain figure for a drug without packs.
    QString quantityText() const;
    bool operator==(const CartItem&) const = default;
};

struct CartTotals {
    double subtotal = 0;
    double discount = 0;
    double total = 0;
    bool discountUnreadable = false; // a discount was typed that cannot be read as a number

    bool operator==(const CartTotals&) const = default;
};

// The checkout entries beside the cart; a default-constructed value is what "Clear Cart" leaves.
struct CheckoutEntries {
    QString discountText = QStringLiteral("0");
    QString paymentMethod = PaymentMethods::cash().value;
    QString customerName;
    QString customerPhone;
    QString tenderedText; // cash handed over, optional; printed with the change, never stored

    bool operator==(const CheckoutEntries&) const = default;
};

// The sale being prepared on the sales screen: an ordered list of lines, one per drug batch and
// unit. The lines of one batch share its stock in base units, whatever units they are in: a
// batch of 25 tablets holds 2 strips and 5 tablets, never a part of a tablet. A unit is the line's
// `level` (0 the base unit, 1 to 3 a pack).
class Cart final {
public:
    enum class AddOutcome {
        Added,          // a new line, or one more unit on the existing line
        NotEnoughStock, // the batch's stock cannot hold one more of the unit; show notEnoughStockMessage
    };

    static const QString notEnoughStockMessage; // "Not enough stock available"
    static const QString emptyCartMessage;      // "Cart is empty"

    const QList<CartItem>& items() const { return m_items; }
    bool isEmpty() const { return m_items.isEmpty(); }
    qsizetype size() const { return m_items.size(); }

    // One more of the unit (a pack of it, or one base unit) of the drug, judged against the stock
    // the live list delivers now.
    AddOutcome addToCart(const Drug& drug, int level = 0);
    // One more of the unit of a drug kept in several batches, first expiry first out: the batches
    // (as the live list has them, in any order) are tried in that order, and the first whose stock
    // holds one more gets it, on a line of its own. Gives that batch, or none when no batch can.
    std::optional<Drug> addFirstExpiring(QList<Drug> batches, const QDateTime& now, int level = 0);
    // Whether one more of the unit fits: the batch has that many base units beyond its lines'.
    bool canAdd(const Drug& batch, int level = 0) const;
    // Whether the line's batch holds one more of the line's unit beside all its lines.
    bool canGrow(qsizetype position) const;
    // The batch that addFirstExpiring would give the unit to, leaving the cart as it is.
    std::optional<Drug> firstExpiringWithRoom(QList<Drug> batches, const QDateTime& now, int level = 0) const;
    // A typed quantity (of the line's unit) for a line. Beyond what the batch's stock holds the rest
    // continues on the drug's other batches that have not expired (`batches`, as the live list has
    // them), first expiry first, one line each in the same unit. Gives the units for which no stock
    // was found (0 when all were placed).
    qint64 setQuantity(qsizetype position, qint64 quantity, QList<Drug> batches, const QDateTime& now);
    // A quantity of 0 or less removes the line; beyond the batch's captured stock nothing changes.
    void updateQuantity(qsizetype position, qint64 quantity);
    // The line in the next of its batch's units (`step` 1: the next larger, wrapping round to the
    // base unit; -1: the other way), with the same count where the stock holds it, or as many as it
    // holds; a unit of which not one fits is passed over. The price follows the unit. A line that
    // lands on the unit of another line of its batch joins it. Gives the line's position afterwards,
    // or -1 when nothing changed (a drug without packs, no other unit in stock).
    qsizetype cycleUnit(qsizetype position, int step = 1);
    void removeFromCart(qsizetype position);
    void clear() { m_items.clear(); }

    CartTotals calculateTotals(const QString& discountText) const;

private:
    CartItem* lineOf(const Drug& batch, int level);
    void appendLine(const Drug& batch, int level, qint64 quantity);
    // The batch's base units that lines other than `except` (a position, or -1) hold.
    qint64 heldBy(qint64 drugId, const QString& batchNumber, qsizetype except = -1) const;

    QList<CartItem> m_items;
};

namespace Checkout {

// The discount entry as a number, as Fmt::readDecimal reads it ("500", "12,000", "12.5", "-20").
// Anything else (empty, letters, a misplaced comma, an exponent) gives std::nullopt.
std::optional<double> parseDiscount(const QString& text);

// Why "Complete Sale" must refuse these totals, or an empty text when they may be stored. A sale
// is never stored with an unreadable or negative discount, or with one above its subtotal.
QString discountRefusal(const CartTotals& totals);

// The cash tendered, read like the discount; none when the entry is empty or unreadable.
std::optional<double> parseTendered(const QString& text);
// Why a cash sale cannot be completed with this tendered entry (unreadable, or less than the
// total), or an empty text. An empty entry is fine: the amount tendered is optional.
QString tenderedRefusal(const QString& tenderedText, const CartTotals& totals);

// "RCP" followed by the milliseconds since 1970 of the moment.
QString receiptNumber(const QDateTime& moment);

// The sale and its lines as they are stored: customer texts are null when empty (no trimming),
// the totals are those of the cart, the receipt number comes from the moment. A VAT-registered
// pharmacy (its categories in `vat`) stores each line's category, rate on the day, discount share
// and VAT, and fiscalises the sale; without them the lines carry no VAT.
SaleDraft buildSaleDraft(const Cart& cart, const CheckoutEntries& entries, qint64 cashierId,
                         const QDateTime& moment, const Tax::Book* vat = nullptr);
// The cart's lines taxed as buildSaleDraft taxes them (for a preview's tax summary).
QList<Tax::TaxedLine> taxLines(const Cart& cart, const CartTotals& totals, const Tax::Book& vat,
                               const QDate& day);
// The receipt's tax summary of a draft's taxed lines.
QList<Tax::SummaryRow> taxSummary(const SaleDraft& draft, const Tax::Book& vat);

} // namespace Checkout
