#pragma once

#include "logic/cart.h"

#include <QFrame>

class QBoxLayout;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

// The checkout card of the sales screen: the customer entries, the payment method as a three-way
// segmented choice, the discount and (for cash) the amount tendered, then the summary: subtotal,
// discount, total, the change (large, and still there after the sale until the next one starts),
// "Complete Sale" and "Print". The entries scroll when the window is
// short; the summary never does, so the total and "Complete Sale" stay in sight. On a narrow
// window the screen may dock the summary elsewhere (a bar at the foot of the screen).
class CheckoutPanel final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckoutPanel)
public:
    static constexpr int preferredWidth = 400;
    static constexpr int minimumWidth = 300;

    // One totals row: the label at the left, "UGX " and the absolute amount ("#,###.##") at the
    // right; grey and dark, or orange both when it is the discount.
    struct TotalRow {
        QWidget* row = nullptr;
        QLabel* label = nullptr;
        QLabel* amount = nullptr;
    };
    static TotalRow buildTotalRow(const QString& label, double amount, bool isDiscount = false,
                                  QWidget* parent = nullptr);
    static void setTotalRowAmount(const TotalRow& row, double amount);

    explicit CheckoutPanel(QWidget* parent = nullptr);

    CheckoutEntries entries() const;
    // Puts the entries back to what "Clear Cart" leaves (or to any given entries).
    void setEntries(const CheckoutEntries& entries);
    void showTotals(const CartTotals& totals);
    // "Complete Sale" and "Print" work only on a cart with lines.
    void setCartHasLines(bool hasLines);
    // Marks the discount entry red (with the reason as its tooltip) or clears the mark.
    void markDiscount(const QString& refusal);
    void markTendered(const QString& refusal);
    // Chooses the payment method by its value ("Cash", "Mobile Money", "Card").
    void choosePayment(const QString& method);
    // Cash, with the cursor in "Amount Tendered" (its text selected) for the customer's money.
    void takeCash();
    // The change of the sale just completed, large under the total, until the next sale starts
    // (clearLastChange).
    void showLastChange(double tendered, double total);
    void clearLastChange();

    // The summary (totals and buttons): in the card, or in the given layout of another widget.
    QWidget* summary() const { return m_summary; }
    // Elsewhere the summary is compact: the total and the buttons, without subtotal and discount
    // (the discount stays in its field).
    void dockSummary(QBoxLayout* elsewhere);

    QLineEdit* customerNameField() const { return m_customerName; }
    QLineEdit* customerPhoneField() const { return m_customerPhone; }
    QLineEdit* discountField() const { return m_discount; }
    QLineEdit* tenderedField() const { return m_tendered; }
    QPushButton* paymentButton(const QString& method) const;
    QPushButton* completeButton() const { return m_complete; }
    QPushButton* printButton() const { return m_print; }
    QLabel* subtotalAmount() const { return m_subtotal.amount; }
    QLabel* discountAmount() const { return m_discountRow.amount; }
    QLabel* totalAmount() const { return m_total; }
    QLabel* changeAmount() const { return m_change.amount; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void discountEdited();
    // "Complete Sale", or Enter in "Amount Tendered".
    void completeRequested();
    void printRequested();

private:
    QWidget* buildEntries();
    QWidget* buildSummary();
    void showChange();
    // Scrolls the entries so that the focused "Amount Tendered" is whole in sight.
    void keepTenderedInSight();
    void fitTotal();

    QScrollArea* m_entriesScroll = nullptr;
    QLineEdit* m_customerName = nullptr;
    QLineEdit* m_customerPhone = nullptr;
    QLineEdit* m_discount = nullptr;
    QWidget* m_tenderedBox = nullptr;
    QLineEdit* m_tendered = nullptr;
    QButtonGroup* m_payment = nullptr;
    QWidget* m_summary = nullptr;
    QWidget* m_breakdown = nullptr; // divider, subtotal and discount
    TotalRow m_subtotal;
    TotalRow m_discountRow;
    TotalRow m_change;
    QLabel* m_lastSale = nullptr; // under the change of a completed sale: what it was made of
    bool m_showsLastChange = false;
    QLabel* m_total = nullptr;
    QWidget* m_totalBox = nullptr;
    QLabel* m_totalLabel = nullptr;
    QPushButton* m_complete = nullptr;
    QPushButton* m_print = nullptr;
    CartTotals m_totals;
};
