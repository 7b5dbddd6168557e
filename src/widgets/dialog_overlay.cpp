#include "widgets/dialog_overlay.h"

#include "config/app_theme.h"

#include <QDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

DialogOverlay* DialogOverlay::open(QDialog* dialog, QWidget* anchor)
{
    Q_ASSERT(dialog && anchor);
    auto* overlay = new DialogOverlay(dialog, anchor->window());
    // A dialog belongs to the screen that opened it and goes when that screen goes.
    connect(anchor, &QObject::destroyed, overlay, [overlay] { overlay->m_dialog->reject(); });
    return overlay;
}

DialogOverlay::DialogOverlay(QDialog* dialog, QWidget* window) : QWidget(window), m_dialog(dialog)
{
    setObjectName(QStringLiteral("dialogOverlay"));
    setAttribute(Qt::WA_NoMousePropagation);
    m_previousFocus = window->focusWidget();

    // A child dialog instead of a window of its own: it stays inside the application window, is
    // drawn with it, and the scrim around it can answer a click outside.
    m_dialog->setParent(this, Qt::Widget);
    m_dialog->setAttribute(Qt::WA_StyledBackground, true);
    m_dialog->installEventFilter(this);
    connect(m_dialog, &QDialog::finished, this, &DialogOverlay::finish);

    window->installEventFilter(this);
    setGeometry(window->rect());
    place();
    show();
    raise();
    m_dialog->setResult(0);
    m_dialog->show();
    // The dialog's focus proxy, else the first control in its tab order, takes the focus.
    if (m_dialog->focusProxy())
        m_dialog->setFocus(Qt::OtherFocusReason);
    else
        focusNextPrevChild(true);
}

void DialogOverlay::place()
{
    m_placePending = false;
    const QRect area = rect().adjusted(margin, margin, -margin, -margin);
    const QSize hint = m_dialog->sizeHint();
    const int width = qBound(qMin(m_dialog->minimumWidth(), area.width()), hint.width(), area.width());
    int height = m_dialog->hasHeightForWidth() ? m_dialog->heightForWidth(width) : hint.height();
    height = qMin(height, area.height());
    QRect geometry(0, 0, width, height);
    geometry.moveCenter(rect().center());
    m_dialog->setGeometry(geometry);
}

void DialogOverlay::finish()
{
    hide();
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    deleteLater();
}

void DialogOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::tint(AppTheme::shade, 0.45));
}

void DialogOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_dialog->geometry().contains(event->position().toPoint()))
        m_dialog->reject();
}

bool DialogOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        place();
    } else if (watched == m_dialog && event->type() == QEvent::LayoutRequest && !m_placePending) {
        // Messages that appear under fields change the dialog's height.
        m_placePending = true;
        QTimer::singleShot(0, this, &DialogOverlay::place);
    }
    return QWidget::eventFilter(watched, event);
}

bool DialogOverlay::focusNextPrevChild(bool next)
{
    // Tab cycles through the dialog's controls only.
    QWidget* start = window()->focusWidget();
    if (!start || !m_dialog->isAncestorOf(start))
        start = m_dialog;
    QWidget* candidate = start;
    for (;;) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == start)
            return true;
        if (m_dialog->isAncestorOf(candidate) && candidate->isVisibleTo(m_dialog) && candidate->isEnabled() &&
            (candidate->focusPolicy() & Qt::TabFocus) && !candidate->focusProxy()) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}
