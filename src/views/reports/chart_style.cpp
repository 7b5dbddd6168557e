/*
 * Gives charts a common bare, transparent look and a common axis style. makeView comes first; its
 * caller then creates the axes, passes them through styleAxis and calls setThousandsRange on an
 * axis that shows money. No state is kept between calls.
 */
#include "views/reports/chart_style.h"

#include "config/app_theme.h"
#include "logic/report_figures.h"

#include <QGraphicsLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

namespace ChartStyle {

QChartView* makeView(QWidget* parent)
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(0, 8, 8, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);
    // The view takes ownership of the chart, which has no parent until here, so deleting the view
    // deletes both.
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("background: transparent;"));
    view->setBackgroundBrush(Qt::transparent);
    return view;
}

void styleAxis(QAbstractAxis* axis, int labelPixelSize, bool grid)
{
    axis->setLabelsFont(AppTheme::font(labelPixelSize));
    axis->setLabelsColor(QColor::fromRgb(AppTheme::textSecondary));
    axis->setLineVisible(false); // no outer border
    axis->setGridLineVisible(grid);
    axis->setGridLineColor(QColor::fromRgb(AppTheme::chip));
    axis->setMinorGridLineVisible(false);
    axis->setTitleVisible(false);
}

void setThousandsRange(QValueAxis* axis, double largestValue)
{
    // Five ticks make four gaps. A top of 8000 gives a range of 0 to 8 with ticks at 0, 2, 4, 6
    // and 8; a top of 6000 would put one at 1.5, which the label format prints rounded.
    constexpr int ticks = 5;
    axis->setLabelFormat(QStringLiteral("%.0fk"));
    axis->setTickCount(ticks);
    axis->setMinorTickCount(0);
    axis->setRange(0, Figures::niceAxisTop(largestValue, ticks) / 1000.0);
}

} // namespace ChartStyle
