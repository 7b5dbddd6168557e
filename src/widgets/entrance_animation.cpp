#include "widgets/entrance_animation.h"

#include <QEasingCurve>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QWidget>

void TransitionEffect::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

void TransitionEffect::setScale(qreal scale)
{
    m_scale = scale;
    update();
}

void TransitionEffect::setOffset(const QPointF& offset)
{
    m_offset = offset;
    update();
}

void TransitionEffect::setReach(qreal reach)
{
    m_reach = reach;
    updateBoundingRect();
}

QRectF TransitionEffect::boundingRectFor(const QRectF& rect) const
{
    return rect.adjusted(-m_reach, -m_reach, m_reach, m_reach);
}

void TransitionEffect::draw(QPainter* painter)
{
    if (m_opacity <= 0.001)
        return;
    if (qFuzzyCompare(m_opacity, 1.0) && qFuzzyCompare(m_scale, 1.0) && m_offset.isNull()) {
        drawSource(painter);
        return;
    }
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    const QRectF target(origin, size);
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(target.center() + m_offset);
    painter->scale(m_scale, m_scale);
    painter->translate(-target.center());
    painter->drawPixmap(target.topLeft(), pixmap);
    painter->restore();
}

namespace Entrance {
namespace {

struct Prepared {
    TransitionEffect* effect;
    QSequentialAnimationGroup* group;
    QParallelAnimationGroup* parallel;
};

Prepared prepare(QWidget* widget, int delayMs)
{
    auto* effect = new TransitionEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto* group = new QSequentialAnimationGroup(widget);
    if (delayMs > 0)
        group->addPause(delayMs);
    auto* parallel = new QParallelAnimationGroup(group);
    group->addAnimation(parallel);
    QPointer<QWidget> guard(widget);
    QPointer<TransitionEffect> effectGuard(effect);
    QObject::connect(group, &QAbstractAnimation::finished, widget, [guard, effectGuard] {
        // Drop the effect (only if it is still ours) so that the widget draws directly again.
        if (guard && effectGuard && guard->graphicsEffect() == effectGuard)
            guard->setGraphicsEffect(nullptr);
    });
    return {effect, group, parallel};
}

QPropertyAnimation* animate(Prepared& p, const QByteArray& property, const QVariant& from, const QVariant& to,
                            int durationMs, QEasingCurve curve = QEasingCurve::OutCubic)
{
    auto* animation = new QPropertyAnimation(p.effect, property, p.parallel);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(durationMs);
    animation->setEasingCurve(curve);
    p.parallel->addAnimation(animation);
    return animation;
}

} // namespace

QAbstractAnimation* fadeGrow(QWidget* widget, int durationMs, int delayMs, qreal fromScale)
{
    Prepared p = prepare(widget, delayMs);
    p.effect->setScale(fromScale);
    animate(p, "opacity", 0.0, 1.0, durationMs);
    animate(p, "scale", fromScale, 1.0, durationMs);
    p.group->start(QAbstractAnimation::DeleteWhenStopped);
    return p.group;
}

QAbstractAnimation* fadeSlide(QWidget* widget, QPointF from, int durationMs, int delayMs)
{
    Prepared p = prepare(widget, delayMs);
    p.effect->setReach(qMax(qAbs(from.x()), qAbs(from.y())));
    p.effect->setOffset(from);
    animate(p, "opacity", 0.0, 1.0, durationMs);
    animate(p, "offset", from, QPointF(0, 0), durationMs);
    p.group->start(QAbstractAnimation::DeleteWhenStopped);
    return p.group;
}

QAbstractAnimation* fade(QWidget* widget, int durationMs, int delayMs)
{
    Prepared p = prepare(widget, delayMs);
    animate(p, "opacity", 0.0, 1.0, durationMs);
    p.group->start(QAbstractAnimation::DeleteWhenStopped);
    return p.group;
}

QAbstractAnimation* fadeShake(QWidget* widget, int durationMs)
{
    Prepared p = prepare(widget, 0);
    p.effect->setReach(10);
    animate(p, "opacity", 0.0, 1.0, durationMs / 2);
    auto* shake = new QPropertyAnimation(p.effect, "offset", p.parallel);
    shake->setDuration(durationMs);
    const qreal amplitudes[] = {0, -8, 8, -6, 6, -3, 3, 0};
    const int steps = int(std::size(amplitudes)) - 1;
    for (int i = 0; i <= steps; ++i)
        shake->setKeyValueAt(qreal(i) / steps, QPointF(amplitudes[i], 0));
    p.parallel->addAnimation(shake);
    p.group->start(QAbstractAnimation::DeleteWhenStopped);
    return p.group;
}

} // namespace Entrance
