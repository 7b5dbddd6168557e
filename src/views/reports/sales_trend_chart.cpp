#include "views/reports/sales_trend_chart.h"

#include "config/app_theme.h"
#include "util/formatting.h"
#include "views/reports/chart_curves.h"
#include "views/reports/chart_style.h"

#include <QToolTip>
#include <QVBoxLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

namespace {
constexpr qint64 dayMs = 24LL * 3600 * 1000;
constexpr QRgb lineGreen = AppTheme::primary;
} // namespace

SalesTrendChart::SalesTrendChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("salesTrendChart"));
    setAccessibleName(QStringLiteral("Sales Trend"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = ChartStyle::makeView(this);
    layout->addWidget(m_view);
    QChart* chart = m_view->chart();

    m_areaUpper = new QLineSeries(this);
    m_area = new QAreaSeries(m_areaUpper);
    m_area->setName(QStringLiteral("Sales area"));
    m_area->setPen(Qt::NoPen);
    m_area->setBrush(AppTheme::tint(lineGreen, 0.10));
    chart->addSeries(m_area);

    m_line = new QLineSeries;
    m_line->setName(QStringLiteral("Sales"));
    QPen pen(QColor::fromRgba(lineGreen), 3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    m_line->setPen(pen);
    m_line->setPointsVisible(false);
    chart->addSeries(m_line);

    m_dates = new QDateTimeAxis;
    m_dates->setFormat(QStringLiteral("dd/MM"));
    ChartStyle::styleAxis(m_dates, 10, true);
    m_values = new QValueAxis;
    ChartStyle::styleAxis(m_values, 12, true);
    ChartStyle::setThousandsRange(m_values, 0);
    chart->addAxis(m_dates, Qt::AlignBottom);
    chart->addAxis(m_values, Qt::AlignLeft);
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(m_area), static_cast<QAbstractSeries*>(m_line)}) {
        series->attachAxis(m_dates);
        series->attachAxis(m_values);
    }

    // The day and its total under the pointer.
    connect(m_line, &QLineSeries::hovered, this, [this](const QPointF& at, bool state) {
        if (!state || m_points.isEmpty()) {
            QToolTip::hideText();
            return;
        }
        const auto nearest =
            std::min_element(m_points.cbegin(), m_points.cend(), [&](const QPointF& a, const QPointF& b) {
                return std::abs(a.x() - at.x()) < std::abs(b.x() - at.x());
            });
        const QDateTime day = QDateTime::fromMSecsSinceEpoch(qint64(nearest->x()));
        QToolTip::showText(QCursor::pos(),
                           Fmt::shownDate(day) + QStringLiteral("\n") + Fmt::money(nearest->y()), this);
    });
    setPoints({}, QDateTime::currentDateTime().addDays(-6), QDateTime::currentDateTime());
}

void SalesTrendChart::setPoints(const QList<QPointF>& points, const QDateTime& emptyFrom,
                                const QDateTime& emptyTo)
{
    m_points = points;
    QList<QPointF> scaled;
    scaled.reserve(points.size());
    double largest = 0;
    for (const QPointF& p : points) {
        scaled.append(QPointF(p.x(), p.y() / 1000.0));
        largest = std::max(largest, p.y());
    }
    const QList<QPointF> curve = ChartCurves::smoothCurve(scaled);
    m_line->replace(curve);
    m_areaUpper->replace(curve);
    // A lone day has no neighbour to join: show it as a dot.
    m_line->setPointsVisible(points.size() == 1);

    qint64 from = 0;
    qint64 to = 0;
    if (points.isEmpty()) {
        from = emptyFrom.date().startOfDay().toMSecsSinceEpoch();
        to = emptyTo.date().startOfDay().toMSecsSinceEpoch();
    } else {
        from = qint64(points.first().x());
        to = qint64(points.last().x());
    }
    if (to <= from) {
        from -= dayMs;
        to += dayMs;
    }
    m_dates->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
    ChartStyle::setThousandsRange(m_values, largest);
    updateDateTicks();
}

void SalesTrendChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateDateTicks();
}

void SalesTrendChart::updateDateTicks()
{
    const qint64 spanDays =
        std::llround(double(m_dates->max().toMSecsSinceEpoch() - m_dates->min().toMSecsSinceEpoch()) / dayMs);
    const int maxTicks = std::clamp(width() / 72, 2, 10);
    m_dates->setTickCount(ChartCurves::dateTickCount(spanDays, maxTicks));
}
