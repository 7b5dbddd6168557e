#pragma once

#include "logic/cart.h"

#include <QFrame>

class QLabel;
class QToolButton;

// One cart line on the sales screen: the drug, its prices, and the minus / quantity / plus /
// delete controls. The tile only asks; the screen changes the cart and rebuilds the tiles.
class CartLineTile final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartLineTile)
public:
    explicit CartLineTile(const CartItem& item, QWidget* parent = nullptr);

    QToolButton* minusButton() const { return m_minus; }
    QToolButton* plusButton() const { return m_plus; }
    QToolButton* deleteButton() const { return m_delete; }
    QLabel* quantityLabel() const { return m_quantity; }

Q_SIGNALS:
    void decreaseRequested();
    void increaseRequested();
    void removeRequested();

private:
    QToolButton* m_minus = nullptr;
    QToolButton* m_plus = nullptr;
    QToolButton* m_delete = nullptr;
    QLabel* m_quantity = nullptr;
};
