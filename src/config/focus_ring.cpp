/*
 * Draws a rounded outline around the widget that holds focus, unless focus came by mouse or the
 * widget is an input field. One event filter on the application sees focus changes; follow()
 * records the target and its ancestors up to the window, and place() lays a single overlay, a
 * child of that window, over the target's visible part. Geometry and visibility events of the
 * recorded widgets run place() again. The filter returns false on each path, so it only observes
 * events.
 */
#include "config/focus_ring.h"

#include "config/app_theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

FocusRing* theRing = nullptr;

// The painted ring: transparent, never clicked, never focused.
class RingWidget final : public QWidget {
public:
    explicit RingWidget(QWidget* window) : QWidget(window)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor::fromRgb(AppTheme::secondary));
        pen.setWidthF(2.5);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The inset keeps the stroke inside the widget: a 2.5 px pen centred 1.5 px from the edge
        // covers 0.25 to 2.75 px.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
    }
};

} // namespace

FocusRing::FocusRing(QObject* parent) : QObject(parent) {}

void FocusRing::install()
{
    // A second call does nothing, and so does a call made before the QApplication exists.
    if (theRing || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    theRing = new FocusRing(qApp);
    qApp->installEventFilter(theRing);
}

FocusRing* FocusRing::instance()
{
    return theRing;
}

QWidget* FocusRing::target() const
{
    // Null while the ring is hidden, even though m_target may still be set.
    return m_ring && m_ring->isVisible() ? m_target.data() : nullptr;
}

bool FocusRing::marksOwnFocus(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget != QApplication::focusWidget())
            break;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::MouseFocusReason || marksOwnFocus(widget)) {
            release();
        } else if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
            // Back in a window, or back from a menu: the ring shows again only where it was.
            if (widget == m_target)
                follow(widget);
            else
                release();
        } else {
            follow(widget);
        }
        break;
    }
    case QEvent::FocusOut:
        // When the window is deactivated or a popup opens, the ring stays, and the matching
        // FocusIn finds the same target.
        if (watched == m_target &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            hideRing();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        // The ring is not in m_watched, so the events place() causes on it do not call place()
        // again.
        if (m_target && m_watched.contains(qobject_cast<QWidget*>(watched)))
            place();
        break;
    case QEvent::MouseButtonPress:
        // A click elsewhere means the mouse is in use: the ring goes until the keyboard moves it.
        if (m_ring && m_ring->isVisible() && watched->isWidgetType())
            hideRing();
        break;
    default:
        break;
    }
    return false;
}

void FocusRing::follow(QWidget* widget)
{
    m_target = widget;
    m_watched.clear();
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        m_watched.append(w);
        if (w->isWindow())
            break;
    }
    QWidget* window = widget->window();
    // The one ring is reused across windows. setParent() hides it, and place() shows it again.
    if (!m_ring)
        m_ring = new RingWidget(window);
    else if (m_ring->parentWidget() != window)
        m_ring->setParent(window);
    place();
}

void FocusRing::release()
{
    m_target.clear();
    m_watched.clear();
    hideRing();
}

void FocusRing::hideRing()
{
    if (m_ring)
        m_ring->hide();
}

void FocusRing::place()
{
    QWidget* target = m_target;
    // mapTo() below needs the ring's parent to be an ancestor of the target, so a target moved to
    // another window gets no ring here.
    if (!m_ring || !target || !target->isVisible() || target->window() != m_ring->parentWidget()) {
        hideRing();
        return;
    }
    // Only the part of the control that is not scrolled or clipped away.
    const QRect visible = target->visibleRegion().boundingRect();
    if (visible.isEmpty()) {
        hideRing();
        return;
    }
    QWidget* window = m_ring->parentWidget();
    // Grows each side by gap + 2: were gap 2, an 80x30 control at (100, 50) would get an 88x38
    // ring at (96, 46), cut at the window's edges.
    const QRect ring = visible.adjusted(-gap - 2, -gap - 2, gap + 2, gap + 2);
    m_ring->setGeometry(ring.translated(target->mapTo(window, QPoint(0, 0))).intersected(window->rect()));
    m_ring->show();
    m_ring->raise();
    m_ring->update();
}
