#pragma once

#include "widgets/cell_buttons.h"

#include <QColor>
#include <QStyledItemDelegate>

// Paints list rows as the tiles of the sales screen: a round tinted icon, a title with an optional
// coloured badge and, at the right of the title line, an optional bold trailing text (a price);
// under them a grey subtitle and an optional second grey line; at the end an optional round action
// button. One widget per list instead of one per row keeps long result lists cheap to show.
class TileDelegate final : public QStyledItemDelegate, public CellButtons {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TileDelegate)
public:
    struct Look {
        QString iconName;
        QColor iconColor;
        int subtitleRole = -1;
        int badgeRole = -1; // bool (true: badgeText) or the badge's own text, after the title
        QString badgeText;
        int badgeColorRole = -1; // QColor of the badge; red without it
        int trailingRole = -1;   // text drawn bold at the end of the title line
        int detailRole = -1;     // a second grey line under the subtitle
        int buttonRole = -1;     // bool enabled; when set a round button is drawn at the end
        QString buttonIcon;
        QString buttonName; // the button's tooltip, and its name for screen readers
        QColor buttonColor;
        int rowHeight = 56;
    };

    explicit TileDelegate(Look look, QObject* parent = nullptr);

    // Where the action button of a row lies, for a row drawn in itemRect.
    static QRect buttonRect(const QRect& itemRect);
    // The texts of the row that do not fit whole in a row drawn in itemRect (they are cut with an
    // ellipsis); empty when everything shows.
    QStringList cutTexts(const QRect& itemRect, const QModelIndex& index) const;

    QList<Button> cellButtons(const QModelIndex& index, const QRect& cell) const override;
    void pressCellButton(const QModelIndex& index, int button) override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

Q_SIGNALS:
    void buttonClicked(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    // Where each part of a row goes.
    struct Parts {
        QRect icon, button, title, trailing, badge, subtitle, detail;
        QString badgeText;
    };
    Parts partsOf(const QRect& rect, const QModelIndex& index) const;
    bool canPress(const QModelIndex& index) const;

    Look m_look;
};
