#pragma once

#include "logic/dashboard_figures.h"

#include <QFrame>
#include <array>

class QChart;
class QChartView;
class QLineSeries;
class QScatterSeries;
class QAreaSeries;
class QBarCategoryAxis;
class QCategoryAxis;

// The dashboard's "Sales Overview" card: a "This Week" badge over a line chart of the current
// week's sales, Monday to Sunday, with the area under the line tinted green and a mark on each day
// so far (on a Monday the mark alone).
class SalesOverviewChart final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SalesOverviewChart)
public:
    static constexpr int chartHeight = 200;

    explicit SalesOverviewChart(QWidget* parent = nullptr);

    // The seven day totals, Monday first (days still ahead at 0).
    // The line runs from Monday to the last of the days so far (7: the whole week).
    void setWeek(const std::array<double, 7>& week, int daysSoFar = 7);
    const std::array<double, 7>& week() const { return m_week; }

    // What the axes show (tests).
    QStringList dayLabels() const;
    QList<DashboardFigures::AxisTick> valueTicks() const { return m_ticks; }

private:
    void updateAccessibleText();

    std::array<double, 7> m_week{};
    int m_daysSoFar = 7;
    QList<DashboardFigures::AxisTick> m_ticks;
    QChartView* m_view = nullptr;
    QLineSeries* m_line = nullptr;
    QScatterSeries* m_dayMarks = nullptr;
    QLineSeries* m_areaTop = nullptr;
    QAreaSeries* m_area = nullptr;
    QBarCategoryAxis* m_days = nullptr;
    QCategoryAxis* m_values = nullptr;
};
