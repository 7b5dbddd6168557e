/*
 * Draws an on/off button from one number, m_position, which runs from 0 (off) to 1 (on). A click
 * or Space goes through nextCheckState(), which slides that number over 140 ms, while a state set
 * from code goes through checkStateSet(), which jumps it. Both routes call update(), and
 * paintEvent() takes the knob's place and the track's colour from m_position, not from
 * isChecked().
 */
#include "widgets/toggle_switch.h"

#include "config/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int trackWidth = 44;
constexpr int trackHeight = 24;
constexpr int knobMargin = 3;
} // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(140);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toReal();
        update();
    });
}

QSize ToggleSwitch::sizeHint() const
{
    // The 4 extra pixels leave 2 on each side for the focus ring, which paintEvent() draws outside
    // the track.
    return {trackWidth + 4, trackHeight + 4};
}

void ToggleSwitch::nextCheckState()
{
    // The base sets the new state through checkStateSet(), which jumps; slide from where it was.
    const qreal from = m_position;
    QAbstractButton::nextCheckState();
    animateFrom(from, isChecked());
}

void ToggleSwitch::checkStateSet()
{
    // Set from code (loading): no slide, just the new position.
    m_slide->stop();
    m_position = isChecked() ? 1.0 : 0.0;
    update();
}

void ToggleSwitch::animateFrom(qreal from, bool on)
{
    // A click during a slide lands here too: the knob turns round from its present place.
    m_slide->stop();
    m_slide->setStartValue(from);
    m_slide->setEndValue(on ? 1.0 : 0.0);
    m_slide->start();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(2, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    const QColor off = QColor::fromRgb(AppTheme::outline);
    const QColor on = QColor::fromRgb(AppTheme::primary);
    QColor trackColor;
    trackColor.setRgbF(off.redF() + (on.redF() - off.redF()) * m_position,
                       off.greenF() + (on.greenF() - off.greenF()) * m_position,
                       off.blueF() + (on.blueF() - off.blueF()) * m_position);
    if (!isEnabled())
        trackColor.setAlphaF(0.38);
    if (hasFocus()) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::tint(AppTheme::primary, 0.18));
        // Growing the radius with the rectangle, from 12 to 14, keeps the ring's ends round.
        p.drawRoundedRect(track.adjusted(-2, -2, 2, 2), (trackHeight + 4) / 2.0, (trackHeight + 4) / 2.0);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(trackColor);
    p.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
    const qreal knob = trackHeight - 2 * knobMargin;
    // The knob is 24 - 6 = 18 wide and travels 44 - 6 - 18 = 20, so x runs from 5 to 25.
    const qreal x = track.left() + knobMargin + (trackWidth - 2 * knobMargin - knob) * m_position;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + knobMargin, knob, knob));
}
