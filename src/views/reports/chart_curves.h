#pragma once

#include <QList>
#include <QPointF>

// The geometry behind the report charts, as plain functions so that it is tested without a window.
namespace ChartCurves {

// A smooth curve through the points (sorted by x), sampled densely enough to draw as a polyline:
// a monotone cubic, so that between two days the line never rises above the higher or dips below
// the lower of them (a sales line that dips under zero would be a lie). Qt Charts fills the area
// under a series with straight edges, so the line and its area are both drawn from these samples.
// At most about `budget` samples in all; very long series get fewer samples per gap, down to the
// points themselves.
QList<QPointF> smoothCurve(const QList<QPointF>& points, int budget = 2000);

// How many ticks a date axis from the first to the last of `spanDays` days should carry, at most
// `maxTicks`, so that the ticks fall on whole days whenever the span allows it (otherwise a label
// "dd/MM" could appear twice). A span of 0 days is widened by the caller; it gives 3.
int dateTickCount(qint64 spanDays, int maxTicks);

} // namespace ChartCurves
