#pragma once

#include "logic/cart.h"

#include <QFrame>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

// The checkout card at the right of the sales screen: customer entries, the payment method as a
// three-way segmented choice, the discount entry, the totals, "Complete Sale" and "Print".
class CheckoutPanel final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckoutPanel)
public:
    static constexpr int panelWidth = 400;

    // One totals row: the label at the left, "UGX " and the absolute amount ("#,###.##") at the
    // right; grey and dark, or orange both when it is the discount.
    struct TotalRow {
        QWidget* row = nullptr;
        QLabel* label = nullptr;
        QLabel* amount = nullptr;
    };
    static TotalRow buildTotalRow(const QString& label, double amount, bool isDiscount = false, QWidget* parent = nullptr);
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

    QLineEdit* customerNameField() const { return m_customerName; }
    QLineEdit* customerPhoneField() const { return m_customerPhone; }
    QLineEdit* discountField() const { return m_discount; }
    QPushButton* paymentButton(const QString& method) const;
    QPushButton* completeButton() const { return m_complete; }
    QPushButton* printButton() const { return m_print; }
    QLabel* subtotalAmount() const { return m_subtotal.amount; }
    QLabel* discountAmount() const { return m_discountRow.amount; }
    QLabel* totalAmount() const { return m_total; }

Q_SIGNALS:
    void discountEdited();
    void completeRequested();
    void printRequested();

private:
    QLineEdit* m_customerName = nullptr;
    QLineEdit* m_customerPhone = nullptr;
    QLineEdit* m_discount = nullptr;
    QButtonGroup* m_payment = nullptr;
    TotalRow m_subtotal;
    TotalRow m_discountRow;
    QLabel* m_total = nullptr;
    QPushButton* m_complete = nullptr;
    QPushButton* m_print = nullptr;
};
