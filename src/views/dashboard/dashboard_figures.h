#pragma once

#include "database/operations_reports.h"
#include "database/records.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The dashboard's sales figures as plain functions: the "Today's Sales" tile, its trend badge and
// the week's chart.
namespace dashboard_figures {

// Row by row over not-cancelled sales (in id order): the same figures as ReportQueries'
// watchDashboardSales reads from the database.
DashboardSales dashboardSales(const QList<Sale>& sales, const QDateTime& now);

// "UGX 3,000": today's total in whole shillings.
QString todaysSalesText(const DashboardSales& figures);
// Today's change against yesterday as a signed whole percentage ("+12%", "-5%", "0%"), halves away
// from zero; none when yesterday had no sales or summed to nothing (no base to compare with).
std::optional<QString> trendText(const DashboardSales& figures);

// "Mon" to "Sun", the chart's bottom labels.
const QStringList& weekDayLabels();

} // namespace dashboard_figures
