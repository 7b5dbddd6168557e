/*
 * Runs the counter around one m_cart: the search, cart and checkout panels report what the cashier
 * does by signals, the handlers here change the cart, and calculateTotals sends the new totals and
 * lines back to the panels. A sale goes through processSale, which checks the entries and hands
 * cart, entries and totals to m_flow; the cart is emptied only when saleFinished comes back.
 * Questions to the cashier are dialogs that don't block, so what follows a "yes" sits in a slot
 * and not after the call. The constructor's order matters, because the Tab order and the first
 * totals need the panels and the header buttons to exist.
 */
#include "views/sales/sales_page.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/payment_methods.h"
#include "logic/counter_scan.h"
#include "services/app_context.h"
#include "services/batch_order.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "views/routes.h"
#include "views/sales/cart_line_tile.h"
#include "views/sales/cart_view.h"
#include "views/sales/cash_up_dialog.h"
#include "views/sales/checkout_panel.h"
#include "views/sales/drug_search_model.h"
#include "views/sales/drug_search_panel.h"
#include "views/sales/expired_pack_dialog.h"
#include "views/sales/sale_flow.h"
#include "views/sales/sales_history_dialog.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_overlay.h"
#include "widgets/message_bar.h"
#include "widgets/screen_scaffold.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <algorithm>

namespace {
// Below this width of the content the checkout goes under the cart: two columns need room for a
// readable cart line beside a checkout of its least width.
constexpr int twoColumnWidth = 700;
// Under the search results: the search field and the card's margins, the cart's heading and two
// lines of it.
constexpr int cartRoom = 330;
} // namespace

SalesPage::SalesPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("salesPage"));
    // The flow is a child of the page and the page is the context of the connection below, so a
    // finished sale can't call into a page that is gone.
    m_flow = new SaleFlow(this);
    connect(m_flow, &SaleFlow::saleFinished, this,
            [this](const CartTotals& totals, std::optional<double> tendered) {
                // Emptied first, because clearCart also wipes the last change. In the other order
                // the change of a sale of 80 paid with 100 would vanish as soon as it was shown.
                clearCart();
                // What to give back stays in sight while the cashier counts it out.
                if (tendered)
                    m_checkout->showLastChange(*tendered, totals.total);
            });

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new ScreenScaffold(Routes::sales, &AppContext::instance().auth(), this);
    root->addWidget(m_scaffold);

    m_newSale = new QPushButton(AppTheme::icon(QStringLiteral("add_shopping_cart"), Qt::white, 20),
                                QStringLiteral("New Sale  F4"), m_scaffold);
    m_newSale->setObjectName(QStringLiteral("newSaleButton"));
    m_newSale->setProperty("kind", QStringLiteral("secondary"));
    m_newSale->setToolTip(QStringLiteral("Start a new sale: empties the cart and the checkout entries (F4)"));
    m_newSale->setAccessibleName(QStringLiteral("New Sale"));
    // Focus by Tab alone: a click on a header button doesn't take the cursor out of the field it
    // was in, while the keyboard can still reach the button. The two buttons below follow the same
    // rule.
    m_newSale->setFocusPolicy(Qt::TabFocus);
    m_history =
        new QPushButton(AppTheme::icon(QStringLiteral("history"), QColor::fromRgb(AppTheme::primary), 20),
                        QStringLiteral("Sales History"), m_scaffold);
    m_history->setObjectName(QStringLiteral("salesHistoryButton"));
    m_history->setProperty("kind", QStringLiteral("outlined"));
    m_history->setToolTip(QStringLiteral("Sales of any period: receipts, copies, voids and returns"));
    m_history->setAccessibleName(QStringLiteral("Sales History"));
    m_history->setFocusPolicy(Qt::TabFocus);
    m_cashUp = new QPushButton(
        AppTheme::icon(QStringLiteral("point_of_sale"), QColor::fromRgb(AppTheme::primary), 20),
        QStringLiteral("Cash Up"), m_scaffold);
    m_cashUp->setObjectName(QStringLiteral("cashUpButton"));
    m_cashUp->setProperty("kind", QStringLiteral("outlined"));
    m_cashUp->setToolTip(QStringLiteral("Count the till and close the day"));
    m_cashUp->setAccessibleName(QStringLiteral("Cash Up"));
    m_cashUp->setFocusPolicy(Qt::TabFocus);
    m_scaffold->addHeaderWidget(m_newSale);
    m_scaffold->addHeaderWidget(m_history);
    m_scaffold->addHeaderWidget(m_cashUp);
    connect(m_newSale, &QPushButton::clicked, this, &SalesPage::askToClearCart);
    connect(m_history, &QPushButton::clicked, this, &SalesPage::showSalesHistory);
    connect(m_cashUp, &QPushButton::clicked, this, &SalesPage::showCashUp);

    auto* content = new QWidget(m_scaffold);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    m_scroll = new QScrollArea(content);
    m_scroll->setObjectName(QStringLiteral("salesScroll"));
    // The page inside follows the width of the scroll area, and with the horizontal bar off
    // nothing can scroll sideways. The contents therefore have to fit, which adaptToWidth sees to.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* page = new QWidget(m_scroll);
    m_columns = new QBoxLayout(QBoxLayout::LeftToRight, page);
    m_columns->setContentsMargins(ScreenScaffold::contentPadding, ScreenScaffold::contentPadding,
                                  ScreenScaffold::contentPadding, ScreenScaffold::contentPadding);
    m_columns->setSpacing(ScreenScaffold::contentPadding);
    // The card has the stretch and the checkout has none, so the card takes all the width the
    // checkout leaves. This call also creates m_search and m_cartView, which the rest of the
    // constructor uses.
    m_columns->addWidget(buildLeftPanel(), 1);
    m_checkout = new CheckoutPanel(page);
    m_columns->addWidget(m_checkout, 0);
    m_scroll->setWidget(page);
    contentLayout->addWidget(m_scroll, 1);

    // On a narrow window: the checkout's summary, pinned under the scrolling page.
    m_summaryBar = new QFrame(content);
    m_summaryBar->setObjectName(QStringLiteral("checkoutSummaryBar"));
    m_summaryBar->setStyleSheet(
        QStringLiteral("#checkoutSummaryBar { background: palette(base); border-top: 1px solid %1; }")
            .arg(QColor::fromRgb(AppTheme::border).name()));
    // adaptToWidth casts this layout to QBoxLayout to dock the summary in it, so it has to stay a
    // kind of box layout.
    auto* barLayout = new QVBoxLayout(m_summaryBar);
    barLayout->setContentsMargins(ScreenScaffold::contentPadding, 10, ScreenScaffold::contentPadding, 12);
    m_summaryBar->hide();
    contentLayout->addWidget(m_summaryBar);
    m_scaffold->setContent(content);
    // The page hears of a new content width only through this filter; its own resize wouldn't tell
    // how much of the width the sidebar takes.
    m_scroll->installEventFilter(this);

    connect(m_checkout, &CheckoutPanel::discountEdited, this, &SalesPage::calculateTotals);
    connect(m_checkout, &CheckoutPanel::completeRequested, this, &SalesPage::processSale);
    connect(m_checkout, &CheckoutPanel::printRequested, this, &SalesPage::printPreview);
    buildShortcuts();

    // The same list of every drug as the inventory's, kept once and patched after each sale.
    drugListRows(AppContext::instance().database().watchAllDrugs())
        .listenChanges(
            m_scaffold,
            [this](const QList<DrugListRow>& rows, const RowChanges& changes) {
                m_search->setRows(rows, changes);
            },
            [this](const QString& error) { m_search->showLoadError(error); });

    // The cart is empty here; this first run gives the panels their starting totals, lines and
    // state.
    calculateTotals();
    chainTabOrder();
    setFocusProxy(m_search);
}

// Builds the card with the search above the cart. It is made without a parent and gets one when
// the constructor adds it to m_columns.
QWidget* SalesPage::buildLeftPanel()
{
    auto* panel = new QFrame;
    m_leftPanel = panel;
    // Lets eventFilter learn the card's height, from which the room for the search results is
    // worked out.
    panel->installEventFilter(this);
    panel->setObjectName(QStringLiteral("salesLeftPanel"));
    AppTheme::makeCard(panel, 2);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    m_search = new DrugSearchPanel(panel);
    connect(m_search, &DrugSearchPanel::drugChosen, this, &SalesPage::addToCart);
    connect(m_search, &DrugSearchPanel::codeEntered, this, &SalesPage::addScanned);
    connect(m_search, &DrugSearchPanel::receiptEntered, this, [this](const QString& receiptNumber) {
        // The number leaves the field before the history opens, so it isn't still there when the
        // cashier comes back to scan.
        m_search->clearSearch();
        showSalesHistory()->findReceipt(receiptNumber);
    });
    // m_cartView is still null at this point; the lambda reads it when the signal comes. The last
    // line's position is size - 1, so 2 in a cart of three lines.
    connect(m_search, &DrugSearchPanel::cartFocusRequested, this,
            [this] { m_cartView->focusLine(m_cart.size() - 1); });
    layout->addWidget(m_search);
    m_cartView = new CartView(panel);
    connect(m_cartView, &CartView::quantityChangeRequested, this, &SalesPage::updateQuantity);
    connect(m_cartView, &CartView::quantityEntered, this, &SalesPage::typeQuantity);
    connect(m_cartView, &CartView::unitChangeRequested, this, &SalesPage::changeUnit);
    connect(m_cartView, &CartView::removeRequested, this, &SalesPage::removeFromCart);
    connect(m_cartView, &CartView::clearRequested, this, &SalesPage::askToClearCart);
    connect(m_cartView, &CartView::focusLeft, this, &SalesPage::focusSearch);
    layout->addWidget(m_cartView, 1);
    return panel;
}

// Binds the keys to the scaffold and its children, so they act only while the focus is somewhere
// inside it.
void SalesPage::buildShortcuts()
{
    auto shortcut = [this](const QKeySequence& keys, auto slot) {
        auto* s = new QShortcut(keys, m_scaffold);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_F9), [this] { processSale(); });
    // With an empty cart the key does nothing, not even show a message.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_P), [this] {
        if (!m_cart.isEmpty())
            printPreview();
    });
    shortcut(QKeySequence(Qt::Key_F4), [this] { askToClearCart(); });
    shortcut(QKeySequence(Qt::Key_F2), [this] { focusSearch(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { focusSearch(); });
    // Cash also puts the cursor in Amount Tendered.
    for (const PaymentMethod& method : PaymentMethods::all())
        shortcut(QKeySequence(method.key), [this, value = method.value, cash = method.isCash] {
            // The method's value and its cash flag were copied into the lambda, so the key press
            // depends on no reference to the loop's variable.
            if (cash)
                m_checkout->takeCash();
            else
                m_checkout->choosePayment(value);
        });
}

void SalesPage::chainTabOrder()
{
    // Search, the cart's lines, "Clear Cart", the checkout from top to bottom, then the header.
    m_cartView->setTabOrderAfter(m_search->searchField());
    QList<QWidget*> chain{m_cartView->clearButton(), m_checkout->customerNameField(),
                          m_checkout->customerPhoneField()};
    for (const PaymentMethod& method : PaymentMethods::all())
        chain << m_checkout->paymentButton(method.value);
    chain << m_checkout->discountField() << m_checkout->tenderedField() << m_checkout->completeButton()
          << m_checkout->printButton() << m_newSale << m_history << m_cashUp;
    // Each call puts the second widget right after the first, so the chain has to be linked from
    // front to back: A to B, then B to C.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void SalesPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A queue is waiting: the cashier types or scans straight away. Only a cart line or a checkout
    // entry that had the focus (before a lock, say) keeps it; the sidebar or the header never does.
    QTimer::singleShot(0, this, [this] {
        // Runs once control is back in the event loop, when the focus changes of the show itself
        // are over. By then the page may be hidden again, hence isVisible. No focus at all also
        // sends the cursor to the search field.
        QWidget* focus = QApplication::focusWidget();
        if (isVisible() && !(focus && m_scaffold->content()->isAncestorOf(focus)))
            m_search->searchField()->setFocus(Qt::OtherFocusReason);
    });
}

// Watches the scroll area for its width and the card for its height. A card 800 high leaves the
// results 470, that is 800 less cartRoom.
bool SalesPage::eventFilter(QObject* watched, QEvent* event)
{
    // The scroll area's width is the content's: the sidebar (or not) already taken away.
    if (watched == m_scroll && event->type() == QEvent::Resize)
        adaptToWidth();
    // The search results take the card's height but what the cart keeps: its heading and a few lines.
    if (watched == m_leftPanel && event->type() == QEvent::Resize)
        m_search->setResultsRoom(m_leftPanel->height() - cartRoom);
    // The filter only looks on: both resizes still reach the widgets they were meant for.
    return QWidget::eventFilter(watched, event);
}

// Picks one column or two and sizes the checkout. The width of the checkout is set on every
// resize, while the rebuilding below the early return is done only when the arrangement changes.
void SalesPage::adaptToWidth()
{
    // Before the scroll area has a width of its own, the page's width stands in for it.
    const int contentWidth = m_scroll->width() > 0 ? m_scroll->width() : width();
    // A content 699 wide is stacked, one of 700 gets two columns.
    const bool stacked = contentWidth < twoColumnWidth;
    if (!stacked) {
        // The checkout takes two fifths of the width, between its least and its preferred width.
        const int inner = contentWidth - 3 * ScreenScaffold::contentPadding;
        // The three paddings taken off are the left edge, the gap between the columns and the
        // right edge. An inner width of 1000 asks for 400, which is then held between the panel's
        // two limits.
        m_checkout->setFixedWidth(
            std::clamp(inner * 2 / 5, int(CheckoutPanel::minimumWidth), int(CheckoutPanel::preferredWidth)));
    }
    // m_stacked starts as false, so without m_layoutKnown a first layout in two columns would look
    // unchanged and never be set up.
    if (m_layoutKnown && stacked == m_stacked)
        return;
    m_layoutKnown = true;
    m_stacked = stacked;
    m_columns->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (stacked) {
        // Undoes setFixedWidth, which pins both the minimum and the maximum. Left in place, they
        // would keep the checkout at its column width under a wider cart.
        m_checkout->setMinimumWidth(0);
        m_checkout->setMaximumWidth(QWIDGETSIZE_MAX);
        m_checkout->dockSummary(static_cast<QBoxLayout*>(m_summaryBar->layout()));
        m_summaryBar->show();
    } else {
        // The summary is asked back before the bar is hidden, since a hidden widget hides the
        // children it still has.
        m_checkout->dockSummary(nullptr);
        m_summaryBar->hide();
    }
    m_cartView->setLinesMinimumHeight(stacked ? 260 : 120);
    // Moving the summary to another parent put its buttons at the end of the Tab order.
    chainTabOrder();
}

bool SalesPage::isRecording() const
{
    return m_flow->isRecording();
}

void SalesPage::focusSearch()
{
    m_search->focusSearch();
}

// ---- cart ----

QString SalesPage::batchNotice(const Drug& batch) const
{
    // An empty result means there is nothing to tell. The expired test comes first, so the wording
    // for days ahead is used only for a batch that hasn't expired.
    const QDateTime now = Clock::now();
    if (Fefo::isExpired(batch, now))
        return QStringLiteral("Batch %1 of %2 expired on %3")
            .arg(batch.batchNumber, batch.name, Fmt::shownDate(batch.expiryDate));
    if (Fefo::expiresSoon(batch, now)) {
        // Counts calendar days, not spans of 24 hours: at 23:00 a batch that expires at 01:00 the
        // next morning gives 1 and reads "tomorrow". 0 reads "today", 5 reads "in 5 days".
        const qint64 days = now.date().daysTo(batch.expiryDate.date());
        return QStringLiteral("Batch %1 of %2 expires on %3 (%4)")
            .arg(batch.batchNumber, batch.name, Fmt::shownDate(batch.expiryDate),
                 days <= 0   ? QStringLiteral("today")
                 : days == 1 ? QStringLiteral("tomorrow")
                             : QStringLiteral("in %1 days").arg(days));
    }
    return {};
}

// A drug picked from the results. A refusal for lack of stock is shown instead of any expiry
// notice, and the search is cleared in either case.
void SalesPage::addToCart(const Drug& drug)
{
    if (m_cart.addToCart(drug) == Cart::AddOutcome::NotEnoughStock) {
        MessageBar::show(this, Cart::notEnoughStockMessage);
    } else if (const QString notice = batchNotice(drug); !notice.isEmpty()) {
        // Expired batches stay sellable, but the cashier must know what is going over the counter.
        MessageBar::show(this, notice, MessageBar::Kind::Warning);
    }
    m_search->clearSearch();
    calculateTotals();
}

// Ends in one of three ways: a refusal shows its message and stops, a doubtful pack opens a dialog
// whose approval leads to addScannedBatch, and a pack already added goes on to showScanNotices for
// the messages and the totals.
void SalesPage::addScanned(const QString& code)
{
    const ScanOutcome outcome = CounterScan::add(
        m_cart, code,
        [model = m_search->model()](const std::function<bool(const Drug&)>& test) {
            return model->batchesWhere(test);
        },
        Clock::now());
    switch (outcome.kind) {
    case ScanOutcome::Kind::Refused: {
        // Every refusal has the same kind, so lack of stock is recognised by its text. This holds
        // only while the scan reports it with this very message.
        const bool noStock = outcome.message == Cart::notEnoughStockMessage;
        MessageBar::show(this, outcome.message,
                         noStock ? MessageBar::Kind::Default : MessageBar::Kind::Error);
        // A code that named nothing stays in the field to be looked at, selected: the next scan
        // replaces it rather than being appended to it.
        if (noStock)
            m_search->clearSearch();
        else
            m_search->focusSearch();
        return;
    }
    case ScanOutcome::Kind::ExpiredPack: {
        MessageBar::show(this, outcome.message, MessageBar::Kind::Error);
        // This kind has to come with both a batch and a pack expiry, as both are dereferenced
        // here.
        auto* dialog = new ExpiredPackDialog(*outcome.batch, *outcome.packExpiry, this);
        connect(dialog, &ExpiredPackDialog::approved, this, &SalesPage::addScannedBatch);
        DialogOverlay::open(dialog, this);
        return;
    }
    case ScanOutcome::Kind::ExpiresSooner: {
        auto* dialog = new ConfirmDialog(QStringLiteral("Pack expires sooner"), outcome.message,
                                         QStringLiteral("Add"), this);
        // The batch is copied into the lambda: the answer comes after this method has returned and
        // its outcome is gone.
        connect(dialog, &QDialog::accepted, this, [this, batch = *outcome.batch] { addScannedBatch(batch); });
        DialogOverlay::open(dialog, this);
        return;
    }
    case ScanOutcome::Kind::Added:
    case ScanOutcome::Kind::AddedWithWarning:
        break;
    }
    showScanNotices(*outcome.batch, outcome.message);
}

// The stock is tested now, after the answer, and a refusal leaves the search text as it is. The
// empty message passed on means that only the batch's own expiry notice can show.
void SalesPage::addScannedBatch(const Drug& batch)
{
    if (m_cart.addToCart(batch) == Cart::AddOutcome::NotEnoughStock) {
        MessageBar::show(this, Cart::notEnoughStockMessage);
        return;
    }
    showScanNotices(batch, QString());
}

// The common end of a scan that reached the cart. What the scan says and what the batch says are
// joined with ". " into one warning, so neither needs a message of its own.
void SalesPage::showScanNotices(const Drug& batch, const QString& scanMessage)
{
    QStringList notices;
    if (!scanMessage.isEmpty())
        notices << scanMessage;
    if (const QString notice = batchNotice(batch); !notice.isEmpty())
        notices << notice;
    if (!notices.isEmpty())
        MessageBar::show(this, notices.join(QStringLiteral(". ")), MessageBar::Kind::Warning);
    m_search->clearSearch();
    calculateTotals();
}

void SalesPage::updateQuantity(qsizetype position, qint64 quantity)
{
    m_cart.updateQuantity(position, quantity);
    calculateTotals();
}

void SalesPage::typeQuantity(qsizetype position, qint64 quantity)
{
    // A position outside the cart is ignored, since the list is indexed with it right below.
    if (position < 0 || position >= m_cart.size())
        return;
    // A copy, not a reference: setQuantity may change the list, and the messages below still need
    // the line's drug name and batch number as they were.
    const CartItem line = m_cart.items()[position];
    // The other batches of the drug are passed so that they can fill what this one lacks. Typing
    // 10 where this batch has 6 and the next has 4 leaves 0 missing and this line below 10, which
    // gives the warning about the next batch; with only 2 in the next, 2 are missing and the
    // message ends in ": 2 short". A typed 0 skips the second test, so the line isn't read again.
    const qint64 missing =
        m_cart.setQuantity(position, quantity, m_search->model()->batchesOf(line.drugName), Clock::now());
    if (missing > 0) {
        MessageBar::show(this, Cart::notEnoughStockMessage + QStringLiteral(": %1 short").arg(missing));
    } else if (quantity > 0 && m_cart.items()[position].quantity < quantity) {
        MessageBar::show(this,
                         QStringLiteral("%1: %2 from batch %3, the rest from the next batch")
                             .arg(line.drugName, m_cart.items()[position].quantityText(), line.batchNumber),
                         MessageBar::Kind::Warning);
    }
    calculateTotals();
}

void SalesPage::changeUnit(qsizetype position, int step)
{
    // A negative result means the unit stayed as it was. Otherwise it is the position where the
    // line now stands, which can differ from the one passed in.
    const qsizetype changed = m_cart.cycleUnit(position, step);
    if (changed < 0) {
        MessageBar::show(this, QStringLiteral("No other unit of this batch is in stock"));
        return;
    }
    // Comes before the focus, because it hands the changed lines to m_cartView, where focusLine
    // then looks for the new position.
    calculateTotals();
    // A line that joined another of its unit is now that line.
    m_cartView->focusLine(changed);
}

void SalesPage::removeFromCart(qsizetype position)
{
    m_cart.removeFromCart(position);
    calculateTotals();
}

void SalesPage::askToClearCart()
{
    // With no lines there is nothing worth a question, but clearCart still has work to do: the
    // checkout may hold entries or the last customer's change.
    if (m_cart.isEmpty()) {
        clearCart();
        return;
    }
    // Nothing is cleared until the dialog is accepted. One line reads "The line in the cart",
    // three read "The 3 lines in the cart".
    auto* dialog = new ConfirmDialog(
        QStringLiteral("Clear the cart?"),
        QStringLiteral("The %1 in the cart and the checkout entries will be removed.")
            .arg(m_cart.size() == 1 ? QStringLiteral("line") : QStringLiteral("%1 lines").arg(m_cart.size())),
        QStringLiteral("Clear Cart"), this);
    connect(dialog, &QDialog::accepted, this, &SalesPage::clearCart);
    DialogOverlay::open(dialog, this);
}

void SalesPage::clearCart()
{
    // Needed here, as calculateTotals drops the last change only when the cart has lines, and it
    // is about to be empty.
    m_checkout->clearLastChange();
    m_cart.clear();
    // The entries are reset before the totals, which read the discount from them; otherwise the
    // old discount would be worked into the new sale.
    m_checkout->setEntries(CheckoutEntries{});
    m_checkout->markDiscount(QString());
    m_checkout->markTendered(QString());
    calculateTotals();
    // The next customer: the cursor waits in the search field (once any dialog has closed).
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            focusSearch();
    });
}

void SalesPage::calculateTotals()
{
    // The next sale has started: the last one's change has been given.
    if (!m_cart.isEmpty())
        m_checkout->clearLastChange();
    // The discount is read from its field on each run, which is why an edit of the discount only
    // has to call this method. The result is kept for totals() and for the preview.
    m_totals = m_cart.calculateTotals(m_checkout->entries().discountText);
    m_checkout->showTotals(m_totals);
    // A refused discount stays marked only while it is still wrong.
    if (m_checkout->discountField()->property("error").toBool())
        m_checkout->markDiscount(Checkout::discountRefusal(m_totals));
    m_cartView->showItems(m_cart);
    m_checkout->setCartHasLines(!m_cart.isEmpty());
}

// ---- sale ----

void SalesPage::processSale()
{
    // The button stays enabled while a sale is recorded and its receipt is open; a second press
    // in that time would store the same cart twice.
    if (m_flow->isRecording())
        return;
    // The checks run in order and the first that fails ends the attempt with its own message,
    // leaving cart and entries as they are.
    if (m_cart.isEmpty()) {
        MessageBar::show(this, Cart::emptyCartMessage);
        return;
    }
    // Read once, so that the checks and the recorded sale work from the same entries.
    const CheckoutEntries entries = m_checkout->entries();
    const CartTotals totals = m_cart.calculateTotals(entries.discountText);
    // The discount is judged before the money tendered, because the second check compares against
    // totals that the discount has already changed.
    if (const QString refusal = Checkout::discountRefusal(totals); !refusal.isEmpty()) {
        m_checkout->markDiscount(refusal);
        MessageBar::show(this, refusal, MessageBar::Kind::Error);
        return;
    }
    if (const QString refusal = Checkout::tenderedRefusal(entries.tenderedText, totals); !refusal.isEmpty()) {
        m_checkout->markTendered(refusal);
        MessageBar::show(this, refusal, MessageBar::Kind::Error);
        return;
    }
    // The cart isn't touched here. It is emptied by the saleFinished handler in the constructor.
    m_flow->completeSale(m_cart, entries, totals);
}

// Passes m_totals as calculateTotals last left them; the cart's handlers and the discountEdited
// signal keep them in step with what is on screen.
void SalesPage::printPreview()
{
    m_flow->printPreview(m_cart, m_checkout->entries(), m_totals);
}

SalesHistoryDialog* SalesPage::showSalesHistory()
{
    // The result is dereferenced, so the name has to be a preset that ReportPeriods knows.
    const ReportPeriod today = *ReportPeriods::forPreset(QStringLiteral("Today"), Clock::now());
    auto* dialog = new SalesHistoryDialog(AppContext::instance().database(), today, m_scaffold);
    // open() shows the dialog and returns at once, where exec() would wait for it to close. That
    // lets the receipt handler call findReceipt on the dialog while it is showing.
    dialog->open();
    return dialog;
}

void SalesPage::showCashUp()
{
    DialogOverlay::open(new CashUpDialog(AppContext::instance().database()), this);
}
