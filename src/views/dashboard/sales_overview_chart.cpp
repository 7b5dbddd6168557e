/*
 * Draws one week of daily sales totals as a card: a tinted area, a line and a round mark per day
 * on shared axes. The constructor builds the title row, series, axes and view once and ends by
 * plotting a week of zeros. From then on setWeek is the only way data gets in: it stores the
 * totals, refills the existing series, rebuilds the value axis and renews the accessible text. The
 * hover tooltip reads the stored totals, so it shows exact amounts and not points of the smoothed
 * curve.
 */
#include "views/dashboard/sales_overview_chart.h"

#include "config/app_theme.h"
#include "util/formatting.h"

#include <QCursor>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <algorithm>
#include <cmath>

namespace {

QFont axisFont()
{
    return AppTheme::font(11);
}

} // namespace

SalesOverviewChart::SalesOverviewChart(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("salesOverviewCard"));
    AppTheme::makeCard(this, 2);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Sales Overview"), this);
    title->setObjectName(QStringLiteral("salesOverviewTitle"));
    title->setFont(AppTheme::font(18, 600));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textPrimary).name()));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    auto* badge = new QLabel(QStringLiteral("This Week"), this);
    // Holds the badge at the size of its text, so that the row does not stretch its tinted
    // background to the title's height.
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    badge->setObjectName(QStringLiteral("thisWeekBadge"));
    badge->setFont(AppTheme::font(12, 600));
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 4px 10px;")
                             .arg(QColor::fromRgb(AppTheme::primary).name(),
                                  AppTheme::css(AppTheme::tint(AppTheme::primary, 0.10))));
    titleRow->addWidget(badge);
    column->addLayout(titleRow);

    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setMargins(QMargins(0, 4, 4, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);

    const QColor green = QColor::fromRgb(AppTheme::primary);
    // Only the area's upper edge, never added to the chart as a series of its own, so the chart is
    // made its parent to delete it. With no lower series given, the area is filled down to the
    // axis.
    m_areaTop = new QLineSeries(chart);
    m_area = new QAreaSeries(m_areaTop);
    m_area->setPen(Qt::NoPen);
    m_area->setBrush(AppTheme::tint(green, 0.10));
    chart->addSeries(m_area);
    m_line = new QLineSeries;
    QPen linePen(green, 3);
    linePen.setCapStyle(Qt::RoundCap);
    linePen.setJoinStyle(Qt::RoundJoin);
    m_line->setPen(linePen);
    m_line->setPointsVisible(false);
    chart->addSeries(m_line);
    // A mark on each day so far: on a Monday the line is a single point, which no line draws.
    m_dayMarks = new QScatterSeries;
    m_dayMarks->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    m_dayMarks->setMarkerSize(10);
    m_dayMarks->setColor(green);
    m_dayMarks->setBorderColor(green);
    chart->addSeries(m_dayMarks);
    // Pointing at the line tells the day's exact total, which the thousands on the axis cannot.
    const auto tellDay = [this](const QPointF& point, bool entered) {
        if (!entered) {
            QToolTip::hideText();
            return;
        }
        // Rounds to the nearest day: x 2.4 gives index 2, "Wed". The clamp keeps the index on a
        // day already plotted, so with three days so far x 2.6 still gives 2 and not 3.
        const int day = std::clamp(int(std::lround(point.x())), 0, m_daysSoFar - 1);
        QToolTip::showText(QCursor::pos(),
                           DashboardFigures::weekDayLabels()[day] + QStringLiteral(": ") +
                               Fmt::money(m_week[size_t(day)]),
                           m_view);
    };
    connect(m_line, &QLineSeries::hovered, this, tellDay);
    connect(m_dayMarks, &QScatterSeries::hovered, this, tellDay);

    const QColor gridColor = QColor::fromRgb(AppTheme::border);
    const QColor labelColor = QColor::fromRgb(AppTheme::textHint);

    // Categories stand at x 0 to 6, half a day inside the plot on either side, so that "Mon" and
    // "Sun" are never cut.
    m_days = new QBarCategoryAxis;
    m_days->append(DashboardFigures::weekDayLabels());
    // Qt Charts cuts a label that is wider than its share of the axis by its own measure, which
    // leaves "M..." under a narrow chart although "Mon" fits.
    m_days->setTruncateLabels(false);
    m_days->setGridLineVisible(false);
    m_days->setLineVisible(false);
    m_days->setLabelsFont(axisFont());
    m_days->setLabelsColor(labelColor);
    chart->addAxis(m_days, Qt::AlignBottom);

    m_values = new QCategoryAxis;
    // Puts each label at its tick's grid line; by default a category axis centres it between two
    // lines.
    m_values->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_values->setLineVisible(false);
    m_values->setTruncateLabels(false);
    m_values->setGridLinePen(QPen(gridColor, 1));
    m_values->setLabelsFont(axisFont());
    m_values->setLabelsColor(labelColor);
    chart->addAxis(m_values, Qt::AlignLeft);

    // Series and axes must already belong to the chart when they are attached. Sharing both axes
    // keeps area, line and marks on one scale.
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(m_area), static_cast<QAbstractSeries*>(m_line),
          static_cast<QAbstractSeries*>(m_dayMarks)}) {
        series->attachAxis(m_days);
        series->attachAxis(m_values);
    }

    m_view = new QChartView(chart, this);
    m_view->setObjectName(QStringLiteral("salesOverviewChart"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setStyleSheet(QStringLiteral("background: transparent;"));
    m_view->setFixedHeight(chartHeight);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setAccessibleName(QStringLiteral("Sales Overview"));
    column->addWidget(m_view);
    // Beside a taller quick-actions card the chart stays under its title.
    column->addStretch(1);

    // Needs the series, both axes and the view, so it comes last. It gives the empty chart a valid
    // value range and a description before real figures arrive.
    setWeek({});
}

void SalesOverviewChart::setWeek(const std::array<double, 7>& week, int daysSoFar)
{
    m_week = week;
    // At least one day keeps the bounds of the tooltip's clamp in order, and at most seven keeps
    // every day index inside the week: 0 becomes 1, 9 becomes 7.
    m_daysSoFar = std::clamp(daysSoFar, 1, 7);
    const QList<QPointF> curve = DashboardFigures::smoothWeekCurve(week, 16, m_daysSoFar);
    m_line->replace(curve);
    m_areaTop->replace(curve);
    QList<QPointF> marks;
    // Marks stand on the true totals at whole x values; three days so far give x 0, 1 and 2.
    for (int day = 0; day < m_daysSoFar; ++day)
        marks.append(QPointF(day, week[size_t(day)]));
    m_dayMarks->replace(marks);

    m_ticks = DashboardFigures::weekAxisTicks(week);
    // The axis keeps its old categories until they are removed, and it ignores an appended label
    // it already holds. The loop runs over a returned copy of the labels, so removing does not
    // disturb it.
    for (const QString& label : m_values->categoriesLabels())
        m_values->remove(label);
    m_values->setStartValue(0);
    for (const auto& tick : m_ticks)
        m_values->append(tick.label, tick.value);
    // The top tick is the upper end of the plot, so weekAxisTicks must return at least one tick,
    // even for a week of zeros, and the highest one last.
    m_values->setRange(0, m_ticks.last().value);
    updateAccessibleText();
}

QStringList SalesOverviewChart::dayLabels() const
{
    return m_days->categories();
}

// Spells out the plotted days as text for assistive technology, as the view takes no keyboard
// focus and the tooltip needs a pointer. Days still ahead are left out, so their zeros are not
// read as days without sales.
void SalesOverviewChart::updateAccessibleText()
{
    QStringList days;
    const QStringList& labels = DashboardFigures::weekDayLabels();
    for (int day = 0; day < m_daysSoFar; ++day)
        days << labels[day] + QStringLiteral(" ") + Fmt::money(m_week[size_t(day)]);
    m_view->setAccessibleDescription(QStringLiteral("Sales this week: ") + days.join(QStringLiteral(", ")));
}
