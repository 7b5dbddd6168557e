#include "logic/report_exports.h"

#include "database/report_queries.h"
#include "logic/report_figures.h"

namespace report_exports {
namespace {

template <class T> QFuture<ReportTable> layOut(QFuture<T> rows, ReportTable (*format)(const T&))
{
    return rows.then(QtFuture::Launch::Async, [format](const T& records) { return format(records); });
}

template <class T>
QFuture<ReportTable> layOut(QFuture<T> rows, ReportTable (*format)(const T&, const QDateTime&),
                            const QDateTime& now)
{
    return rows.then(QtFuture::Launch::Async,
                     [format, now](const T& records) { return format(records, now); });
}

} // namespace

QFuture<ReportTable> salesWorkbook(AppDatabase& database, const ReportPeriod& period)
{
    return layOut(ReportQueries(database).getSalesBetween(period.start, period.end), &figures::salesWorkbook);
}

QFuture<ReportTable> salesPdf(AppDatabase& database, const ReportPeriod& period)
{
    return layOut(ReportQueries(database).getSalesBetween(period.start, period.end), &figures::salesPdf);
}

QFuture<ReportTable> stockWorkbook(AppDatabase& database, const QDateTime& now)
{
    return layOut(ReportQueries(database).getAllDrugs(), &figures::stockWorkbook, now);
}

QFuture<ReportTable> stockPdf(AppDatabase& database, const QDateTime& now)
{
    return layOut(ReportQueries(database).getAllDrugs(), &figures::stockPdf, now);
}

QFuture<ReportTable> bestSellersWorkbook(AppDatabase& database, const ReportPeriod& period)
{
    return layOut(ReportQueries(database).getBestSellers(period.start, period.end),
                  &figures::bestSellersWorkbook);
}

QFuture<ReportTable> bestSellersPdf(AppDatabase& database, const ReportPeriod& period)
{
    return layOut(ReportQueries(database).getBestSellers(period.start, period.end), &figures::bestSellersPdf);
}

} // namespace report_exports
