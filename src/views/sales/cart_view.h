#pragma once

#include "logic/cart.h"

#include <QWidget>

class CartLineTile;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The cart of the sales screen: the heading with the number of lines and "Clear Cart", then one
// tile per line, or the empty state. It only shows and asks; the screen changes the cart.
// The keyboard focus stays on the same line while the tiles are rebuilt; when the last line goes,
// focusLeft() asks the screen to put it elsewhere.
class CartView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartView)
public:
    explicit CartView(QWidget* parent = nullptr);

    void showItems(const Cart& cart);
    void setLinesMinimumHeight(int height);

    QList<CartLineTile*> tiles() const { return m_tiles; }
    QPushButton* clearButton() const { return m_clear; }
    // Puts the focus on a line (the last one when the index is out of range); false on an empty cart.
    bool focusLine(qsizetype index);
    // The lines take their Tab stops after `before` and hand on to "Clear Cart".
    void setTabOrderAfter(QWidget* before)
    {
        m_tabBefore = before;
        chainTabOrder();
    }

Q_SIGNALS:
    void quantityChangeRequested(qsizetype position, qint64 quantity);
    void removeRequested(qsizetype position);
    void clearRequested();
    void quantityEntered(qsizetype position, qint64 quantity);
    void unitChangeRequested(qsizetype position, int step);
    void focusLeft();

private:
    enum class Page { Empty, Lines };

    QWidget* buildEmptyState();
    void chainTabOrder();

    QLabel* m_heading = nullptr;
    QPushButton* m_clear = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_lines = nullptr;
    QVBoxLayout* m_linesLayout = nullptr;
    QList<CartLineTile*> m_tiles;
    QWidget* m_tabBefore = nullptr;
};
