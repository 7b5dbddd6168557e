#pragma once

#include "logic/cart.h"

#include <QWidget>

class CartView;
class CheckoutPanel;
class DrugSearchPanel;
class QBoxLayout;
class QFrame;
class QPushButton;
class QScrollArea;
class SaleFlow;
class SalesHistoryDialog;
class ScreenScaffold;
struct Drug;

// The point of sale for a user who may sell: the drug search and the cart in one card, the
// checkout beside them, and the sale flow behind "Complete Sale". On a window too narrow for both
// columns the checkout goes under the cart and its summary (total, "Complete Sale") stays pinned
// at the foot of the screen.
//
// Made for the keyboard: the search field has the focus and gets it back after every sale and
// every emptied cart; Up from it reaches the cart's last line (type a quantity there, + and -,
// Delete); F2 search, F4 new sale, F6/F7/F8 the payment method (F6 also puts the cursor in
// "Amount Tendered", where Enter completes the sale), F9 "Complete Sale", Ctrl+P the receipt
// preview. A scanned receipt opens its sale in "Sales History".
class SalesPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SalesPage)
public:
    explicit SalesPage(QWidget* parent = nullptr);

    const Cart& cart() const { return m_cart; }
    const CartTotals& totals() const { return m_totals; }
    bool isRecording() const;
    // Whether the checkout stands under the cart (a narrow window).
    bool isStacked() const { return m_stacked; }

    ScreenScaffold* scaffold() const { return m_scaffold; }
    DrugSearchPanel* searchPanel() const { return m_search; }
    CheckoutPanel* checkoutPanel() const { return m_checkout; }
    CartView* cartView() const { return m_cartView; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildLeftPanel();
    void buildShortcuts();
    void chainTabOrder();
    void adaptToWidth();

    // Cart operations; each ends by recomputing the totals and redrawing.
    void addToCart(const Drug& drug);
    void addScanned(const QString& code);
    // A scanned pack's batch let in after a question (an expired pack, one expiring sooner).
    void addScannedBatch(const Drug& batch);
    void showScanNotices(const Drug& batch, const QString& scanMessage);
    void updateQuantity(qsizetype position, qint64 quantity);
    void typeQuantity(qsizetype position, qint64 quantity);
    void changeUnit(qsizetype position, int step);
    void removeFromCart(qsizetype position);
    // "New Sale", "Clear Cart", F4: asks first when the cart has lines.
    void askToClearCart();
    void clearCart();
    void calculateTotals();
    // What the cashier must know about the batch just added (expired, expiring soon), if anything.
    QString batchNotice(const Drug& batch) const;
    void focusSearch();

    void processSale();
    void printPreview();
    SalesHistoryDialog* showSalesHistory();
    void showCashUp();

    Cart m_cart;
    CartTotals m_totals;
    SaleFlow* m_flow = nullptr;
    ScreenScaffold* m_scaffold = nullptr;
    QScrollArea* m_scroll = nullptr;
    QBoxLayout* m_columns = nullptr;
    QFrame* m_summaryBar = nullptr;
    QFrame* m_leftPanel = nullptr;
    DrugSearchPanel* m_search = nullptr;
    CartView* m_cartView = nullptr;
    CheckoutPanel* m_checkout = nullptr;
    QPushButton* m_newSale = nullptr;
    QPushButton* m_history = nullptr;
    QPushButton* m_cashUp = nullptr;
    bool m_stacked = false;
    bool m_layoutKnown = false;
};
