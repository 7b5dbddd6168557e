/*
 * Shows a cart as a column of tiles and passes on what they ask, with the line's position added. A
 * call of showItems() throws the old tiles away, builds new ones, restores the focus and rebuilds
 * the Tab order. m_tiles runs parallel to the items of the cart last shown, so a tile's index is
 * its position in that cart. focusLine() and chainTabOrder() work from that list.
 */
#include "views/sales/cart_view.h"

#include "config/app_theme.h"
#include "views/sales/cart_line_tile.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QLabel* coloredLabel(const QString& text, int pixelSize, int weight, QRgb color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(AppTheme::font(pixelSize, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                             .arg(QColor::fromRgb(color).name()));
    return label;
}

} // namespace

CartView::CartView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cartView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(8);
    auto* cartIcon = new QLabel(this);
    cartIcon->setPixmap(
        AppTheme::pixmap(QStringLiteral("shopping_cart"), QColor::fromRgb(AppTheme::primary), 22));
    cartIcon->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    m_heading = coloredLabel(QString(), 18, 600, AppTheme::textPrimary, this);
    m_heading->setObjectName(QStringLiteral("cartHeading"));
    m_clear = new QPushButton(
        AppTheme::icon(QStringLiteral("remove_shopping_cart"), QColor::fromRgb(AppTheme::error), 18),
        QStringLiteral("Clear Cart"), this);
    m_clear->setObjectName(QStringLiteral("clearCartButton"));
    m_clear->setProperty("kind", QStringLiteral("text"));
    m_clear->setStyleSheet(QStringLiteral("QPushButton { color: %1; } QPushButton:hover { background: %2; }")
                               .arg(QColor::fromRgb(AppTheme::error).name(),
                                    AppTheme::css(AppTheme::tint(AppTheme::error, 0.08))));
    m_clear->setToolTip(QStringLiteral("Clear Cart: empties the cart and the checkout entries (F4)"));
    m_clear->setAccessibleName(QStringLiteral("Clear Cart"));
    // Tab reaches the button, but a click does not move the focus to it.
    m_clear->setFocusPolicy(Qt::TabFocus);
    connect(m_clear, &QPushButton::clicked, this, &CartView::clearRequested);
    headingRow->addWidget(cartIcon);
    headingRow->addWidget(m_heading);
    headingRow->addStretch(1);
    headingRow->addWidget(m_clear);
    layout->addLayout(headingRow);

    m_pages = new QStackedWidget(this);
    auto* linesScroll = new QScrollArea(m_pages);
    linesScroll->setObjectName(QStringLiteral("cartLinesScroll"));
    linesScroll->setWidgetResizable(true);
    linesScroll->setFrameShape(QFrame::NoFrame);
    linesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The lines take the focus themselves; the scroll area is no Tab stop of its own.
    linesScroll->setFocusPolicy(Qt::NoFocus);
    linesScroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_lines = new QWidget(linesScroll);
    m_lines->setObjectName(QStringLiteral("cartLines"));
    m_linesLayout = new QVBoxLayout(m_lines);
    m_linesLayout->setContentsMargins(0, 0, 4, 0);
    m_linesLayout->setSpacing(8);
    // The stretch keeps a few tiles at the top. It stays the last item for good: showItems()
    // clears only down to one item and inserts the tiles before it.
    m_linesLayout->addStretch(1);
    linesScroll->setWidget(m_lines);
    // In the order of Page.
    m_pages->addWidget(buildEmptyState());
    m_pages->addWidget(linesScroll);
    m_pages->setMinimumHeight(220);
    layout->addWidget(m_pages, 1);
    // An empty cart sets the heading, hides the clear button and picks the empty page, so the view
    // is complete before the first real cart arrives.
    showItems(Cart{});
}

QWidget* CartView::buildEmptyState()
{
    auto* empty = new QWidget(m_pages);
    empty->setObjectName(QStringLiteral("cartEmptyState"));
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    auto* bigCart = new QLabel(empty);
    bigCart->setPixmap(
        AppTheme::pixmap(QStringLiteral("shopping_cart"), QColor::fromRgb(AppTheme::outline), 80));
    bigCart->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(bigCart);
    auto* emptyTitle = coloredLabel(Cart::emptyCartMessage, 18, 500, AppTheme::textHint, empty);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyTitle);
    auto* emptyHint = coloredLabel(QStringLiteral("Search and add drugs to start a sale"), 14, 400,
                                   AppTheme::textHint, empty);
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyHint);
    emptyLayout->addStretch(1);
    return empty;
}

// Applies to the stack, so the empty state gets the same minimum height as the lines.
void CartView::setLinesMinimumHeight(int height)
{
    m_pages->setMinimumHeight(height);
}

void CartView::showItems(const Cart& cart)
{
    const QList<CartItem>& items = cart.items();
    // Found before the tiles go, because hiding a focused widget takes its focus away. The focus
    // may be in the quantity field, so a tile's children count as the line.
    qsizetype focusedLine = -1;
    const QWidget* focus = QApplication::focusWidget();
    for (qsizetype i = 0; i < m_tiles.size(); ++i)
        if (focus && (m_tiles[i] == focus || m_tiles[i]->isAncestorOf(focus)))
            focusedLine = i;

    // The cart is short (a counter sale), so its tiles are simply rebuilt.
    m_tiles.clear();
    while (m_linesLayout->count() > 1) {
        QLayoutItem* item = m_linesLayout->takeAt(0);
        if (QWidget* widget = item->widget()) {
            // The tile may be the sender of the click being handled: out of the view now,
            // deleted once that click is done.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt() hands the layout item to the caller; deleting it does not delete the widget.
        delete item;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto* tile = new CartLineTile(items[i], cart.canGrow(i), m_lines);
        // The position and the quantity are captured by value, so a tile speaks for the cart it
        // was built from, and a change of the cart needs a new call of showItems(). Minus on a
        // quantity of 1 asks for 0; what to do then is left to the receiver.
        const qint64 quantity = items[i].quantity;
        connect(tile, &CartLineTile::decreaseRequested, this,
                [this, i, quantity] { Q_EMIT quantityChangeRequested(i, quantity - 1); });
        connect(tile, &CartLineTile::increaseRequested, this,
                [this, i, quantity] { Q_EMIT quantityChangeRequested(i, quantity + 1); });
        connect(tile, &CartLineTile::removeRequested, this, [this, i] { Q_EMIT removeRequested(i); });
        connect(tile, &CartLineTile::quantityEntered, this,
                [this, i](qint64 typed) { Q_EMIT quantityEntered(i, typed); });
        connect(tile, &CartLineTile::unitChangeRequested, this,
                [this, i](int step) { Q_EMIT unitChangeRequested(i, step); });
        connect(tile, &CartLineTile::neighbourRequested, this, [this, i](int step) {
            // focusLine() would clamp the index, so the ends are tested here: Up on the first line
            // or Down on the last does nothing.
            if (i + step >= 0 && i + step < m_tiles.size())
                focusLine(i + step);
        });
        m_linesLayout->insertWidget(int(i), tile);
        // Shown now rather than when the layout next runs: the next key may already be for it.
        tile->show();
        m_tiles.append(tile);
    }
    m_heading->setText(QStringLiteral("Cart Items (%1)").arg(items.size()));
    m_clear->setVisible(!items.isEmpty());
    m_pages->setCurrentIndex(static_cast<int>(items.isEmpty() ? Page::Empty : Page::Lines));
    // New widgets join the end of the window's Tab chain, so the order is set again for each new
    // set of tiles.
    chainTabOrder();
    // If the third of three lines had the focus and was removed, index 2 is clamped to 1, the new
    // last line. Only an emptied cart makes focusLine() return false here. When no line had the
    // focus, it is left alone.
    if (focusedLine >= 0 && !focusLine(focusedLine))
        Q_EMIT focusLeft();
}

bool CartView::focusLine(qsizetype index)
{
    // Tested first, because without tiles the upper bound of the clamp below would be -1, under
    // its lower bound.
    if (m_tiles.isEmpty())
        return false;
    CartLineTile* tile = m_tiles[std::clamp<qsizetype>(index, 0, m_tiles.size() - 1)];
    tile->setFocus(Qt::OtherFocusReason);
    if (auto* scroll = qobject_cast<QScrollArea*>(m_pages->widget(static_cast<int>(Page::Lines))))
        scroll->ensureWidgetVisible(tile, 0, 8);
    return true;
}

void CartView::chainTabOrder()
{
    // Without a widget from setTabOrderAfter() the chain starts at the first tile. Without tiles
    // that widget is followed directly by the clear button; with neither, nothing is set.
    QWidget* previous = m_tabBefore;
    for (CartLineTile* tile : std::as_const(m_tiles)) {
        if (previous)
            QWidget::setTabOrder(previous, tile);
        previous = tile;
    }
    if (previous)
        QWidget::setTabOrder(previous, m_clear);
}
