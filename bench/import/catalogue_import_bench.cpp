// The catalogue import at the size of a whole pharmacy moving in: a 50,000-row workbook read,
// checked and imported, with the time of each step, the process's memory, and the longest gap of
// the user-interface thread's 1 ms timer while the steps run off it.
//
//   QT_QPA_PLATFORM=offscreen build/bench/catalogue_import_bench [--rows 50000] [--file book.xlsx]
//   build/bench/catalogue_import_bench --write /tmp/book.xlsx   (only write the workbook)
//   python3 bench/import/hostile_files.py /tmp/hostile && for f in /tmp/hostile/*; do
//     build/bench/catalogue_import_bench --file $f; done           (files past the limits)
//
// Without --file, a workbook of --rows generated drugs is written first (as the catalogue export
// writes it) and the measurement runs in a fresh process, so its memory figures hold the import
// alone.
#include "data_generator.h"
#include "database/app_database.h"
#include "database/operations_import.h"
#include "database/seeding.h"
#include "documents/import_error.h"
#include "process_memory.h"
#include "services/catalogue_export.h"
#include "services/catalogue_import.h"
#include "services/drug_catalogue.h"
#include "services/startup.h"
#include "util/clock.h"
#include "util/futures.h"
#include "util/memory.h"
#include "util/task_progress.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

// CPU time of the whole process (all threads), in ms.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QString writeWorkbook(const QString& path, int rows)
{
    Random random(20250601);
    const qint64 now = QDateTime(QDate(2026, 12, 15), QTime(12, 0)).toSecsSinceEpoch();
    QList<DrugCategory> categories;
    const QStringList names = Seeding::defaultCategoryNames();
    for (int i = 0; i < names.size(); ++i)
        categories.append({.id = i + 1, .name = names[i]});
    QList<Drug> drugs;
    drugs.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        GeneratedDrug g = Catalogue::makeDrug(random, now);
        Drug& d = g.drug;
        d.categoryId = g.categoryIndex + 1;
        d.batchNumber += QLatin1Char('-') + QString::number(i); // every row a batch of its own
        d.expiryDate = d.expiryDate.date().startOfDay();
        drugs.append(d);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(CatalogueExport::workbook(drugs, categories).toBytes()) <= 0)
        return {};
    return path;
}

// Runs the future's work while a 1 ms timer on this thread notes its longest gap.
template <class T> T timed(QFuture<T> future, double* ms, double* longestGapMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed(), worst = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    ticker.start();
    T result = Futures::waitFor(std::move(future));
    *ms = double(clock.nsecsElapsed()) / 1e6;
    *longestGapMs = double(worst) / 1e6;
    return result;
}

// One row of the printed table. A negative gapMs means that no timer ran during the step and
// prints as an empty cell.
struct Line {
    QString step;
    double ms;
    // CPU time of all threads since the previous step was noted.
    double cpu;
    double gapMs;
    double rssMiB;
    double peakMiB;
    QString note;
};

int measure(const QString& path)
{
    QTemporaryDir folder;
    AppDatabase database(AppDatabase::openConnection([dir = folder.path()] { return dir; }));
    seedDatabase(database, InitialPasswords::defaults());
    QList<Line> lines;
    const double startRss = statusMiB("VmRSS:");
    double cpuStart = cpuMs();
    auto note = [&](const QString& step, double ms, double gap, const QString& text) {
        lines.append({step, ms, cpuMs() - cpuStart, gap, statusMiB("VmRSS:"), statusMiB("VmHWM:"), text});
        resetPeak();
        cpuStart = cpuMs();
    };
    resetPeak();

    QElapsedTimer clock;
    clock.start();
    const auto catalogue = Futures::waitFor(CatalogueImport::loadCatalogue(database));
    // A file past the reader's limits (bench/import/hostile_files.py writes some) ends in its
    // refusal: the figures are its time and the memory it took until then.
    auto refused = [&](const ImportError& refusal) {
        std::printf("%s (%.1f MiB): refused after %.0f ms, peak %.1f MiB resident (%.1f at the start): %s\n",
                    qPrintable(QFileInfo(path).fileName()), double(QFileInfo(path).size()) / 1048576.0,
                    double(clock.nsecsElapsed()) / 1e6, statusMiB("VmHWM:"), startRss, refusal.what());
        return 0;
    };
    CatalogueImport::FileHead head;
    try {
        head = CatalogueImport::readHead(path);
    } catch (const ImportError& refusal) {
        return refused(refusal);
    }
    note(QStringLiteral("open and read the head"), double(clock.nsecsElapsed()) / 1e6, -1,
         QStringLiteral("shared strings and styles loaded, %1 preview rows").arg(head.rows.size()));

    CatalogueRowOptions options{.mapping = CatalogueColumns::guessMapping(head.header.texts())};
    double ms = 0, gap = 0;
    auto progress = std::make_shared<TaskProgress>();
    clock.restart();
    resetPeak();
    CatalogueImport::Review review;
    try {
        review = timed(CatalogueImport::checkFileAsync(path, {}, options, catalogue, progress), &ms, &gap);
    } catch (const ImportError& refusal) {
        return refused(refusal);
    }
    note(QStringLiteral("check every row (pool thread)"), ms, gap,
         QStringLiteral("%1 accepted, %2 rejected").arg(review.accepted.size()).arg(review.rejected.size()));

    // A cancel half-way through the import leaves nothing.
    CatalogueImportPlan plan = review.plan(true, true);
    auto stop = std::make_shared<TaskProgress>();
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (stop->fraction() >= 0.5)
            stop->requestCancel();
    });
    watcher.start(1);
    clock.restart();
    bool cancelled = false;
    try {
        Futures::waitFor(importCatalogue(database, plan, 1, stop));
    } catch (const TaskCancelled&) {
        cancelled = true;
    }
    watcher.stop();
    const qint64 left = Futures::waitFor(database.run(
        [](Connection& c) { return c.scalar(QStringLiteral("SELECT COUNT(*) FROM drugs")).toLongLong(); }));
    note(QStringLiteral("import cancelled half-way"), double(clock.nsecsElapsed()) / 1e6, -1,
         QStringLiteral("%1; %2 drugs stored afterwards")
             .arg(cancelled ? "rolled back" : "NOT cancelled")
             .arg(left));

    const auto summary =
        timed(importCatalogue(database, plan, 1, std::make_shared<TaskProgress>()), &ms, &gap);
    note(QStringLiteral("import in one transaction (database worker)"), ms, gap,
         QStringLiteral("%1 batches and %1 movements written").arg(summary.batchesCreated));
    const qint64 rows = qint64(review.accepted.size() + review.rejected.size());

    // The dialog closed: the checked rows are let go, and what they held goes back to the system.
    clock.restart();
    review = {};
    plan = {};
    releaseFreedMemoryLater(); // as the import dialog does when it closes
    QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
    note(QStringLiteral("rows let go (the dialog closed)"), double(clock.nsecsElapsed()) / 1e6, -1,
         QStringLiteral("resident against %1 MiB at the start").arg(startRss, 0, 'f', 1));

    std::printf("Workbook: %s (%.1f MiB), %lld data rows. Process at start: %.1f MiB resident.\n\n",
                qPrintable(QFileInfo(path).fileName()), double(QFileInfo(path).size()) / 1048576.0, rows,
                startRss);
    std::printf("| Step | Wall (ms) | CPU (ms) | Longest UI gap (ms) | Resident after (MiB) | Peak during "
                "(MiB) | Note |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---|\n");
    for (const Line& l : lines)
        std::printf("| %s | %.0f | %.0f | %s | %.1f | %.1f | %s |\n", qPrintable(l.step), l.ms, l.cpu,
                    l.gapMs < 0 ? "" : qPrintable(QString::number(l.gapMs, 'f', 1)), l.rssMiB, l.peakMiB,
                    qPrintable(l.note));
    return cancelled && left == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Clock::settleLocalZone();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Time and memory of a large catalogue import."));
    parser.addHelpOption();
    const QCommandLineOption rowsOption(QStringLiteral("rows"),
                                        QStringLiteral("Rows of the generated workbook."),
                                        QStringLiteral("n"), QStringLiteral("50000"));
    const QCommandLineOption fileOption(QStringLiteral("file"),
                                        QStringLiteral("Import this workbook (or CSV file)."),
                                        QStringLiteral("path"));
    const QCommandLineOption writeOption(QStringLiteral("write"),
                                         QStringLiteral("Only write the generated workbook to this path."),
                                         QStringLiteral("path"));
    parser.addOptions({rowsOption, fileOption, writeOption});
    parser.process(app);
    try {
        if (parser.isSet(fileOption))
            return measure(parser.value(fileOption));
        if (parser.isSet(writeOption))
            return writeWorkbook(parser.value(writeOption), std::max(1, parser.value(rowsOption).toInt()))
                .isEmpty();
        QTemporaryDir scratch;
        const QString book = writeWorkbook(scratch.filePath(QStringLiteral("catalogue.xlsx")),
                                           std::max(1, parser.value(rowsOption).toInt()));
        if (book.isEmpty()) {
            std::fprintf(stderr, "Cannot write the workbook\n");
            return 1;
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--file"), book});
        child.waitForFinished(-1);
        return child.exitCode();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Benchmark failed: %s\n", e.what());
        return 1;
    }
}
