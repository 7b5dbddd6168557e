#pragma once

#include <QList>
#include <QModelIndex>
#include <QRect>
#include <QString>

// Buttons that an item delegate paints inside a cell. A delegate that paints buttons implements
// this so that assistive technology can find and press them (ItemViewAccessible asks the view's
// delegate for it); buttons of index widgets need nothing of the kind.
class CellButtons {
public:
    struct Button {
        QString name; // what a screen reader reads: the button's tooltip
        QRect rect;   // inside the view's viewport
        bool enabled = true;
    };

    virtual ~CellButtons() = default;

    // The buttons drawn in the cell of `index`, which the view shows at `cell` (viewport coordinates).
    virtual QList<Button> cellButtons(const QModelIndex& index, const QRect& cell) const = 0;
    // Does what a click on button number `button` of that cell does.
    virtual void pressCellButton(const QModelIndex& index, int button) = 0;
};
