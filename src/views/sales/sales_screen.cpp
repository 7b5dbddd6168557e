#include "views/sales/sales_screen.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/database_error.h"
#include "database/operations_sales.h"
#include "documents/receipt_document.h"
#include "platform/print_service.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/company_logo.h"
#include "services/settings_service.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "views/sales/cart_line_tile.h"
#include "views/sales/checkout_panel.h"
#include "views/sales/drug_search_model.h"
#include "views/sales/sales_history_dialog.h"
#include "views/sales/tile_delegate.h"
#include "widgets/access_denied_page.h"
#include "widgets/message_bar.h"
#include "widgets/progress_ring.h"
#include "widgets/screen_scaffold.h"

#include <QAction>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace {

const QString saleErrorPrefix = QStringLiteral("Error processing sale: ");
const QString salesPermission = QStringLiteral("sales");
constexpr int resultsBoxHeight = 150;

QString hex(QRgb rgb) { return QColor::fromRgb(rgb).name(); }

QLabel* coloredLabel(const QString& text, int pixelSize, int weight, QRgb color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(AppTheme::font(pixelSize, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(hex(color)));
    return label;
}

QScrollArea* transparentScroll(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    return scroll;
}

} // namespace

SalesScreen::SalesScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("salesScreen"));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    // A change of the signed-in user can grant or take away the screen.
    connect(&AppContext::instance().auth(), &AuthService::changed, this, &SalesScreen::applyAccess);
    applyAccess();
}

void SalesScreen::applyAccess()
{
    const bool allowed = AppContext::instance().auth().hasPermission(salesPermission);
    if (m_content && allowed == !m_denied)
        return;
    // Whatever was under way belongs to the previous session: its late results are dropped.
    ++m_generation;
    m_denied = !allowed;
    m_cart.clear();
    m_totals = {};
    m_saleInProgress = false;
    delete m_content; // its dialogs, shortcuts and live queries end with it
    m_scaffold = nullptr;
    m_body = nullptr;
    m_search = nullptr;
    m_resultsBox = nullptr;
    m_resultsPages = nullptr;
    m_results = nullptr;
    m_resultsNote = nullptr;
    m_searchModel = nullptr;
    m_cartHeading = nullptr;
    m_clearCart = nullptr;
    m_cartPages = nullptr;
    m_cartLines = nullptr;
    m_cartLinesLayout = nullptr;
    m_checkout = nullptr;
    setFocusProxy(nullptr);
    if (m_denied) {
        m_content = new AccessDeniedPage(QStringLiteral("You do not have permission to make sales"));
        m_root->addWidget(m_content);
        return;
    }
    buildSales();
    m_root->addWidget(m_content);
}

void SalesScreen::buildSales()
{
    m_scaffold = new ScreenScaffold(QStringLiteral("Point of Sale"), routes::sales);
    m_content = m_scaffold;

    auto* newSale = new QPushButton(AppTheme::icon(QStringLiteral("add_shopping_cart"), Qt::white, 20),
                                    QStringLiteral("New Sale"), m_scaffold);
    newSale->setObjectName(QStringLiteral("newSaleButton"));
    newSale->setProperty("kind", QStringLiteral("secondary"));
    newSale->setToolTip(QStringLiteral("Start a new sale: empties the cart and the checkout entries (F4)"));
    newSale->setAccessibleName(QStringLiteral("New Sale"));
    newSale->setFocusPolicy(Qt::TabFocus);
    auto* history = new QPushButton(AppTheme::icon(QStringLiteral("history"), QColor::fromRgb(AppTheme::primary), 20),
                                    QStringLiteral("Sales History"), m_scaffold);
    history->setObjectName(QStringLiteral("salesHistoryButton"));
    history->setProperty("kind", QStringLiteral("outlined"));
    history->setToolTip(QStringLiteral("Today's sales"));
    history->setAccessibleName(QStringLiteral("Sales History"));
    history->setFocusPolicy(Qt::TabFocus);
    m_scaffold->addHeaderWidget(newSale);
    m_scaffold->addHeaderWidget(history);
    connect(newSale, &QPushButton::clicked, this, &SalesScreen::clearCart);
    connect(history, &QPushButton::clicked, this, &SalesScreen::showSalesHistory);

    auto* scroll = transparentScroll(m_scaffold);
    scroll->setObjectName(QStringLiteral("salesScroll"));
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

    connect(m_checkout, &CheckoutPanel::discountEdited, this, &SalesScreen::calculateTotals);
    connect(m_checkout, &CheckoutPanel::completeRequested, this, &SalesScreen::processSale);
    connect(m_checkout, &CheckoutPanel::printRequested, this, [this] {
        // The preview's own failures are not reported: nothing was stored and the cart is intact.
        printReceipt(std::nullopt);
    });
    connect(m_scaffold, &ScreenScaffold::narrowChanged, this, &SalesScreen::adaptToWidth);
    adaptToWidth(m_scaffold->isNarrow());
    buildShortcuts();

    // The same list of every drug as the inventory's, kept once and patched after each sale.
    drugListRows(AppContext::instance().database().watchAllDrugs()).listenChanges(
        m_scaffold,
        [this](const QList<DrugListRow>& rows, const RowChanges& changes) {
            m_searchModel->setRows(rows, changes);
            updateResultsPage();
        },
        [this](const QString& error) {
            m_resultsPages->setCurrentIndex(2);
            m_resultsNote->setText(QStringLiteral("Error loading drugs: ") + error);
            m_resultsNote->setVisible(true);
        });

    calculateTotals();
    setFocusProxy(m_search);
}

SalesScreen::~SalesScreen() = default;

QWidget* SalesScreen::buildLeftPanel()
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("salesLeftPanel"));
    AppTheme::makeCard(panel, 2);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);

    // Search.
    m_search = new QLineEdit(panel);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Search drugs by name, barcode, or batch..."));
    m_search->setAccessibleName(m_search->placeholderText());
    m_search->setToolTip(QStringLiteral("Search drugs (F2). Up/Down pick a result, Enter adds it; a scanned barcode "
                                        "is added at once."));
    auto* searchIcon = m_search->addAction(AppTheme::icon(QStringLiteral("search"), QColor::fromRgb(AppTheme::textHint), 20),
                                           QLineEdit::LeadingPosition);
    searchIcon->setText(QStringLiteral("Search"));
    searchIcon->setToolTip(QStringLiteral("Search"));
    auto* scan = m_search->addAction(AppTheme::icon(QStringLiteral("qr_code_scanner"), QColor::fromRgb(AppTheme::primary), 20),
                                     QLineEdit::TrailingPosition);
    scan->setObjectName(QStringLiteral("barcodeAction"));
    scan->setText(QStringLiteral("Scan barcode"));
    scan->setToolTip(QStringLiteral("Scan barcode: puts the cursor in the search field for the scanner"));
    connect(scan, &QAction::triggered, this, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    });
    // The field's icon buttons are named by their tooltips, for screen readers.
    for (QToolButton* button : m_search->findChildren<QToolButton*>()) {
        if (QAction* action = button->defaultAction())
            button->setAccessibleName(action->toolTip());
    }
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, &SalesScreen::onSearchChanged);
    connect(m_search, &QLineEdit::returnPressed, this, &SalesScreen::onSearchEntered);
    layout->addWidget(m_search);

    // Results: a bordered box 150 high, shown only while there is a search text.
    m_resultsBox = new QFrame(panel);
    m_resultsBox->setObjectName(QStringLiteral("searchResultsBox"));
    m_resultsBox->setStyleSheet(QStringLiteral("#searchResultsBox { background: white; border: 1px solid %1; border-radius: 12px; }")
                                    .arg(hex(AppTheme::border)));
    m_resultsBox->setFixedHeight(resultsBoxHeight);
    auto* boxLayout = new QVBoxLayout(m_resultsBox);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    m_resultsPages = new QStackedWidget(m_resultsBox);
    auto* loading = new QWidget(m_resultsPages);
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* ring = new ProgressRing(QColor::fromRgb(AppTheme::primary), 28, loading);
    ring->setObjectName(QStringLiteral("searchLoading"));
    loadingLayout->addWidget(ring, 0, Qt::AlignCenter);
    m_searchModel = new DrugSearchModel(panel);
    m_results = new QListView(m_resultsPages);
    m_results->setObjectName(QStringLiteral("searchResults"));
    m_results->setAccessibleName(QStringLiteral("Search results"));
    m_results->setModel(m_searchModel);
    m_results->setUniformItemSizes(true);
    m_results->setMouseTracking(true);
    m_results->setSelectionMode(QAbstractItemView::SingleSelection);
    m_results->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keyboard stays in the search field; Up/Down there move this list's cursor.
    m_results->setFocusPolicy(Qt::NoFocus);
    m_results->setStyleSheet(QStringLiteral("QListView { border: none; background: transparent; }"));
    TileDelegate::Look look;
    look.iconName = QStringLiteral("medication");
    look.iconColor = QColor::fromRgb(AppTheme::primary);
    look.subtitleRole = DrugSearchModel::SubtitleRole;
    look.badgeRole = DrugSearchModel::ExpiredRole;
    look.badgeText = QStringLiteral("Expired");
    look.buttonRole = DrugSearchModel::CanAddRole;
    look.buttonIcon = QStringLiteral("add");
    look.buttonColor = QColor::fromRgb(AppTheme::primary);
    auto* delegate = new TileDelegate(look, m_results);
    m_results->setItemDelegate(delegate);
    connect(delegate, &TileDelegate::buttonClicked, this,
            [this](const QModelIndex& index) { addToCart(m_searchModel->drugAt(index.row())); });
    connect(m_results, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.data(DrugSearchModel::CanAddRole).toBool())
            addToCart(m_searchModel->drugAt(index.row()));
    });
    auto* nothing = coloredLabel(QStringLiteral("No drugs found"), 14, 400, AppTheme::textHint, m_resultsPages);
    nothing->setObjectName(QStringLiteral("noDrugsFound"));
    nothing->setAlignment(Qt::AlignCenter);
    m_resultsPages->addWidget(loading);  // 0
    m_resultsPages->addWidget(m_results); // 1
    m_resultsPages->addWidget(nothing);   // 2
    boxLayout->addWidget(m_resultsPages);
    layout->addWidget(m_resultsBox);
    m_resultsNote = coloredLabel(QString(), 12, 400, AppTheme::textHint, panel);
    m_resultsNote->setObjectName(QStringLiteral("searchResultsNote"));
    m_resultsNote->setWordWrap(true);
    layout->addWidget(m_resultsNote);
    m_resultsBox->setVisible(false);
    m_resultsNote->setVisible(false);
    layout->addSpacing(4);

    // Cart heading.
    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(8);
    auto* cartIcon = new QLabel(panel);
    cartIcon->setPixmap(AppTheme::pixmap(QStringLiteral("shopping_cart"), QColor::fromRgb(AppTheme::primary), 22));
    cartIcon->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    m_cartHeading = coloredLabel(QString(), 18, 600, AppTheme::textPrimary, panel);
    m_cartHeading->setObjectName(QStringLiteral("cartHeading"));
    m_clearCart = new QPushButton(AppTheme::icon(QStringLiteral("remove_shopping_cart"), QColor::fromRgb(AppTheme::error), 18),
                                  QStringLiteral("Clear Cart"), panel);
    m_clearCart->setObjectName(QStringLiteral("clearCartButton"));
    m_clearCart->setProperty("kind", QStringLiteral("text"));
    m_clearCart->setStyleSheet(QStringLiteral("QPushButton { color: %1; } QPushButton:hover { background: %2; }")
                                   .arg(hex(AppTheme::error), AppTheme::css(AppTheme::tint(AppTheme::error, 0.08))));
    m_clearCart->setToolTip(QStringLiteral("Clear Cart (F4)"));
    m_clearCart->setAccessibleName(QStringLiteral("Clear Cart"));
    m_clearCart->setFocusPolicy(Qt::TabFocus);
    connect(m_clearCart, &QPushButton::clicked, this, &SalesScreen::clearCart);
    headingRow->addWidget(cartIcon);
    headingRow->addWidget(m_cartHeading);
    headingRow->addStretch(1);
    headingRow->addWidget(m_clearCart);
    layout->addLayout(headingRow);

    // Cart lines, or the empty state.
    m_cartPages = new QStackedWidget(panel);
    auto* empty = new QWidget(m_cartPages);
    empty->setObjectName(QStringLiteral("cartEmptyState"));
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    auto* bigCart = new QLabel(empty);
    bigCart->setPixmap(AppTheme::pixmap(QStringLiteral("shopping_cart"), QColor::fromRgb(0xFFBDBDBD), 80));
    bigCart->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(bigCart);
    auto* emptyTitle = coloredLabel(Cart::emptyCartMessage, 18, 500, AppTheme::textHint, empty);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyTitle);
    auto* emptyHint = coloredLabel(QStringLiteral("Search and add drugs to start a sale"), 14, 400, AppTheme::textHint, empty);
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyHint);
    emptyLayout->addStretch(1);
    auto* linesScroll = transparentScroll(m_cartPages);
    linesScroll->setObjectName(QStringLiteral("cartLinesScroll"));
    m_cartLines = new QWidget(linesScroll);
    m_cartLines->setObjectName(QStringLiteral("cartLines"));
    m_cartLinesLayout = new QVBoxLayout(m_cartLines);
    m_cartLinesLayout->setContentsMargins(0, 0, 4, 0);
    m_cartLinesLayout->setSpacing(8);
    m_cartLinesLayout->addStretch(1);
    linesScroll->setWidget(m_cartLines);
    m_cartPages->addWidget(empty);       // 0
    m_cartPages->addWidget(linesScroll); // 1
    m_cartPages->setMinimumHeight(220);
    layout->addWidget(m_cartPages, 1);
    return panel;
}

void SalesScreen::buildShortcuts()
{
    auto shortcut = [this](const QKeySequence& keys, auto slot) {
        auto* s = new QShortcut(keys, m_scaffold);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_F9), [this] { processSale(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_P), [this] {
        if (!m_cart.isEmpty())
            printReceipt(std::nullopt);
    });
    shortcut(QKeySequence(Qt::Key_F4), [this] { clearCart(); });
    const auto focusSearch = [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    };
    shortcut(QKeySequence(Qt::Key_F2), focusSearch);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), focusSearch);
}

void SalesScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A queue is waiting: the cashier types or scans straight away.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && m_search && !(focusWidget() && focusWidget() != this && isAncestorOf(focusWidget())))
            m_search->setFocus(Qt::OtherFocusReason);
    });
}

bool SalesScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (m_resultsBox->isVisible() && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            moveResultCursor(key->key() == Qt::Key_Down ? 1 : -1);
            return true;
        }
        if (key->key() == Qt::Key_Escape && !m_search->text().isEmpty()) {
            m_search->clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SalesScreen::adaptToWidth(bool narrow)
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
    m_cartPages->setMinimumHeight(narrow ? 300 : 220);
}

bool SalesScreen::canAct(int generation) const
{
    if (generation != m_generation || m_denied)
        return false;
    const Navigator* navigator = Navigator::of(this);
    return navigator ? navigator->currentScreen() == this : true;
}

// ---- search ----

void SalesScreen::onSearchChanged()
{
    m_searchModel->setSearchText(m_search->text());
    updateResultsPage();
}

void SalesScreen::updateResultsPage()
{
    const bool searching = !m_search->text().isEmpty();
    m_resultsBox->setVisible(searching);
    if (!searching) {
        m_resultsNote->setVisible(false);
        return;
    }
    if (!m_searchModel->hasDrugs()) {
        m_resultsPages->setCurrentIndex(0);
        m_resultsNote->setVisible(false);
        return;
    }
    m_resultsPages->setCurrentIndex(m_searchModel->rowCount() > 0 ? 1 : 2);
    const int first = m_searchModel->firstAddableRow();
    m_results->setCurrentIndex(first >= 0 ? m_searchModel->index(first) : QModelIndex());
    m_results->scrollToTop();
    const int total = m_searchModel->matchCount();
    const bool capped = total > DrugSearchModel::maxShown;
    m_resultsNote->setText(capped ? QStringLiteral("Showing the first %1 of %2 matches. Type more to narrow the search.")
                                        .arg(DrugSearchModel::maxShown)
                                        .arg(fmt::grouped(total))
                                  : QString());
    m_resultsNote->setVisible(capped);
}

void SalesScreen::moveResultCursor(int step)
{
    const int rows = m_searchModel->rowCount();
    int row = m_results->currentIndex().isValid() ? m_results->currentIndex().row() : (step > 0 ? -1 : rows);
    for (row += step; row >= 0 && row < rows; row += step) {
        if (m_searchModel->drugAt(row).quantity >= 1) {
            m_results->setCurrentIndex(m_searchModel->index(row));
            m_results->scrollTo(m_results->currentIndex());
            return;
        }
    }
}

void SalesScreen::onSearchEntered()
{
    const QString text = m_search->text();
    if (text.isEmpty())
        return;
    // A scanner types the whole code and presses Enter: its drug goes straight into the cart.
    if (const std::optional<Drug> scanned = m_searchModel->scannedDrug(text)) {
        addToCart(*scanned);
        return;
    }
    const QModelIndex current = m_results->currentIndex();
    if (current.isValid() && current.data(DrugSearchModel::CanAddRole).toBool())
        addToCart(m_searchModel->drugAt(current.row()));
}

// ---- cart ----

void SalesScreen::addToCart(const Drug& drug)
{
    if (m_cart.addToCart(drug) == Cart::AddOutcome::NotEnoughStock) {
        MessageBar::show(this, Cart::notEnoughStockMessage);
    } else if (drug.expiryDate.isValid() && drug.expiryDate < Clock::now()) {
        // Expired batches stay sellable, but the cashier must know what is going over the counter.
        MessageBar::show(this,
                         QStringLiteral("Batch %1 of %2 expired on %3")
                             .arg(drug.batchNumber, drug.name, fmt::date(drug.expiryDate, fmt::pattern::Date)),
                         MessageBar::Kind::Warning);
    }
    m_search->clear();
    calculateTotals();
}

void SalesScreen::updateQuantity(qsizetype position, qint64 quantity)
{
    m_cart.updateQuantity(position, quantity);
    calculateTotals();
}

void SalesScreen::removeFromCart(qsizetype position)
{
    m_cart.removeFromCart(position);
    calculateTotals();
}

void SalesScreen::clearCart()
{
    m_cart.clear();
    m_checkout->setEntries(CheckoutEntries{});
    m_checkout->markDiscount(QString());
    calculateTotals();
}

void SalesScreen::calculateTotals()
{
    m_totals = m_cart.calculateTotals(m_checkout->entries().discountText);
    m_checkout->showTotals(m_totals);
    // A refused discount stays marked only while it is still wrong.
    if (m_checkout->discountField()->property("error").toBool())
        m_checkout->markDiscount(checkout::discountRefusal(m_totals));
    redrawCart();
}

void SalesScreen::redrawCart()
{
    // The cart is short (a counter sale), so its tiles are simply rebuilt.
    while (m_cartLinesLayout->count() > 1) {
        QLayoutItem* item = m_cartLinesLayout->takeAt(0);
        if (QWidget* widget = item->widget()) {
            // The tile may be the sender of the click being handled: out of the screen now,
            // deleted once that click is done.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    const QList<CartItem>& items = m_cart.items();
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto* tile = new CartLineTile(items[i], m_cartLines);
        const qint64 quantity = items[i].quantity;
        connect(tile, &CartLineTile::decreaseRequested, this, [this, i, quantity] { updateQuantity(i, quantity - 1); });
        connect(tile, &CartLineTile::increaseRequested, this, [this, i, quantity] { updateQuantity(i, quantity + 1); });
        connect(tile, &CartLineTile::removeRequested, this, [this, i] { removeFromCart(i); });
        m_cartLinesLayout->insertWidget(int(i), tile);
    }
    m_cartHeading->setText(QStringLiteral("Cart Items (%1)").arg(items.size()));
    m_clearCart->setVisible(!items.isEmpty());
    m_cartPages->setCurrentIndex(items.isEmpty() ? 0 : 1);
    m_checkout->setCartHasLines(!items.isEmpty());
}

// ---- sale ----

void SalesScreen::processSale()
{
    // The button stays enabled while a sale is recorded and its receipt is open; a second press
    // in that time would store the same cart twice.
    if (m_saleInProgress || m_denied)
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
    const std::optional<User>& cashier = AppContext::instance().auth().currentUser();
    if (!cashier) {
        MessageBar::show(this, saleErrorPrefix + QStringLiteral("No user is signed in"), MessageBar::Kind::Error);
        return;
    }

    const SaleDraft draft = checkout::buildSaleDraft(m_cart, entries, cashier->id, Clock::now());
    m_saleInProgress = true;
    const int generation = m_generation;
    futures::observe(
        recordSale(AppContext::instance().database(), draft), this,
        [this, generation](const Sale& sale) {
            if (!canAct(generation)) {
                if (generation == m_generation)
                    m_saleInProgress = false;
                return;
            }
            MessageBar::show(this, QStringLiteral("Sale completed successfully!"), MessageBar::Kind::Success);
            futures::observe(
                printReceipt(sale), this,
                [this, generation] {
                    if (generation != m_generation)
                        return;
                    m_saleInProgress = false;
                    if (canAct(generation))
                        clearCart();
                },
                [this, generation](const QString& error) {
                    // The sale is stored; the cart stays so that its receipt can be printed again.
                    if (generation != m_generation)
                        return;
                    m_saleInProgress = false;
                    if (canAct(generation))
                        MessageBar::show(this, saleErrorPrefix + error, MessageBar::Kind::Error);
                });
        },
        [this, generation](const QString& error) {
            if (generation != m_generation)
                return;
            m_saleInProgress = false;
            if (canAct(generation))
                MessageBar::show(this, saleErrorPrefix + error, MessageBar::Kind::Error);
        });
}

QFuture<void> SalesScreen::printReceipt(const std::optional<Sale>& sale)
{
    // Everything but the branding is read now, while the cart is still the sold one.
    ReceiptData data;
    if (sale)
        data.sale = ReceiptData::StoredSale{sale->receiptNumber, sale->saleDate};
    const CheckoutEntries entries = m_checkout->entries();
    data.customerName = entries.customerName;
    data.customerPhone = entries.customerPhone;
    data.paymentMethod = entries.paymentMethod;
    if (const std::optional<User>& user = AppContext::instance().auth().currentUser())
        data.cashierName = user->fullName;
    for (const CartItem& line : m_cart.items())
        data.lines.append({line.drugName, line.quantity, line.unitPrice, line.totalPrice});
    data.subtotal = m_totals.subtotal;
    data.discount = m_totals.discount;
    data.total = m_totals.total;

    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const auto print = [promise](ReceiptData data) {
        const QString jobName = ReceiptDocument::jobName(data);
        QFuture<void> job;
        try {
            job = AppContext::instance().printService().printAndPreview(
                jobName, std::make_shared<const ReceiptDocument>(std::move(data)));
        } catch (...) {
            promise->setException(std::current_exception());
            promise->finish();
            return;
        }
        // Not tied to the screen: the service's own end settles the call.
        job.then([promise](QFuture<void> done) {
               try {
                   done.waitForFinished();
               } catch (...) {
                   promise->setException(std::current_exception());
               }
               promise->finish();
           });
    };

    PreferenceStore& store = AppContext::instance().preferences();
    const QFuture<QVariantMap> company = SettingsService::getCompanySettings(store);
    const QFuture<QVariantMap> receipt = SettingsService::getReceiptSettings(store);
    futures::observe(
        company, this,
        [this, receipt, data, print](const QVariantMap& companySettings) mutable {
            futures::observe(
                receipt, this,
                [data, print, companySettings](const QVariantMap& receiptSettings) mutable {
                    // The logo kept by the settings screen: a small PNG, quick to read here.
                    data.branding = ReceiptBranding::fromSettings(
                        companySettings, receiptSettings, CompanyLogo::load(AppContext::instance().folders()));
                    print(std::move(data));
                },
                // Unreadable settings must not cost the customer the receipt: the fixed texts serve.
                [data, print](const QString&) mutable { print(std::move(data)); });
        },
        [data, print](const QString&) mutable { print(std::move(data)); });
    return promise->future();
}

void SalesScreen::showSalesHistory()
{
    auto* dialog = new SalesHistoryDialog(AppContext::instance().database(), m_scaffold);
    dialog->open();
}
