#pragma once

#include "logic/report_period.h"
#include "logic/report_table.h"

#include <QDateTime>
#include <QFuture>

class AppDatabase;

// The rows of each export, read at the moment of the press and laid out off the user-interface
// thread: the database worker reads, a pool thread formats (a year of sales is tens of thousands of
// dates and amounts), and the screen receives the finished table.
namespace report_exports {

QFuture<ReportTable> salesWorkbook(AppDatabase& database, const ReportPeriod& period);
QFuture<ReportTable> salesPdf(AppDatabase& database, const ReportPeriod& period);
// Expiry is judged against `now`, the moment of the export.
QFuture<ReportTable> stockWorkbook(AppDatabase& database, const QDateTime& now);
QFuture<ReportTable> stockPdf(AppDatabase& database, const QDateTime& now);
QFuture<ReportTable> bestSellersWorkbook(AppDatabase& database, const ReportPeriod& period);
QFuture<ReportTable> bestSellersPdf(AppDatabase& database, const ReportPeriod& period);

} // namespace report_exports
