#pragma once

#include "logic/cart.h"

#include <QFrame>

class QLabel;
class QLineEdit;
class QToolButton;

// One cart line on the sales screen: the drug's name over its prices and its batch, and the
// minus / quantity / plus / delete controls. The tile only asks; the screen changes the cart and
// rebuilds the tiles.
//
// The line takes the keyboard focus (Tab, or Up from the search field): digits type a new
// quantity (Enter sets it, Escape leaves it), + and - step it, Delete removes the line, Up and
// Down move between lines, and for a drug with packs U changes the line's unit (Shift+U the other
// way). The buttons work with the mouse and stay out of the Tab order.
class CartLineTile final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartLineTile)
public:
    // `canGrow`: the batch's stock holds one more of the line's unit beside all its lines.
    CartLineTile(const CartItem& item, bool canGrow, QWidget* parent = nullptr);

    QToolButton* minusButton() const { return m_minus; }
    QToolButton* plusButton() const { return m_plus; }
    QToolButton* deleteButton() const { return m_delete; }
    QToolButton* unitButton() const { return m_unit; } // none for a drug without packs
    QLineEdit* quantityField() const { return m_quantity; }
    qint64 quantity() const { return m_item.quantity; }

Q_SIGNALS:
    void decreaseRequested();
    void increaseRequested();
    void removeRequested();
    // A typed quantity was entered.
    void quantityEntered(qint64 quantity);
    // Up (-1) or Down (+1) from this line.
    void neighbourRequested(int step);
    // The next larger unit (+1) or the next smaller (-1), wrapping round.
    void unitChangeRequested(int step);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startTyping(const QString& digit);
    void finishTyping(bool accept);

    CartItem m_item;
    QToolButton* m_minus = nullptr;
    QToolButton* m_plus = nullptr;
    QToolButton* m_delete = nullptr;
    QToolButton* m_unit = nullptr;
    QLineEdit* m_quantity = nullptr;
    bool m_finishing = false;
};
