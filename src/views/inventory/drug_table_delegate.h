#pragma once

#include "widgets/cell_buttons.h"

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

// Paints the inventory table's cells (name over generic name, marked quantity and expiry, the
// row actions) and turns clicks on the action icons into signals. The actions are painted, not
// widgets, so that a table of 100,000 drugs costs nothing per row; keyboard users reach them
// through the table's keys and context menu, assistive technology as buttons inside the cell.
class DrugTableDelegate final : public QStyledItemDelegate, public CellButtons {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrugTableDelegate)
public:
    enum class Action { None, Edit, Delete, StockCard };
    // The icons of an Actions cell, left to right.
    static constexpr Action shownActions[] = {Action::StockCard, Action::Edit, Action::Delete};

    static constexpr int columnGap = 12;  // between the texts of two columns
    static constexpr int sideMargin = 12; // before the first column and after the last
    static constexpr int actionSize = 32;

    explicit DrugTableDelegate(QObject* parent = nullptr);

    // Where an action's icon button sits inside an Actions cell.
    static QRect actionRect(const QRect& cell, Action action);
    static Action actionAt(const QRect& cell, const QPoint& pos);
    static QString actionText(Action action); // "Stock Card", "Edit", "Delete"

    QList<Button> cellButtons(const QModelIndex& index, const QRect& cell) const override;
    void pressCellButton(const QModelIndex& index, int button) override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // The pointer left the table: no action icon stays highlighted.
    void clearHover(QAbstractItemView* view);

Q_SIGNALS:
    void actionTriggered(int row, DrugTableDelegate::Action action);

private:
    void paintActions(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QPersistentModelIndex m_hovered;
    Action m_hoveredAction = Action::None;
    QPersistentModelIndex m_pressed;
    Action m_pressedAction = Action::None;
};
