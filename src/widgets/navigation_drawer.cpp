#include "widgets/navigation_drawer.h"

#include "config/app_theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

NavigationDrawer::NavigationDrawer(QWidget* host) : QWidget(host)
{
    setObjectName(QStringLiteral("navigationDrawer"));
    setAccessibleName(QStringLiteral("Navigation menu"));
    setFocusPolicy(Qt::StrongFocus);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("navigationDrawerPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground, true);
    m_panel->setStyleSheet(QStringLiteral("#navigationDrawerPanel { background: palette(base); }"));
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    AppTheme::addShadow(m_panel, 16, 0.25);

    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(220);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setProgress(v.toReal()); });
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        if (!m_open)
            hide();
    });

    host->installEventFilter(this);
    setGeometry(host->rect());
    hide();
}

void NavigationDrawer::setPanelWidget(QWidget* widget)
{
    widget->setParent(m_panel);
    m_panel->layout()->addWidget(widget);
    widget->show();
    placePanel();
}

void NavigationDrawer::open()
{
    if (m_open)
        return;
    m_open = true;
    setGeometry(parentWidget()->rect());
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
    m_slide->stop();
    m_slide->setStartValue(m_progress);
    m_slide->setEndValue(1.0);
    m_slide->start();
    Q_EMIT openChanged(true);
}

void NavigationDrawer::close(bool animated)
{
    if (!m_open) {
        if (!animated) {
            m_slide->stop();
            setProgress(0);
            hide();
        }
        return;
    }
    m_open = false;
    m_slide->stop();
    if (animated && isVisible()) {
        m_slide->setStartValue(m_progress);
        m_slide->setEndValue(0.0);
        m_slide->start();
    } else {
        setProgress(0);
        hide();
    }
    Q_EMIT openChanged(false);
}

void NavigationDrawer::setProgress(qreal progress)
{
    m_progress = progress;
    placePanel();
    update();
}

void NavigationDrawer::placePanel()
{
    const int w = m_panel->sizeHint().width() > 0 ? m_panel->sizeHint().width() : 260;
    const int x = qRound(-w + w * m_progress);
    m_panel->setGeometry(x, 0, w, height());
}

void NavigationDrawer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::tint(AppTheme::shade, 0.45 * m_progress));
}

void NavigationDrawer::mousePressEvent(QMouseEvent* event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void NavigationDrawer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool NavigationDrawer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placePanel();
    }
    return QWidget::eventFilter(watched, event);
}
