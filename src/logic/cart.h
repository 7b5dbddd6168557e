#pragma once

#include "database/operations_sales.h"
#include "database/payment_methods.h"
#include "database/records.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// One line of the cart. Name, batch, price and stock are captured when the line is made and are
// not refreshed afterwards, so a price edit in the inventory never changes a sale in progress.
struct CartItem {
    qint64 drugId = 0;
    QString drugName;
    QString batchNumber;
    qint64 quantity = 1;
    double unitPrice = 0;
    double totalPrice = 0;
    qint64 availableStock = 0; // upper bound of the line's quantity controls
    QDateTime expiryDate;      // the batch's expiry, shown on the line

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

// The sale being prepared on the sales screen: an ordered list of lines, one per drug batch.
class Cart final {
public:
    enum class AddOutcome {
        Added,          // a new line, or one more unit on the existing line
        NotEnoughStock, // the line already holds the drug's whole stock; show notEnoughStockMessage
    };

    static const QString notEnoughStockMessage; // "Not enough stock available"
    static const QString emptyCartMessage;      // "Cart is empty"

    const QList<CartItem>& items() const { return m_items; }
    bool isEmpty() const { return m_items.isEmpty(); }
    qsizetype size() const { return m_items.size(); }

    // One more unit of the drug, judged against the stock the live list delivers now.
    AddOutcome addToCart(const Drug& drug);
    // One more unit of a drug kept in several batches, first expiry first out: the batches (as the
    // live list has them, in any order) are tried in that order, and the first that has stock and
    // whose line has room gets the unit, on a line of its own. Gives that batch, or none when every
    // batch is at its limit.
    std::optional<Drug> addFirstExpiring(QList<Drug> batches, const QDateTime& now);
    // Whether one more unit of the batch fits: it has stock beyond what its line holds.
    bool canAdd(const Drug& batch) const;
    // The batch that addFirstExpiring would give the unit to, leaving the cart as it is.
    std::optional<Drug> firstExpiringWithRoom(QList<Drug> batches, const QDateTime& now) const;
    // A typed quantity for a line. Beyond the line's stock the rest continues on the drug's other
    // batches that have not expired (`batches`, as the live list has them), first expiry first,
    // one line each. Gives the units for which no stock was found (0 when all were placed).
    qint64 setQuantity(qsizetype position, qint64 quantity, QList<Drug> batches, const QDateTime& now);
    // A quantity of 0 or less removes the line; above the line's captured stock nothing changes.
    void updateQuantity(qsizetype position, qint64 quantity);
    void removeFromCart(qsizetype position);
    void clear() { m_items.clear(); }

    CartTotals calculateTotals(const QString& discountText) const;

private:
    CartItem* lineOf(const Drug& batch);
    void appendLine(const Drug& batch, qint64 quantity);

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
// the totals are those of the cart, the receipt number comes from the moment.
SaleDraft buildSaleDraft(const Cart& cart, const CheckoutEntries& entries, qint64 cashierId,
                         const QDateTime& moment);

} // namespace Checkout
