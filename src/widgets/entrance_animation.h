#pragma once

#include <QGraphicsEffect>
#include <QPointF>

class QAbstractAnimation;
class QWidget;

// A graphics effect that draws its widget (and children) faded, scaled about its centre and
// shifted. The entrance animations below drive it and remove it when they end, so a widget pays
// for it only while it animates.
class TransitionEffect final : public QGraphicsEffect {
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(qreal scale READ scale WRITE setScale)
    Q_PROPERTY(QPointF offset READ offset WRITE setOffset)
public:
    explicit TransitionEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}

    qreal opacity() const { return m_opacity; }
    qreal scale() const { return m_scale; }
    QPointF offset() const { return m_offset; }
    void setOpacity(qreal opacity);
    void setScale(qreal scale);
    void setOffset(const QPointF& offset);
    // How far the offset may reach, so that the shifted drawing is repainted fully.
    void setReach(qreal reach);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_opacity = 1.0;
    qreal m_scale = 1.0;
    QPointF m_offset;
    qreal m_reach = 0;
};

// One-shot entrance animations. Each hides the widget's drawing at once (opacity 0), waits
// `delayMs`, then plays; the returned animation deletes itself when done. The widget must not
// carry another graphics effect while it animates (the effect is removed at the end).
namespace Entrance {

// Fades in while growing from `fromScale` to full size.
QAbstractAnimation* fadeGrow(QWidget* widget, int durationMs, int delayMs = 0, qreal fromScale = 0.95);
// Fades in while sliding from `from` (an offset in pixels, e.g. {-30, 0} from the left) into place.
QAbstractAnimation* fadeSlide(QWidget* widget, QPointF from, int durationMs, int delayMs = 0);
// Fades in only.
QAbstractAnimation* fade(QWidget* widget, int durationMs, int delayMs = 0);
// Fades in while shaking sideways (an error that just appeared).
QAbstractAnimation* fadeShake(QWidget* widget, int durationMs = 450);

} // namespace Entrance
