#pragma once

#include "logic/cart.h"

#include <QWidget>

class CartView;
class CheckoutPanel;
class DrugSearchPanel;
class QBoxLayout;
class SaleFlow;
class ScreenScaffold;
struct Drug;

// The point of sale for a user who may sell: the drug search and the cart in one card, the
// checkout beside them (under them on a narrow window), and the sale flow behind "Complete Sale".
// Works from the keyboard: the search field has the focus, and F2, F4, F9 and Ctrl+P reach the
// main actions.
class SalesPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SalesPage)
public:
    explicit SalesPage(QWidget* parent = nullptr);

    const Cart& cart() const { return m_cart; }
    const CartTotals& totals() const { return m_totals; }
    bool isRecording() const;

    ScreenScaffold* scaffold() const { return m_scaffold; }
    DrugSearchPanel* searchPanel() const { return m_search; }
    CheckoutPanel* checkoutPanel() const { return m_checkout; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildLeftPanel();
    void buildShortcuts();
    void adaptToWidth(bool narrow);

    // Cart operations; each ends by recomputing the totals and redrawing.
    void addToCart(const Drug& drug);
    void updateQuantity(qsizetype position, qint64 quantity);
    void removeFromCart(qsizetype position);
    void clearCart();
    void calculateTotals();

    void processSale();
    void printPreview();
    void showSalesHistory();

    Cart m_cart;
    CartTotals m_totals;
    SaleFlow* m_flow = nullptr;
    ScreenScaffold* m_scaffold = nullptr;
    QBoxLayout* m_body = nullptr;
    DrugSearchPanel* m_search = nullptr;
    CartView* m_cartView = nullptr;
    CheckoutPanel* m_checkout = nullptr;
};
