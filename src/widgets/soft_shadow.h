#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

// Paints a soft drop shadow under a rounded rectangle without a QGraphicsEffect, so that the
// widget can still carry an effect of its own (its entrance animation) and repaints stay cheap:
// the blurred shape is computed once per size and cached.
namespace SoftShadow {

// Draws the shadow of `tile` (a rounded rectangle of `radius`), blurred by `blur` pixels and moved
// down by `offsetY`. Paint it before the tile; it reaches `blur` pixels beyond the tile's sides.
void paint(QPainter& painter, const QRectF& tile, qreal radius, int blur, qreal offsetY, const QColor& color);

} // namespace SoftShadow
