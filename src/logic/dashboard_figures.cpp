/*
 * Turns sales sums into the texts and points the dashboard draws. The functions share no state and
 * work only from their arguments. For the chart, weekAxisTicks gives the labelled lines and
 * smoothWeekCurve the points between the days, while daysSoFar tells how many days of the week
 * have begun.
 */
#include "logic/dashboard_figures.h"

#include "database/operations.h"
#include "logic/report_figures.h"
#include "util/formatting.h"

#include <algorithm>
#include <cmath>

namespace DashboardFigures {

QString todaysSalesText(const DashboardSales& figures)
{
    return Fmt::money(figures.today);
}

std::optional<QString> trendText(const DashboardSales& figures)
{
    if (figures.yesterdayCount == 0 || figures.yesterday <= 0)
        return std::nullopt;
    // Yesterday 3,000 and today 3,360 give 12, shown as "+12%".
    const double change = std::round((figures.today - figures.yesterday) / figures.yesterday * 100);
    // Also catches the negative zero that a change such as -0.4 rounds to, which could otherwise
    // print with a minus sign.
    if (change == 0)
        return QStringLiteral("0%");
    return (change > 0 ? QStringLiteral("+") : QString()) + QString::number(change, 'f', 0) +
           QLatin1Char('%');
}

const QStringList& weekDayLabels()
{
    static const QStringList labels{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return labels;
}

QList<AxisTick> weekAxisTicks(const std::array<double, 7>& week, int ticks)
{
    // At least two lines, since the largest value is divided by the gaps between them: 40,000 over
    // 5 lines asks for steps of 10,000.
    ticks = std::max(2, ticks);
    const double largest = std::max(0.0, *std::max_element(week.begin(), week.end()));
    // A fixed number of lines (the card's height), the step the reports' axes use.
    const double step = Figures::tidyThousandsStep(largest / (ticks - 1));
    QList<AxisTick> out;
    for (int i = 0; i < ticks; ++i)
        out.append({step * i, Figures::wholeThousandsLabel(step * i)});
    return out;
}

int daysSoFar(const QDate& today)
{
    // Monday is 1 and Sunday 7; an invalid date gives 0, which the curve raises to 1.
    return today.dayOfWeek();
}

QList<QPointF> smoothWeekCurve(const std::array<double, 7>& week, int samplesPerDay, int daysSoFar)
{
    // Monotone cubic Hermite interpolation (Fritsch and Carlson) with days one unit apart.
    const int n = std::clamp(daysSoFar, 1, 7);
    if (n == 1)
        return {QPointF(0, week[0])};
    std::array<double, 6> slope{};
    for (int k = 0; k < n - 1; ++k)
        slope[size_t(k)] = week[size_t(k) + 1] - week[size_t(k)];
    std::array<double, 7> tangent{};
    tangent[0] = slope[0];
    tangent[size_t(n) - 1] = slope[size_t(n) - 2];
    for (int k = 1; k < n - 1; ++k) {
        const double before = slope[size_t(k) - 1], after = slope[size_t(k)];
        // At a peak, a valley or the edge of a flat stretch the tangent is 0, so the curve turns
        // exactly at that day's figure.
        tangent[size_t(k)] = before * after > 0 ? (before + after) / 2 : 0;
    }
    for (int k = 0; k < n - 1; ++k) {
        const double d = slope[size_t(k)];
        if (d == 0) {
            tangent[size_t(k)] = tangent[size_t(k) + 1] = 0;
            continue;
        }
        const double a = tangent[size_t(k)] / d, b = tangent[size_t(k) + 1] / d;
        const double length = std::hypot(a, b);
        // Steep tangents are shrunk to keep the segment monotone. For days 0, 1, 10 the slopes are
        // 1 and 9 and the middle tangent 5; in the first segment a = 1 and b = 5, length about
        // 5.1, so they become about 0.59 and 2.94.
        if (length > 3) {
            tangent[size_t(k)] = 3 / length * a * d;
            tangent[size_t(k) + 1] = 3 / length * b * d;
        }
    }

    samplesPerDay = std::max(1, samplesPerDay);
    QList<QPointF> curve;
    curve.reserve((n - 1) * samplesPerDay + 1);
    for (int k = 0; k < n - 1; ++k) {
        const double y0 = week[size_t(k)], y1 = week[size_t(k) + 1];
        const double m0 = tangent[size_t(k)], m1 = tangent[size_t(k) + 1];
        // Each segment leaves out its end point, which the next one starts with; the last day is
        // appended after the loop. Three days at 16 samples give 33 points.
        for (int i = 0; i < samplesPerDay; ++i) {
            const double t = double(i) / samplesPerDay, t2 = t * t, t3 = t2 * t;
            const double y = (2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * y1 +
                             (t3 - t2) * m1;
            // Rounding can leave a hair outside the segment's range; keep to it exactly.
            curve.append({k + t, std::clamp(y, std::min(y0, y1), std::max(y0, y1))});
        }
    }
    curve.append({double(n - 1), week[size_t(n) - 1]});
    return curve;
}

} // namespace DashboardFigures
