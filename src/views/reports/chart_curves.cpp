#include "views/reports/chart_curves.h"

#include <algorithm>
#include <cmath>

namespace ChartCurves {

QList<QPointF> smoothCurve(const QList<QPointF>& points, int budget)
{
    const qsizetype n = points.size();
    if (n < 3)
        return points;

    // Fritsch-Carlson tangents: the secants' harmonic mean where they agree in sign, flat where
    // the data turns.
    QList<double> secant(n - 1);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const double dx = points[i + 1].x() - points[i].x();
        secant[i] = dx > 0 ? (points[i + 1].y() - points[i].y()) / dx : 0.0;
    }
    QList<double> tangent(n);
    tangent[0] = secant[0];
    tangent[n - 1] = secant[n - 2];
    for (qsizetype i = 1; i + 1 < n; ++i) {
        const double a = secant[i - 1];
        const double b = secant[i];
        if (a * b <= 0) {
            tangent[i] = 0;
        } else {
            const double h0 = points[i].x() - points[i - 1].x();
            const double h1 = points[i + 1].x() - points[i].x();
            const double w0 = 2 * h1 + h0;
            const double w1 = h1 + 2 * h0;
            tangent[i] = (w0 + w1) / (w0 / a + w1 / b);
        }
    }
    // The end tangents may overshoot when they point against the neighbouring secant's limit.
    for (qsizetype i : {qsizetype(0), n - 1}) {
        const double s = secant[i == 0 ? 0 : n - 2];
        if (s == 0 || tangent[i] * s < 0)
            tangent[i] = 0;
        else if (std::fabs(tangent[i]) > 3 * std::fabs(s))
            tangent[i] = 3 * s;
    }

    const int perGap = std::clamp(int(budget / std::max<qsizetype>(1, n - 1)), 1, 16);
    QList<QPointF> curve;
    curve.reserve((n - 1) * perGap + 1);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QPointF& p0 = points[i];
        const QPointF& p1 = points[i + 1];
        const double h = p1.x() - p0.x();
        curve.append(p0);
        for (int k = 1; k < perGap; ++k) {
            const double t = double(k) / perGap;
            const double t2 = t * t;
            const double t3 = t2 * t;
            const double y = (2 * t3 - 3 * t2 + 1) * p0.y() + (t3 - 2 * t2 + t) * h * tangent[i] +
                             (-2 * t3 + 3 * t2) * p1.y() + (t3 - t2) * h * tangent[i + 1];
            // Rounding can step a hair outside the two values; keep the promise exactly.
            const double low = std::min(p0.y(), p1.y());
            const double high = std::max(p0.y(), p1.y());
            curve.append(QPointF(p0.x() + t * h, std::clamp(y, low, high)));
        }
    }
    curve.append(points.last());
    return curve;
}

int dateTickCount(qint64 spanDays, int maxTicks)
{
    maxTicks = std::max(2, maxTicks);
    if (spanDays <= 0)
        return 3;
    if (spanDays + 1 <= maxTicks)
        return int(spanDays + 1);
    // The most gaps that divide the span into whole days, as long as that keeps at least half of
    // the ticks.
    for (int gaps = maxTicks - 1; gaps >= std::max(2, maxTicks / 2); --gaps) {
        if (spanDays % gaps == 0)
            return gaps + 1;
    }
    // Otherwise evenly spread ticks: gaps of more than a day each never repeat a date.
    return maxTicks;
}

} // namespace ChartCurves
