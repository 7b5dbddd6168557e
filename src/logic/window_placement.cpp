#include "logic/window_placement.h"

namespace WindowPlacement {

Placement firstPlacement(const QRect& available, const QSize& frame)
{
    const QSize outer = preferredSize + frame;
    if (outer.width() > available.width() || outer.height() > available.height())
        return {available, true};
    QRect geometry(QPoint(0, 0), preferredSize);
    geometry.moveCenter(available.center());
    return {geometry, false};
}

} // namespace WindowPlacement
