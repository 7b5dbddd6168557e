#include "views/users/user_cell_delegate.h"

#include "config/app_theme.h"
#include "views/users/users_table_model.h"

#include <QApplication>
#include <QPainter>

namespace {

constexpr int cellPadding = 10;
constexpr int dotSize = 8;
constexpr int badgePaddingX = 10;
constexpr int badgeHeight = 24;

QFont badgeFont()
{
    return AppTheme::font(12, 600);
}

} // namespace

void UserCellDelegate::paintBackground(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

void UserCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    switch (index.column()) {
    case UsersTableModel::UsernameColumn:
        paintUsername(painter, option, index);
        break;
    case UsersTableModel::RoleColumn:
        paintBadge(painter, option, index);
        break;
    default:
        QStyledItemDelegate::paint(painter, option, index);
    }
}

void UserCellDelegate::paintUsername(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    paintBackground(painter, option, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect cell = option.rect.adjusted(cellPadding, 0, -cellPadding, 0);
    const QRectF dot(cell.left(), cell.center().y() - dotSize / 2.0 + 0.5, dotSize, dotSize);
    painter->setPen(Qt::NoPen);
    painter->setBrush(index.data(UsersTableModel::DotColorRole).value<QColor>());
    painter->drawEllipse(dot);

    QFont font = option.font;
    font.setWeight(QFont::Medium);
    painter->setFont(font);
    painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
    const QRect textRect = cell.adjusted(dotSize + 10, 0, 0, 0);
    const QString text =
        QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

void UserCellDelegate::paintBadge(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    paintBackground(painter, option, index);
    const QString role = index.data().toString();
    const QColor color = index.data(UsersTableModel::BadgeColorRole).value<QColor>();
    const QFont font = badgeFont();
    const QFontMetrics metrics(font);
    const QRect cell = option.rect.adjusted(cellPadding, 0, -cellPadding, 0);
    const int textWidth = metrics.horizontalAdvance(role) + 2;
    const int width = qMin(cell.width(), textWidth + 2 * badgePaddingX);
    const QRectF badge(cell.left(), cell.center().y() - badgeHeight / 2.0 + 0.5, width, badgeHeight);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(AppTheme::tint(color, 0.10));
    painter->drawRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
    painter->setFont(font);
    painter->setPen(color);
    const int room = width - 2 * badgePaddingX;
    painter->drawText(badge, Qt::AlignCenter | Qt::TextDontClip,
                      room >= textWidth ? role : metrics.elidedText(role, Qt::ElideRight, room));
    painter->restore();
}

QSize UserCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (index.column() == UsersTableModel::UsernameColumn)
        size.rwidth() += dotSize + 10;
    else if (index.column() == UsersTableModel::RoleColumn)
        size.setWidth(QFontMetrics(badgeFont()).horizontalAdvance(index.data().toString()) + 2 +
                      2 * badgePaddingX + 2 * cellPadding);
    return size;
}
