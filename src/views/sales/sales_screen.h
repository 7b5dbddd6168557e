#pragma once

#include "database/records.h"
#include "views/sales/cart.h"

#include <QFuture>
#include <QWidget>
#include <optional>

class CheckoutPanel;
class DrugSearchModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class ScreenScaffold;
class QBoxLayout;

// The point of sale ("/sales"): search the live catalogue, build the cart, check out, store the
// sale all-or-nothing and hand its receipt to the print and preview service. Works from the
// keyboard: the search field has the focus, Up/Down and Enter pick a result, a scanner's code
// plus Enter adds its drug, and F2, F4, F9 and Ctrl+P reach the main actions.
class SalesScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SalesScreen)
public:
    explicit SalesScreen(QWidget* parent = nullptr);
    ~SalesScreen() override;

    // Shown to a role without the "sales" permission instead of the screen.
    bool isAccessDenied() const { return m_denied; }
    const Cart& cart() const { return m_cart; }
    const CartTotals& totals() const { return m_totals; }
    bool isRecording() const { return m_saleInProgress; }

    ScreenScaffold* scaffold() const { return m_scaffold; }
    QLineEdit* searchField() const { return m_search; }
    QListView* resultsView() const { return m_results; }
    DrugSearchModel* searchModel() const { return m_searchModel; }
    CheckoutPanel* checkoutPanel() const { return m_checkout; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyAccess();
    void buildSales();
    QWidget* buildLeftPanel();
    void buildShortcuts();
    void onSearchChanged();
    void onSearchEntered();
    void updateResultsPage();
    void moveResultCursor(int step);

    // Cart operations; each ends by recomputing the totals and redrawing.
    void addToCart(const Drug& drug);
    void updateQuantity(qsizetype position, qint64 quantity);
    void removeFromCart(qsizetype position);
    void clearCart();
    void calculateTotals();
    void redrawCart();

    void processSale();
    // Lays out the receipt of the current cart (a preview when no sale is given) and hands it to
    // the print and preview service; the future ends when that service has been closed.
    QFuture<void> printReceipt(const std::optional<Sale>& sale);
    void showSalesHistory();
    void adaptToWidth(bool narrow);
    // "Act only if still shown": the screen is still the navigator's top screen (or stands alone),
    // and the session that started the work is still the one the screen was built for.
    bool canAct(int generation) const;

    QVBoxLayout* m_root = nullptr;
    QWidget* m_content = nullptr; // the scaffold, or the access-denied page
    ScreenScaffold* m_scaffold = nullptr;
    bool m_denied = false;
    int m_generation = 0;
    Cart m_cart;
    CartTotals m_totals;
    bool m_saleInProgress = false;

    QBoxLayout* m_body = nullptr;
    QLineEdit* m_search = nullptr;
    QWidget* m_resultsBox = nullptr;
    QStackedWidget* m_resultsPages = nullptr;
    QListView* m_results = nullptr;
    QLabel* m_resultsNote = nullptr;
    DrugSearchModel* m_searchModel = nullptr;
    QLabel* m_cartHeading = nullptr;
    QPushButton* m_clearCart = nullptr;
    QStackedWidget* m_cartPages = nullptr;
    QWidget* m_cartLines = nullptr;
    QVBoxLayout* m_cartLinesLayout = nullptr;
    CheckoutPanel* m_checkout = nullptr;
};
