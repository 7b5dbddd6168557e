#include "views/sales/sales_page.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "services/app_context.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "views/routes.h"
#include "views/sales/cart_view.h"
#include "views/sales/checkout_panel.h"
#include "views/sales/drug_search_panel.h"
#include "views/sales/sale_flow.h"
#include "views/sales/sales_history_dialog.h"
#include "widgets/message_bar.h"
#include "widgets/screen_scaffold.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>

SalesPage::SalesPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("salesPage"));
    m_flow = new SaleFlow(this);
    connect(m_flow, &SaleFlow::saleFinished, this, &SalesPage::clearCart);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new ScreenScaffold(QStringLiteral("Point of Sale"), routes::sales,
                                    &AppContext::instance().auth(), this);
    root->addWidget(m_scaffold);

    auto* newSale = new QPushButton(AppTheme::icon(QStringLiteral("add_shopping_cart"), Qt::white, 20),
                                    QStringLiteral("New Sale"), m_scaffold);
    newSale->setObjectName(QStringLiteral("newSaleButton"));
    newSale->setProperty("kind", QStringLiteral("secondary"));
    newSale->setToolTip(QStringLiteral("Start a new sale: empties the cart and the checkout entries (F4)"));
    newSale->setAccessibleName(QStringLiteral("New Sale"));
    newSale->setFocusPolicy(Qt::TabFocus);
    auto* history =
        new QPushButton(AppTheme::icon(QStringLiteral("history"), QColor::fromRgb(AppTheme::primary), 20),
                        QStringLiteral("Sales History"), m_scaffold);
    history->setObjectName(QStringLiteral("salesHistoryButton"));
    history->setProperty("kind", QStringLiteral("outlined"));
    history->setToolTip(QStringLiteral("Today's sales"));
    history->setAccessibleName(QStringLiteral("Sales History"));
    history->setFocusPolicy(Qt::TabFocus);
    m_scaffold->addHeaderWidget(newSale);
    m_scaffold->addHeaderWidget(history);
    connect(newSale, &QPushButton::clicked, this, &SalesPage::clearCart);
    connect(history, &QPushButton::clicked, this, &SalesPage::showSalesHistory);

    auto* scroll = new QScrollArea(m_scaffold);
    scroll->setObjectName(QStringLiteral("salesScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* page = new QWidget(scroll);
    m_body = new QBoxLayout(QBoxLayout::LeftToRight, page);
    m_body->setContentsMargins(ScreenScaffold::contentPadding, ScreenScaffold::contentPadding,
                               ScreenScaffold::contentPadding, ScreenScaffold::contentPadding);
    m_body->setSpacing(ScreenScaffold::contentPadding);
    m_body->addWidget(buildLeftPanel(), 1);
    m_checkout = new CheckoutPanel(page);
    m_body->addWidget(m_checkout, 0);
    scroll->setWidget(page);
    m_scaffold->setContent(scroll);

    connect(m_checkout, &CheckoutPanel::discountEdited, this, &SalesPage::calculateTotals);
    connect(m_checkout, &CheckoutPanel::completeRequested, this, &SalesPage::processSale);
    connect(m_checkout, &CheckoutPanel::printRequested, this, &SalesPage::printPreview);
    connect(m_scaffold, &ScreenScaffold::narrowChanged, this, &SalesPage::adaptToWidth);
    adaptToWidth(m_scaffold->isNarrow());
    buildShortcuts();

    // The same list of every drug as the inventory's, kept once and patched after each sale.
    drugListRows(AppContext::instance().database().watchAllDrugs())
        .listenChanges(
            m_scaffold, [this](const QList<DrugListRow>& rows, const RowChanges& changes) { m_search->setRows(rows, changes); },
            [this](const QString& error) { m_search->showLoadError(error); });

    calculateTotals();
    setFocusProxy(m_search);
}

QWidget* SalesPage::buildLeftPanel()
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("salesLeftPanel"));
    AppTheme::makeCard(panel, 2);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    m_search = new DrugSearchPanel(panel);
    connect(m_search, &DrugSearchPanel::drugChosen, this, &SalesPage::addToCart);
    layout->addWidget(m_search);
    layout->addSpacing(4);
    m_cartView = new CartView(panel);
    connect(m_cartView, &CartView::quantityChangeRequested, this, &SalesPage::updateQuantity);
    connect(m_cartView, &CartView::removeRequested, this, &SalesPage::removeFromCart);
    connect(m_cartView, &CartView::clearRequested, this, &SalesPage::clearCart);
    layout->addWidget(m_cartView, 1);
    return panel;
}

void SalesPage::buildShortcuts()
{
    auto shortcut = [this](const QKeySequence& keys, auto slot) {
        auto* s = new QShortcut(keys, m_scaffold);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_F9), [this] { processSale(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_P), [this] {
        if (!m_cart.isEmpty())
            printPreview();
    });
    shortcut(QKeySequence(Qt::Key_F4), [this] { clearCart(); });
    shortcut(QKeySequence(Qt::Key_F2), [this] { m_search->focusSearch(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { m_search->focusSearch(); });
}

void SalesPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A queue is waiting: the cashier types or scans straight away.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !(focusWidget() && focusWidget() != this && isAncestorOf(focusWidget())))
            m_search->searchField()->setFocus(Qt::OtherFocusReason);
    });
}

void SalesPage::adaptToWidth(bool narrow)
{
    // Beside the cart the checkout is 400 wide; on a narrow window it goes under the cart at the
    // full width, and the page scrolls.
    m_body->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (narrow) {
        m_checkout->setMinimumWidth(0);
        m_checkout->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        m_checkout->setFixedWidth(CheckoutPanel::panelWidth);
    }
    m_cartView->setLinesMinimumHeight(narrow ? 300 : 220);
}

bool SalesPage::isRecording() const
{
    return m_flow->isRecording();
}

// ---- cart ----

void SalesPage::addToCart(const Drug& drug)
{
    if (m_cart.addToCart(drug) == Cart::AddOutcome::NotEnoughStock) {
        MessageBar::show(this, Cart::notEnoughStockMessage);
    } else if (drug.expiryDate.isValid() && drug.expiryDate < Clock::now()) {
        // Expired batches stay sellable, but the cashier must know what is going over the counter.
        MessageBar::show(
            this,
            QStringLiteral("Batch %1 of %2 expired on %3")
                .arg(drug.batchNumber, drug.name, fmt::date(drug.expiryDate, fmt::pattern::Date)),
            MessageBar::Kind::Warning);
    }
    m_search->clearSearch();
    calculateTotals();
}

void SalesPage::updateQuantity(qsizetype position, qint64 quantity)
{
    m_cart.updateQuantity(position, quantity);
    calculateTotals();
}

void SalesPage::removeFromCart(qsizetype position)
{
    m_cart.removeFromCart(position);
    calculateTotals();
}

void SalesPage::clearCart()
{
    m_cart.clear();
    m_checkout->setEntries(CheckoutEntries{});
    m_checkout->markDiscount(QString());
    calculateTotals();
}

void SalesPage::calculateTotals()
{
    m_totals = m_cart.calculateTotals(m_checkout->entries().discountText);
    m_checkout->showTotals(m_totals);
    // A refused discount stays marked only while it is still wrong.
    if (m_checkout->discountField()->property("error").toBool())
        m_checkout->markDiscount(checkout::discountRefusal(m_totals));
    m_cartView->showItems(m_cart.items());
    m_checkout->setCartHasLines(!m_cart.isEmpty());
}

// ---- sale ----

void SalesPage::processSale()
{
    // The button stays enabled while a sale is recorded and its receipt is open; a second press
    // in that time would store the same cart twice.
    if (m_flow->isRecording())
        return;
    if (m_cart.isEmpty()) {
        MessageBar::show(this, Cart::emptyCartMessage);
        return;
    }
    const CheckoutEntries entries = m_checkout->entries();
    const CartTotals totals = m_cart.calculateTotals(entries.discountText);
    if (const QString refusal = checkout::discountRefusal(totals); !refusal.isEmpty()) {
        m_checkout->markDiscount(refusal);
        MessageBar::show(this, refusal, MessageBar::Kind::Error);
        return;
    }
    m_flow->completeSale(m_cart, entries, totals);
}

void SalesPage::printPreview()
{
    m_flow->printPreview(m_cart, m_checkout->entries(), m_totals);
}

void SalesPage::showSalesHistory()
{
    auto* dialog = new SalesHistoryDialog(AppContext::instance().database(), m_scaffold);
    dialog->open();
}
