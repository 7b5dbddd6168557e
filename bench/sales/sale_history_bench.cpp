// The sales history over a large file: one page of rows and the totals line, for the periods and
// searches a pharmacist picks, as the history dialog reads them (a page at a time).
// Run: build/bench/sale_history_bench --db /tmp/full.db   (a file made by quorvel-bench-data)
#include "database/app_database.h"
#include "database/db_worker.h"
#include "database/operations_history.h"
#include "util/clock.h"
#include "util/futures.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int pageSize = 200;

double medianMs(int repeats, const std::function<void()>& work)
{
    work(); // warm-up: page cache and prepared statements
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    Clock::settleLocalZone();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The sales history over a large file."));
    parser.addHelpOption();
    const QCommandLineOption dbOption(QStringLiteral("db"),
                                      QStringLiteral("A database made by quorvel-bench-data."),
                                      QStringLiteral("file"));
    const QCommandLineOption repeatOption(QStringLiteral("repeat"),
                                          QStringLiteral("Timed runs per case (default 5)."),
                                          QStringLiteral("n"), QStringLiteral("5"));
    parser.addOptions({dbOption, repeatOption});
    parser.process(app);
    if (!parser.isSet(dbOption) || !QFileInfo::exists(parser.value(dbOption))) {
        std::fprintf(stderr, "Give --db with a file made by quorvel-bench-data.\n");
        return 2;
    }
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("bench.db"));
    if (!QFile::copy(parser.value(dbOption), path)) {
        std::fprintf(stderr, "Cannot copy the database.\n");
        return 1;
    }
    const int repeats = std::max(1, parser.value(repeatOption).toInt());
    AppDatabase db(std::make_unique<DbWorker>([path] { return path; }));

    // The newest sale's day ends every period, as "today" would in the shop.
    const qint64 lastSecs = Futures::waitFor(db.run([](Connection& c) {
        return c.scalar(QStringLiteral("SELECT MAX(sale_date) FROM sales")).toLongLong();
    }));
    const QDateTime end = QDateTime::fromSecsSinceEpoch(lastSecs);
    const QDateTime dayStart(end.date(), QTime(0, 0));
    struct Case {
        const char* name;
        SaleHistoryFilter filter;
        SaleHistorySort sort;
        qint64 offset;
    };
    const QDateTime everything = QDateTime::fromSecsSinceEpoch(0);
    const std::vector<Case> cases = {
        {"today, newest first", {dayStart, end, {}}, {}, 0},
        {"this month, newest first", {dayStart.addDays(-30), end, {}}, {}, 0},
        {"all years, newest first, first page", {everything, end, {}}, {}, 0},
        {"all years, newest first, middle page", {everything, end, {}}, {}, 250000},
        {"all years, by customer", {everything, end, {}}, {SaleHistoryColumn::Customer, false}, 0},
        {"all years, by cashier", {everything, end, {}}, {SaleHistoryColumn::Cashier, false}, 0},
        {"all years, search a receipt number", {everything, end, QStringLiteral("RCP17")}, {}, 0},
        {"all years, search a phone", {everything, end, QStringLiteral("0772")}, {}, 0},
    };
    std::printf("| case | rows | page (ms) | totals (ms) |\n|---|---:|---:|---:|\n");
    for (const Case& k : cases) {
        qint64 count = 0;
        const double page = medianMs(repeats, [&] {
            Futures::waitFor(db.run([&k](Connection& c) {
                return Ops::saleHistoryPage(c, k.filter, k.sort, k.offset, pageSize);
            }));
        });
        const double totals = medianMs(repeats, [&] {
            count = Futures::waitFor(db.run([&k](Connection& c) {
                        return Ops::saleHistoryTotals(c, k.filter);
                    })).count;
        });
        std::printf("| %s | %lld | %.1f | %.1f |\n", k.name, static_cast<long long>(count), page, totals);
    }
    return 0;
}
