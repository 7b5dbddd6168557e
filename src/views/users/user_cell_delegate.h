#pragma once

#include <QStyledItemDelegate>

// Draws the two decorated cells of the users tables: the username behind a small coloured dot and
// the role as a rounded badge (bold role text in the role colour on a 10 % tint of it). Colours
// come from the model (UsersTableModel::DotColorRole and BadgeColorRole).
class UserCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserCellDelegate)
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The item's background (hover, selection) without its text.
    void paintBackground(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const;
    void paintUsername(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintBadge(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
};
