#pragma once

#include "logic/report_period.h"
#include "logic/report_table.h"

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <memory>

class AppDatabase;
class WorkProgress;

// The rows of each export, read at the moment of the press. A year of sales is hundreds of
// thousands of rows: they are read from the database a slice at a time (memory holds one slice,
// and the window's own queries get the worker between slices) and formatted on the exporting
// thread, which writes them on at once.
namespace ReportExports {

// A report's rows, a slice at a time. Call it from a pool thread, never the user-interface thread:
// it waits for the database worker.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual QStringList header() const = 0;
    // The number of rows (read before the first slice, for the progress).
    virtual qint64 count() = 0;
    // The next rows in order; empty once every row has been given.
    virtual QList<ReportRow> next() = 0;
};

// Rows per slice (one job on the worker each).
inline constexpr int defaultSlice = 5000;

std::shared_ptr<RowSource> salesWorkbook(AppDatabase& database, const ReportPeriod& period,
                                         int slice = defaultSlice);
std::shared_ptr<RowSource> salesPdf(AppDatabase& database, const ReportPeriod& period,
                                    int slice = defaultSlice);
// Expiry is judged against `now`, the moment of the export.
std::shared_ptr<RowSource> stockWorkbook(AppDatabase& database, const QDateTime& now,
                                         int slice = defaultSlice);
std::shared_ptr<RowSource> stockPdf(AppDatabase& database, const QDateTime& now, int slice = defaultSlice);
// Rows already at hand (the best sellers' twenty).
std::shared_ptr<RowSource> ready(ReportTable table);
// Rows made by one call, run on the pool thread when the rows are first asked for (it may wait
// for the database worker).
std::shared_ptr<RowSource> later(std::function<ReportTable()> read);

// Every row at once; stops with WorkCancelled when the progress is cancelled.
ReportTable readAll(RowSource& source, WorkProgress* progress = nullptr);

} // namespace ReportExports
