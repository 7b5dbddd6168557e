#pragma once

#include "logic/cart.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The cart of the sales screen: the heading with the number of lines and "Clear Cart", then one
// tile per line, or the empty state. It only shows and asks; the screen changes the cart.
class CartView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartView)
public:
    explicit CartView(QWidget* parent = nullptr);

    void showItems(const QList<CartItem>& items);
    void setLinesMinimumHeight(int height);

Q_SIGNALS:
    void quantityChangeRequested(qsizetype position, qint64 quantity);
    void removeRequested(qsizetype position);
    void clearRequested();

private:
    enum class Page { Empty, Lines };

    QWidget* buildEmptyState();

    QLabel* m_heading = nullptr;
    QPushButton* m_clear = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_lines = nullptr;
    QVBoxLayout* m_linesLayout = nullptr;
};
