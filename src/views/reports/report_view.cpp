/*
 * Builds the frame that the report tabs share: a thin busy bar above a stack of two pages, a
 * progress ring and a scroll area whose column the derived class fills. The first show event leads
 * through start() to the derived subscribe(), and the derived class then reports results through
 * showDelivered() or showFailed(). Those two and setPeriod() move the bar and the stack, with
 * m_started and m_hasContent deciding what a new period may trigger.
 */
#include "views/reports/report_view.h"

#include "config/app_theme.h"
#include "widgets/progress_ring.h"
#include "widgets/screen_scaffold.h"

#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

ReportView::ReportView(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_refreshBar = new QProgressBar(this);
    m_refreshBar->setObjectName(QStringLiteral("refreshBar"));
    m_refreshBar->setAccessibleName(QStringLiteral("Updating"));
    // An empty range turns the bar into a moving busy indicator; a read reports no measurable
    // progress.
    m_refreshBar->setRange(0, 0);
    m_refreshBar->setTextVisible(false);
    m_refreshBar->setFixedHeight(3);
    m_refreshBar->setStyleSheet(QStringLiteral("QProgressBar { border-radius: 0; }"));
    m_refreshBar->hide();
    outer->addWidget(m_refreshBar);

    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack, 1);

    auto* loading = new QWidget(m_stack);
    loading->setObjectName(QStringLiteral("loadingPage"));
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* ring = new ProgressRing(QColor::fromRgb(AppTheme::primary), 40, loading);
    ring->setObjectName(QStringLiteral("viewProgress"));
    ring->setAccessibleName(QStringLiteral("Loading"));
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(ring, 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    m_loadingPage = loading;
    m_stack->addWidget(m_loadingPage);

    m_scroll = new QScrollArea(m_stack);
    m_scroll->setObjectName(QStringLiteral("viewScroll"));
    // The page follows the viewport's width. With the horizontal bar off, wide content has to
    // scroll inside its own widget.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("viewPage"));
    m_column = new QVBoxLayout(page);
    const int pad = ScreenScaffold::contentPadding;
    m_column->setContentsMargins(pad, pad, pad, pad);
    m_column->setSpacing(24);
    m_scroll->setWidget(page);
    m_stack->addWidget(m_scroll);
    m_stack->setCurrentWidget(m_loadingPage);
}

void ReportView::setPeriod(const ReportPeriod& period)
{
    if (period == m_period)
        return;
    m_period = period;
    // Before the first show the period is only stored; start() reads it later.
    if (m_started && followsPeriod()) {
        // The bar belongs over old figures only. Without content the ring is already showing.
        m_refreshBar->setVisible(m_hasContent);
        subscribe();
    }
}

bool ReportView::isLoading() const
{
    return m_stack->currentWidget() == m_loadingPage;
}

bool ReportView::isRefreshing() const
{
    // isHidden() reflects the explicit hide or show, so the answer holds even while the tab itself
    // is not visible.
    return !m_refreshBar->isHidden();
}

void ReportView::showDelivered()
{
    m_hasContent = true;
    m_refreshBar->hide();
    m_stack->setCurrentWidget(m_scroll);
    Q_EMIT delivered();
}

void ReportView::showFailed()
{
    // Until the next delivery, a change of period then leaves the bar hidden.
    m_hasContent = false;
    m_refreshBar->hide();
    m_stack->setCurrentWidget(m_loadingPage);
}

void ReportView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Returning to a tab sends this event again; the flag keeps the running subscription.
    if (!m_started)
        start();
}

void ReportView::start()
{
    m_started = true;
    subscribe();
}
