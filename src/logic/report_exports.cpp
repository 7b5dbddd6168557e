#include "logic/report_exports.h"

#include "database/app_database.h"
#include "database/operations_reports.h"
#include "documents/work_progress.h"
#include "logic/report_figures.h"

#include <limits>
#include <optional>

namespace ReportExports {
namespace {

// Waits on a pool thread for a database job.
template <class T> T await(QFuture<T> future)
{
    future.waitForFinished(); // rethrows a failure
    return future.result();
}

ReportRow textRow(const QStringList& cells)
{
    ReportRow row;
    row.reserve(cells.size());
    for (const QString& cell : cells)
        row.append(cell);
    return row;
}

// The period's sales, a slice of ids at a time.
class SalesSource final : public RowSource {
public:
    SalesSource(AppDatabase& database, const ReportPeriod& period, bool pdf, int slice)
        : m_database(database), m_period(period), m_pdf(pdf), m_slice(slice)
    {
    }
    QStringList header() const override
    {
        return m_pdf ? Figures::salesPdfHeader() : Figures::salesWorkbookHeader();
    }
    qint64 count() override
    {
        return await(m_database.run([period = m_period](Connection& c) {
            return Ops::countSalesBetween(c, period.start, period.end);
        }));
    }
    QList<ReportRow> next() override
    {
        const QList<Sale> sales =
            await(m_database.run([period = m_period, after = m_lastId, rows = m_slice](Connection& c) {
                QList<Sale> slice;
                Ops::forEachSaleBetween(c, period.start, period.end, after, rows,
                                        [&](const Sale& sale) { slice.append(sale); });
                return slice;
            }));
        QList<ReportRow> rows;
        rows.reserve(sales.size());
        for (const Sale& sale : sales)
            rows.append(m_pdf ? textRow(Figures::salesPdfRow(sale)) : Figures::salesWorkbookRow(sale));
        if (!sales.isEmpty())
            m_lastId = sales.back().id;
        return rows;
    }

private:
    AppDatabase& m_database;
    ReportPeriod m_period;
    bool m_pdf;
    int m_slice;
    qint64 m_lastId = std::numeric_limits<qint64>::min();
};

// Every drug, in id order.
class StockSource final : public RowSource {
public:
    StockSource(AppDatabase& database, const QDateTime& now, bool pdf, int slice)
        : m_database(database), m_now(now), m_pdf(pdf), m_slice(slice)
    {
    }
    QStringList header() const override
    {
        return m_pdf ? Figures::stockPdfHeader() : Figures::stockWorkbookHeader();
    }
    qint64 count() override
    {
        return await(m_database.run([](Connection& c) { return Ops::countDrugs(c); }));
    }
    QList<ReportRow> next() override
    {
        const QList<Drug> drugs = await(m_database.run(
            [after = m_lastId, rows = m_slice](Connection& c) { return Ops::drugsAfter(c, after, rows); }));
        QList<ReportRow> rows;
        rows.reserve(drugs.size());
        for (const Drug& drug : drugs)
            rows.append(m_pdf ? textRow(Figures::stockPdfRow(drug, m_now))
                              : Figures::stockWorkbookRow(drug, m_now));
        if (!drugs.isEmpty())
            m_lastId = drugs.back().id;
        return rows;
    }

private:
    AppDatabase& m_database;
    QDateTime m_now;
    bool m_pdf;
    int m_slice;
    qint64 m_lastId = std::numeric_limits<qint64>::min();
};

class ReadySource final : public RowSource {
public:
    explicit ReadySource(ReportTable table) : m_table(std::move(table)) {}
    QStringList header() const override { return m_table.header; }
    qint64 count() override { return m_table.rows.size(); }
    QList<ReportRow> next() override { return std::exchange(m_table.rows, {}); }

private:
    ReportTable m_table;
};

// Rows made at once from one read of the database, when they are first asked for (on the pool
// thread, which waits for the worker there).
class LaterSource final : public RowSource {
public:
    explicit LaterSource(std::function<ReportTable()> read) : m_read(std::move(read)) {}
    QStringList header() const override { return table().header; }
    qint64 count() override { return table().rows.size(); }
    QList<ReportRow> next() override { return std::exchange(table().rows, {}); }

private:
    ReportTable& table() const
    {
        if (!m_table)
            m_table = m_read();
        return *m_table;
    }

    std::function<ReportTable()> m_read;
    mutable std::optional<ReportTable> m_table;
};

} // namespace

std::shared_ptr<RowSource> salesWorkbook(AppDatabase& database, const ReportPeriod& period, int slice)
{
    return std::make_shared<SalesSource>(database, period, false, slice);
}

std::shared_ptr<RowSource> salesPdf(AppDatabase& database, const ReportPeriod& period, int slice)
{
    return std::make_shared<SalesSource>(database, period, true, slice);
}

std::shared_ptr<RowSource> stockWorkbook(AppDatabase& database, const QDateTime& now, int slice)
{
    return std::make_shared<StockSource>(database, now, false, slice);
}

std::shared_ptr<RowSource> stockPdf(AppDatabase& database, const QDateTime& now, int slice)
{
    return std::make_shared<StockSource>(database, now, true, slice);
}

std::shared_ptr<RowSource> ready(ReportTable table)
{
    return std::make_shared<ReadySource>(std::move(table));
}

std::shared_ptr<RowSource> later(std::function<ReportTable()> read)
{
    return std::make_shared<LaterSource>(std::move(read));
}

ReportTable readAll(RowSource& source, WorkProgress* progress)
{
    ReportTable table{source.header(), {}};
    const qint64 total = source.count();
    for (QList<ReportRow> rows = source.next(); !rows.isEmpty(); rows = source.next()) {
        table.rows += rows;
        reportProgress(progress, table.rows.size(), total);
    }
    return table;
}

} // namespace ReportExports
