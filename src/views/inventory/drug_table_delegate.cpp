#include "views/inventory/drug_table_delegate.h"

#include "config/app_theme.h"
#include "views/inventory/drug_table_model.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

QColor actionColor(DrugTableDelegate::Action action)
{
    switch (action) {
    case DrugTableDelegate::Action::Edit:
        return QColor::fromRgb(AppTheme::secondary);
    case DrugTableDelegate::Action::StockCard:
        return QColor::fromRgb(AppTheme::primary);
    default:
        return QColor::fromRgb(AppTheme::error);
    }
}

QString actionIcon(DrugTableDelegate::Action action)
{
    switch (action) {
    case DrugTableDelegate::Action::Edit:
        return QStringLiteral("edit");
    case DrugTableDelegate::Action::StockCard:
        return QStringLiteral("history");
    default:
        return QStringLiteral("delete");
    }
}

} // namespace

DrugTableDelegate::DrugTableDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect DrugTableDelegate::actionRect(const QRect& cell, Action action)
{
    const int top = cell.top() + (cell.height() - actionSize) / 2;
    // The icon inside the first button lines up with the column heading's text.
    int slot = 0;
    while (slot < int(std::size(shownActions)) - 1 && shownActions[slot] != action)
        ++slot;
    const int left = cell.left() + columnGap / 2 - 6 + slot * (actionSize + 4);
    return {left, top, actionSize, actionSize};
}

DrugTableDelegate::Action DrugTableDelegate::actionAt(const QRect& cell, const QPoint& pos)
{
    for (Action action : shownActions) {
        if (actionRect(cell, action).contains(pos))
            return action;
    }
    return Action::None;
}

QString DrugTableDelegate::actionText(Action action)
{
    switch (action) {
    case Action::Edit:
        return QStringLiteral("Edit");
    case Action::Delete:
        return QStringLiteral("Delete");
    case Action::StockCard:
        return QStringLiteral("Stock Card");
    case Action::None:
        break;
    }
    return {};
}

QList<CellButtons::Button> DrugTableDelegate::cellButtons(const QModelIndex& index, const QRect& cell) const
{
    QList<Button> out;
    if (index.column() != DrugTableModel::Actions)
        return out;
    for (Action action : shownActions)
        out.append({actionText(action), actionRect(cell, action)});
    return out;
}

void DrugTableDelegate::pressCellButton(const QModelIndex& index, int button)
{
    if (index.column() == DrugTableModel::Actions && button >= 0 && button < int(std::size(shownActions)))
        Q_EMIT actionTriggered(index.row(), shownActions[button]);
}

QSize DrugTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(qMax(size.height(), 56));
    return size;
}

void DrugTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    painter->save();
    const QRect cell = option.rect;
    painter->fillRect(cell, index.data(Qt::BackgroundRole).value<QColor>());
    if (option.state & QStyle::State_Selected)
        painter->fillRect(cell, AppTheme::tint(AppTheme::primary, 0.08));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(cell, AppTheme::tint(AppTheme::shade, 0.025));
    painter->setPen(QColor(AppTheme::chip));
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());

    if (index.column() == DrugTableModel::Actions) {
        paintActions(painter, option, index);
        painter->restore();
        return;
    }

    // Half the column gap on each side, and the table's side margin at both ends.
    const int left = index.column() == 0 ? sideMargin : columnGap / 2;
    const int right = index.column() == DrugTableModel::ColumnCount - 1 ? sideMargin : columnGap / 2;
    const QRect inner = cell.adjusted(left, 0, -right, 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QString second = index.data(DrugTableModel::SecondLineRole).toString();
    const QFont font = index.data(Qt::FontRole).value<QFont>();
    const QColor color = index.data(Qt::ForegroundRole).value<QColor>();
    const bool lowQuantity =
        index.column() == DrugTableModel::Quantity && index.data(DrugTableModel::LowRole).toBool();

    QRect firstLine = inner;
    QRect secondLine;
    QFont secondFont = AppTheme::font(12);
    QColor secondColor = QColor::fromRgb(AppTheme::textHint);
    if (!second.isEmpty()) {
        if (index.column() == DrugTableModel::ExpiryDate) {
            secondFont = AppTheme::font(11, 500);
            secondColor = QColor::fromRgb(AppTheme::error);
        } else if (index.column() == DrugTableModel::Quantity) {
            secondFont = AppTheme::font(11, 500);
            secondColor = QColor::fromRgb(AppTheme::primary); // on order
        }
        const int firstHeight = QFontMetrics(font).height();
        const int secondHeight = QFontMetrics(secondFont).height();
        const int top = inner.top() + (inner.height() - firstHeight - secondHeight - 2) / 2;
        firstLine = QRect(inner.left(), top, inner.width(), firstHeight);
        secondLine = QRect(inner.left(), top + firstHeight + 2, inner.width(), secondHeight);
    }

    painter->setFont(font);
    painter->setPen(color);
    const QFontMetrics metrics(font);
    int textWidth = inner.width();
    if (lowQuantity)
        textWidth -= 22; // room for the warning icon
    const QString shown = metrics.elidedText(text, Qt::ElideRight, textWidth);
    painter->drawText(firstLine, Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (lowQuantity) {
        const int x = firstLine.left() + metrics.horizontalAdvance(shown) + 6;
        const int y = firstLine.center().y() - 8;
        painter->drawPixmap(
            x, y, AppTheme::pixmap(QStringLiteral("warning"), QColor::fromRgb(AppTheme::warning), 16));
    }
    if (!second.isEmpty()) {
        painter->setFont(secondFont);
        painter->setPen(secondColor);
        painter->drawText(secondLine, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(secondFont).elidedText(second, Qt::ElideRight, inner.width()));
    }
    painter->restore();
}

void DrugTableDelegate::paintActions(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    painter->setRenderHint(QPainter::Antialiasing);
    for (Action action : shownActions) {
        const QRect button = actionRect(option.rect, action);
        const QColor color = actionColor(action);
        if (m_hovered == index && m_hoveredAction == action) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(
                AppTheme::tint(color, m_pressed == index && m_pressedAction == action ? 0.2 : 0.1));
            painter->drawEllipse(button);
        }
        const int icon = 20;
        painter->drawPixmap(button.left() + (actionSize - icon) / 2, button.top() + (actionSize - icon) / 2,
                            AppTheme::pixmap(actionIcon(action), color, icon));
    }
}

bool DrugTableDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                    const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (index.column() != DrugTableModel::Actions)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget));
    switch (event->type()) {
    case QEvent::MouseMove: {
        const Action over = actionAt(option.rect, static_cast<QMouseEvent*>(event)->position().toPoint());
        if (m_hovered != index || m_hoveredAction != over) {
            const QModelIndex previous = m_hovered;
            m_hovered = index;
            m_hoveredAction = over;
            if (view) {
                view->update(previous);
                view->update(index);
                view->viewport()->setCursor(over == Action::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
            }
        }
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_pressed = index;
        m_pressedAction = actionAt(option.rect, mouse->position().toPoint());
        if (view)
            view->update(index);
        return m_pressedAction != Action::None;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const Action released = actionAt(option.rect, mouse->position().toPoint());
        const bool fire = mouse->button() == Qt::LeftButton && m_pressed == index &&
                          released != Action::None && released == m_pressedAction;
        m_pressed = QPersistentModelIndex();
        m_pressedAction = Action::None;
        if (view)
            view->update(index);
        if (fire)
            Q_EMIT actionTriggered(index.row(), released);
        return released != Action::None;
    }
    case QEvent::MouseButtonDblClick:
        return actionAt(option.rect, static_cast<QMouseEvent*>(event)->position().toPoint()) != Action::None;
    default:
        return false;
    }
}

bool DrugTableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && index.column() == DrugTableModel::Actions) {
        const Action over = actionAt(option.rect, event->pos());
        if (over != Action::None) {
            QToolTip::showText(event->globalPos(), actionText(over), view, actionRect(option.rect, over));
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // A text cut with an ellipsis on a narrow window reads whole in its tooltip.
    if (event->type() == QEvent::ToolTip) {
        const QString text = index.data(Qt::DisplayRole).toString();
        const QFont font = index.data(Qt::FontRole).value<QFont>();
        if (QFontMetrics(font).horizontalAdvance(text) > option.rect.width() - columnGap) {
            QToolTip::showText(event->globalPos(), text, view, option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void DrugTableDelegate::clearHover(QAbstractItemView* view)
{
    const QModelIndex previous = m_hovered;
    m_hovered = QPersistentModelIndex();
    m_hoveredAction = Action::None;
    if (view && previous.isValid())
        view->update(previous);
}
