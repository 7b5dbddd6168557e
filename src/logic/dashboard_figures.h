#pragma once

#include "database/operations_reports.h"
#include "database/records.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The dashboard's sales figures as plain functions: the "Today's Sales" tile, its trend badge and
// the week's chart.
namespace DashboardFigures {

// "UGX 3,000": today's total in whole shillings.
QString todaysSalesText(const DashboardSales& figures);
// Today's change against yesterday as a signed whole percentage ("+12%", "-5%", "0%"), halves away
// from zero; none when yesterday had no sales or summed to nothing (no base to compare with).
std::optional<QString> trendText(const DashboardSales& figures);

// "Mon" to "Sun", the chart's bottom labels.
const QStringList& weekDayLabels();

// One labelled line of the chart's left axis.
struct AxisTick {
    double value = 0;
    QString label; // the whole thousands and "k": 12,500 gives "12k"

    bool operator==(const AxisTick&) const = default;
};
// The left axis of the week's chart: `ticks` evenly spaced lines from 0 up to the busiest day or
// just above it, a tidy step apart (1, 2, 2.5 or 5 times a power of ten, at least 1,000), each
// labelled in whole thousands ("25k").
QList<AxisTick> weekAxisTicks(const std::array<double, 7>& week, int ticks = 5);

// The week's line as a smooth curve through the seven points (x 0 to 6), `samplesPerDay` points
// per day. The curve is monotone between neighbouring days, so it never dips below a quiet day's 0
// or overshoots a busy one: the drawn line never shows a figure that no day had.
QList<QPointF> smoothWeekCurve(const std::array<double, 7>& week, int samplesPerDay = 16);

} // namespace DashboardFigures
