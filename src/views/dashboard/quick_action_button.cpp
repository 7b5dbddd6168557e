/*
 * Draws a clickable row entirely by hand, while QAbstractButton supplies the clicks, the focus and
 * the pressed state that paintEvent reads. The size hints and paintEvent lay out the same parts
 * from left to right with the same constants, so a changed gap has to change in both.
 */
#include "views/dashboard/quick_action_button.h"

#include "config/app_theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int radius = 12;
constexpr int padding = 12;
constexpr int circle = 32;
constexpr int glyphSize = 18;
constexpr int arrowSize = 16;
} // namespace

QuickActionButton::QuickActionButton(const QString& label, const QString& iconName, const QColor& color,
                                     QWidget* parent)
    : QAbstractButton(parent), m_iconName(iconName), m_color(color)
{
    setObjectName(QStringLiteral("quickAction"));
    setText(label);
    setAccessibleName(label);
    setFont(AppTheme::font(14, 600));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint on mouse enter and leave, which the underMouse() shade in paintEvent relies
    // on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize QuickActionButton::sizeHint() const
{
    // The parts around the label take 96 pixels, so a 100-pixel label asks for 196, exactly the
    // width at which paintEvent need not cut it.
    const int textWidth = fontMetrics().horizontalAdvance(text());
    return {padding + circle + 12 + textWidth + 12 + arrowSize + padding, rowHeight};
}

QSize QuickActionButton::minimumSizeHint() const
{
    return {padding + circle + 12 + 40 + arrowSize + padding, rowHeight};
}

void QuickActionButton::keyPressEvent(QKeyEvent* event)
{
    // Enter acts like Space, as on the other clickable rows of the application.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Keeps the pressed shade visible for a moment before clicked is emitted.
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void QuickActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the one-pixel antialiased border falls on whole pixels.
    const QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hot = underMouse() || isDown();
    painter.setBrush(AppTheme::tint(m_color, isDown() ? 0.14 : hot ? 0.09 : 0.05));
    painter.setPen(QPen(AppTheme::tint(m_color, hasFocus() ? 0.8 : 0.2), hasFocus() ? 2 : 1));
    painter.drawRoundedRect(panel, radius, radius);

    const QRect badge(padding, (height() - circle) / 2, circle, circle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::tint(m_color, 0.12));
    painter.drawEllipse(badge);
    const qreal ratio = devicePixelRatioF();
    painter.drawPixmap(badge.topLeft() + QPoint((circle - glyphSize) / 2, (circle - glyphSize) / 2),
                       AppTheme::pixmap(m_iconName, m_color, glyphSize, ratio));

    const QRect arrow(width() - padding - arrowSize, (height() - arrowSize) / 2, arrowSize, arrowSize);
    painter.drawPixmap(arrow.topLeft(),
                       AppTheme::pixmap(QStringLiteral("arrow_forward"), m_color, arrowSize, ratio));

    // QRect::right() is left + width - 1, here 43, so adding 13 starts the text at 56, 12 pixels
    // past the circle, and the 25 leaves another 12 before the arrow.
    const QRect textRect(badge.right() + 13, 0, arrow.left() - badge.right() - 25, height());
    painter.setPen(m_color);
    painter.setFont(font());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}
