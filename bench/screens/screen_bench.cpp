// What people wait for, measured in the real window: MyApp with the real screens and the live
// queries they keep open, the real print and preview service, the exports from their buttons. One
// case per process (the peak memory is the process's own), printed as one JSON line:
//
//   screen_bench --db full.db --case pdf-year [--repeat 5]
//
// The same source builds against an older tree of the application (QUORVEL_BENCH_BASELINE), so
// that bench/before_after.sh runs before and after side by side on one machine. It therefore goes
// through what both trees have: routes, object names, public screen accessors and the data
// operations, never through new classes.
#include "database/app_database.h"
#include "database/operations_sales.h"
#include "database/report_queries.h"
#ifdef QUORVEL_BENCH_BASELINE
#include "views/reports/report_period.h"
#else
#include "logic/report_period.h"
#endif
#include "platform/file_dialogs.h"
#include "platform/folders.h"
#include "platform/gui/qt_file_dialogs.h"
#include "platform/gui/qt_print_service.h"
#include "platform/preference_store.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/startup.h"
#include "util/clock.h"
#include "util/futures.h"
#include "views/inventory/drug_list_tab.h"
#include "views/inventory/drug_table_model.h"
#include "views/my_app.h"
#include "views/navigator.h"
#include "views/reports/date_range_dialog.h"
#include "views/reports/period_chip.h"
#include "views/reports/reports_screen.h"
#include "widgets/message_bar.h"

#ifndef QUORVEL_BENCH_BASELINE
#include "documents/page_metrics.h"
#include "documents/table_report_document.h"
#include "logic/report_exports.h"
#include "logic/report_figures.h"
#endif

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <string>
#include <vector>

#ifdef QUORVEL_BENCH_BASELINE
namespace Futures = futures; // the older tree's name
#endif

namespace {

// CPU time of the whole process, so work done on the database worker and the thread pool counts as
// well as the user-interface thread's. The value means something only as the difference between
// two readings.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Seconds and nanoseconds become one figure in milliseconds: 2 s and 500,000,000 ns give 2000
    // + 500 = 2500.
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// CPU time of the calling thread alone. Both readings of a pair have to come from the same thread;
// the cases take them on the user-interface thread, which leaves the database worker's share out.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// VmRSS or VmHWM of this process, in MiB.
double memoryMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The caller passes the field with its colon. The cut skips the field and one separator,
    // trimming drops the padding, and the part before the unit is the number in kB: "VmRSS:", a
    // tab and "204800 kB" give 204800 / 1024 = 200 MiB. An unreadable file or a field that is not
    // there gives -1.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field)) + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Bytes handed out by malloc and not freed yet, in MiB: what the process holds, without what the
// allocator keeps aside.
double heapMiB()
{
    // Large blocks that malloc maps on their own are counted in hblkhd and not in uordblks, so the
    // two are added. mallinfo2 has size_t fields, which do not wrap at 2 GiB as the int fields of
    // mallinfo do.
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1048576.0;
}

// The longest gap between the ticks of a 1 ms timer on the user-interface thread: how long the
// window could not react.
class StallMeter {
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        // Each tick compares itself with the one before. If a handler holds the thread for 40 ms,
        // the next tick arrives about 40 ms after the last and that gap becomes the worst. An idle
        // window still shows about 1 ms, the interval itself. The lambda holds this, which is
        // sound because the timer is a member and takes the connection with it when it is
        // destroyed.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_worst = std::max(m_worst, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        // The clock and m_last start from zero together, so the first gap runs from start() to the
        // first tick, and a block right after start() is counted.
        m_clock.start();
        m_last = 0;
        m_worst = 0;
        m_timer.start();
    }
    // A gap enters the figure when the tick that ends it is delivered, so the event loop has to
    // run between start() and stop().
    double stop()
    {
        m_timer.stop();
        return double(m_worst) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

// Runs the event loop until the condition holds (or the time is up). It sleeps between events
// (a 5 ms timer wakes it), so that it takes no CPU from what it measures.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30 * 60 * 1000)
{
    // The condition is tested before any event is handled, so one that already holds returns at
    // once. A false return means the time ran out. Callers also pass a condition that is never
    // true with a short limit, such as 300 ms, to get a pause in which the window goes on working.
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(5);
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // This call sleeps until some event arrives. Without the 5 ms timer a quiet program could
        // sleep on here, and neither the condition nor the time limit would be looked at again.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lets the database worker finish what it was given and the deliveries reach the screens.
void settle(AppDatabase& db)
{
    // The empty job comes back after the work queued ahead of it, then the results are delivered
    // on this thread. A delivery can itself ask for new reads, which the next round's empty job
    // waits behind; hence more than one round.
    for (int round = 0; round < 3; ++round) {
        Futures::waitFor(db.run([](Connection&) {}));
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
    }
}

// Answers every save dialog with a path in the scratch folder, noting when it was asked. With
// `real`, the real file dialog opens and is answered as soon as it shows (when that was is noted).
class BenchDialogs final : public FileDialogs {
public:
    explicit BenchDialogs(QString folder) : m_folder(std::move(folder)) {}
    std::optional<QString> saveFile(const QString& title, const QString& proposedName,
                                    const QString& filter) override
    {
        asked = true;
        askedAtNs = clock.isValid() ? clock.nsecsElapsed() : 0;
        lastPath = QDir(m_folder).filePath(proposedName);
        QFile::remove(lastPath);
        if (!real)
            return lastPath;
        QTimer answer;
        answer.setInterval(2);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                if (dialog && dialog->isVisible()) {
                    shownAtNs = clock.nsecsElapsed();
                    dialog->selectFile(lastPath);
                    QMetaObject::invokeMethod(dialog, "accept");
                    answer.stop();
                }
            }
        });
        answer.start();
        return QtFileDialogs().saveFile(title, proposedName, filter);
    }
    std::optional<QString> openFile(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }

    QElapsedTimer clock;
    bool real = false;
    bool asked = false;
    qint64 askedAtNs = 0;
    qint64 shownAtNs = 0;
    QString lastPath;

private:
    QString m_folder;
};

struct Result {
    QString name;
    QString note;
    std::vector<double> wall, cpu, uiCpu;
    double stall = -1;
    double extra = -1; // a second figure of the case (first rows, time to the dialog, ...)
    QString extraName;
    double rssStart = 0, rssEnd = 0, peak = 0;

    static QString list(const std::vector<double>& values)
    {
        QStringList parts;
        for (double v : values)
            parts << QString::number(v, 'f', 2);
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    void print() const
    {
        std::printf(
            "{\"case\":\"%s\",\"wall_ms\":%s,\"cpu_ms\":%s,\"ui_cpu_ms\":%s,\"stall_ms\":%.2f,"
            "\"%s\":%.2f,\"rss_start_mib\":%.1f,\"rss_end_mib\":%.1f,\"peak_mib\":%.1f,\"note\":\"%s\"}\n",
            qPrintable(name), qPrintable(list(wall)), qPrintable(list(cpu)), qPrintable(list(uiCpu)), stall,
            qPrintable(extraName.isEmpty() ? QStringLiteral("extra") : extraName), extra, rssStart, rssEnd,
            peak, qPrintable(note));
        std::fflush(stdout);
    }
};

class ScreenBench {
public:
    ScreenBench(const QString& dbFile, int repeat, bool realDialogs) : m_repeat(repeat)
    {
        QDir(m_home.path()).mkpath(QStringLiteral("Documents"));
        QDir(m_home.path()).mkpath(QStringLiteral("Downloads"));
        QDir(m_home.path()).mkpath(QStringLiteral("out"));
        const QString documents = m_home.filePath(QStringLiteral("Documents"));
        if (!QFile::copy(dbFile, QDir(documents).filePath(QString::fromLatin1(AppDatabase::fileName))))
            throw std::runtime_error("cannot copy the database");
        auto dialogs = std::make_unique<BenchDialogs>(m_home.filePath(QStringLiteral("out")));
        m_dialogs = dialogs.get();
        m_dialogs->real = realDialogs;
#ifdef QUORVEL_BENCH_BASELINE
        auto printer = std::make_unique<QtPrintService>();
#else
        auto printer = std::make_unique<QtPrintService>(
            *dialogs, [this](QWidget*, const QString&) { m_pdfSaved = true; });
#endif
        m_context = std::make_unique<AppContext>(AppContext::Platform{
            std::make_unique<FixedFolders>(documents, m_home.filePath(QStringLiteral("Downloads"))),
            std::make_unique<PreferenceStore>(m_home.filePath(QStringLiteral("preferences.ini"))),
            std::move(dialogs), std::move(printer)});
        AppDatabase& db = m_context->database();
        seedDatabase(db, InitialPasswords::defaults());
        // "Now" is the evening of the newest sale's day, so that today and this year have sales.
        const qint64 newest = Futures::waitFor(db.run([](Connection& c) {
            return c.scalar(QStringLiteral("SELECT MAX(sale_date) FROM sales")).toLongLong();
        }));
        m_now = QDateTime::fromSecsSinceEpoch(newest).date().startOfDay().addSecs(20 * 3600);
        Clock::setFixed(m_now);
        m_drugCount = Futures::waitFor(db.run([](Connection& c) {
            return c.scalar(QStringLiteral("SELECT COUNT(*) FROM drugs")).toLongLong();
        }));
        if (!Futures::waitFor(
                m_context->auth().login(QStringLiteral("admin"), InitialPasswords::defaults().admin)))
            throw std::runtime_error("cannot sign in");
        m_window = std::make_unique<MyApp>(QStringLiteral("/dashboard"));
        m_window->resize(1366, 768);
        m_window->show();
        waitUntil([] { return false; }, 300);
        settle(db);
    }

    AppDatabase& db()
    {
        return m_context->database();
    }

    Result run(const QString& name)
    {
        Result r;
        r.name = name;
        r.rssStart = memoryMiB("VmRSS:");
        if (name == QLatin1String("inventory-open"))
            inventoryOpen(r);
        else if (name == QLatin1String("inventory-keystroke"))
            inventoryKeystroke(r);
        else if (name == QLatin1String("plain-keystroke"))
            plainKeystroke(r);
        else if (name == QLatin1String("sale"))
            sale(r);
        else if (name == QLatin1String("pl-1y") || name == QLatin1String("best-1y") ||
                 name == QLatin1String("today"))
            periodRead(r, name);
        else if (name.startsWith(QLatin1String("xlsx-")) || name.startsWith(QLatin1String("pdf-")))
            exportCase(r, name);
        else if (name == QLatin1String("idle"))
            idle(r);
        else
            throw std::runtime_error("unknown case");
        r.rssEnd = memoryMiB("VmRSS:");
        r.peak = memoryMiB("VmHWM:");
        return r;
    }

private:
    DrugListTab* allDrugsTab() const
    {
        return m_window->navigator()->currentScreen()->findChild<DrugListTab*>(
            QStringLiteral("drugsTab_all"));
    }

    // ---- the inventory at N drugs ----
    void inventoryOpen(Result& r)
    {
        // Opening is measured once, whatever the repeat count, because only the first opening
        // starts without the catalogue. Two moments are noted on one clock: the first rows
        // painted, and the last drug delivered.
        StallMeter stall;
        const double rss = memoryMiB("VmRSS:");
        const double heap = heapMiB();
        QElapsedTimer clock;
        clock.start();
        const double cpu = processCpuMs();
        stall.start();
        m_window->navigator()->push(QStringLiteral("/inventory"));
        DrugListTab* tab = allDrugsTab();
        waitUntil([&] { return tab->model()->rowCount() > 0; });
        QCoreApplication::processEvents(); // the first paint of the rows
        r.extra = double(clock.nsecsElapsed()) / 1e6;
        r.extraName = QStringLiteral("first_rows_ms");
        waitUntil([&] { return tab->model()->deliveredCount() >= m_drugCount; });
        r.wall.push_back(double(clock.nsecsElapsed()) / 1e6);
        r.cpu.push_back(processCpuMs() - cpu);
        // Time, CPU and stall are closed before the settling below, so that waiting is not
        // counted. The memory in the note is read after it, once temporary data has had the chance
        // to be freed.
        r.stall = stall.stop();
        settle(db());
        QThreadPool::globalInstance()->waitForDone(5000); // what was freed, given back
        r.note = QStringLiteral("catalogue %1 MiB (heap in use +%2 MiB)")
                     .arg(memoryMiB("VmRSS:") - rss, 0, 'f', 1)
                     .arg(heapMiB() - heap, 0, 'f', 1);
    }

    void typeInto(QWidget* field, int key, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        // sendEvent hands the key straight to the field and returns when it has been handled, so
        // neither the window system nor the focus plays a part in the time. The calls after it run
        // what the field's change has posted, so the caller's clock covers the repaint too.
        QCoreApplication::sendEvent(field, &press);
        QCoreApplication::sendEvent(field, &release);
        // Everything the keystroke causes, the repaint of the table included.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Typing "amox" and deleting it again, in the real screen: the user-interface thread's CPU per key.
    void inventoryKeystroke(Result& r)
    {
        m_window->navigator()->push(QStringLiteral("/inventory"));
        DrugListTab* tab = allDrugsTab();
        waitUntil([&] { return tab->model()->deliveredCount() >= m_drugCount; });
        settle(db());
        auto* search =
            m_window->navigator()->currentScreen()->findChild<QLineEdit*>(QStringLiteral("inventorySearch"));
        search->setFocus();
        StallMeter stall;
        stall.start();
        for (int round = 0; round < std::max(1, m_repeat); ++round) {
            for (QChar c : QStringLiteral("amox")) {
                const double ui = threadCpuMs();
                const double cpu = processCpuMs();
                QElapsedTimer clock;
                clock.start();
                typeInto(search, Qt::Key_A + (c.unicode() - 'a'), QString(c));
                r.wall.push_back(double(clock.nsecsElapsed()) / 1e6);
                r.uiCpu.push_back(threadCpuMs() - ui);
                r.cpu.push_back(processCpuMs() - cpu);
            }
            for (int i = 0; i < 4; ++i) {
                const double ui = threadCpuMs();
                const double cpu = processCpuMs();
                QElapsedTimer clock;
                clock.start();
                typeInto(search, Qt::Key_Backspace, QString());
                r.wall.push_back(double(clock.nsecsElapsed()) / 1e6);
                r.uiCpu.push_back(threadCpuMs() - ui);
                r.cpu.push_back(processCpuMs() - cpu);
            }
        }
        r.stall = stall.stop();
        r.note = QStringLiteral("%1 drugs, 3 tabs").arg(m_drugCount);
#ifndef QUORVEL_BENCH_BASELINE
        // The share of the filtering itself (one pass for the three tabs), without the views.
        std::vector<double> filter;
        DrugCatalogue* catalogue = tab->model()->catalogue();
        for (const QString& text :
             {QStringLiteral("a"), QStringLiteral("am"), QStringLiteral("amo"), QStringLiteral("amox"),
              QStringLiteral("amo"), QStringLiteral("am"), QStringLiteral("a"), QString()}) {
            const double ui = threadCpuMs();
            catalogue->setFilter({text, std::nullopt});
            filter.push_back(threadCpuMs() - ui);
        }
        std::sort(filter.begin(), filter.end());
        r.note += QStringLiteral("; the filter pass alone %1 ms").arg(filter[filter.size() / 2], 0, 'f', 2);
#endif
    }

    // The same filter written plainly: lower-case UTF-8 keys in a vector, one substring search per
    // drug per keystroke, the three tabs' rows found in the same pass. The floor of what a keystroke
    // over this catalogue can cost.
    void plainKeystroke(Result& r)
    {
        struct PlainDrug {
            std::string key; // name \n batch \n generic, lower case
            long long quantity;
            long long expiry;
        };
        const long long bound = m_now.toSecsSinceEpoch() + 30 * 86400;
        const std::vector<PlainDrug> drugs = Futures::waitFor(db().run([](Connection& c) {
            std::vector<PlainDrug> out;
            c.forEachRow(
                QStringLiteral("SELECT name, batch_number, COALESCE(generic_name, ''), quantity, expiry_date "
                               "FROM drugs ORDER BY id"),
                {}, nullptr, [&](const Row& row) {
                    const QString key = row.value(0).toString() + QLatin1Char('\n') +
                                        row.value(1).toString() + QLatin1Char('\n') + row.value(2).toString();
                    out.push_back(
                        {key.toLower().toStdString(), row.value(3).toLongLong(), row.value(4).toLongLong()});
                });
            return out;
        }));
        std::vector<size_t> all, low, expiring;
        const char* texts[] = {"a", "am", "amo", "amox", "amo", "am", "a", ""};
        for (int round = 0; round < std::max(1, m_repeat); ++round) {
            for (const char* text : texts) {
                const double cpu = threadCpuMs();
                all.clear();
                low.clear();
                expiring.clear();
                for (size_t i = 0; i < drugs.size(); ++i) {
                    if (*text && !std::strstr(drugs[i].key.c_str(), text))
                        continue;
                    all.push_back(i);
                    if (drugs[i].quantity <= 10)
                        low.push_back(i);
                    if (drugs[i].expiry <= bound)
                        expiring.push_back(i);
                }
                const double spent = threadCpuMs() - cpu;
                r.uiCpu.push_back(spent);
                r.cpu.push_back(spent);
                r.wall.push_back(spent);
            }
        }
        r.note = QStringLiteral("%1 drugs, %2 matches of amox").arg(drugs.size()).arg(all.size());
    }

    // ---- a five-line sale with the sales screen over the dashboard ----
    SaleDraft draft(const QList<Drug>& drugs)
    {
        SaleDraft d;
        double total = 0;
        for (const Drug& drug : drugs) {
            d.items.append(SaleItemsCompanion{.drugId = drug.id,
                                              .drugName = drug.name,
                                              .batchNumber = drug.batchNumber,
                                              .quantity = qint64(1),
                                              .unitPrice = drug.sellingPrice,
                                              .totalPrice = drug.sellingPrice});
            total += drug.sellingPrice;
        }
        d.sale = SalesCompanion{.receiptNumber = QStringLiteral("RCP%1").arg(++m_receipt),
                                .totalAmount = total,
                                .discount = 0.0,
                                .finalAmount = total,
                                .paymentMethod = QStringLiteral("Cash"),
                                .customerName = std::optional<QString>(),
                                .customerPhone = std::optional<QString>(),
                                .cashierId = qint64(1)};
        return d;
    }

    void sale(Result& r)
    {
        m_receipt = QDateTime::currentMSecsSinceEpoch();
        m_window->navigator()->push(QStringLiteral("/sales"));
        waitUntil([] { return false; }, 300);
        settle(db());
        const QList<Drug> cart = Futures::waitFor(db().run([](Connection& c) {
            return c.select<Drug>(
                QStringLiteral("SELECT * FROM drugs WHERE quantity > 100 ORDER BY id LIMIT 5"));
        }));
        StallMeter stall;
        stall.start();
        for (int i = 0; i <= m_repeat; ++i) {
            const double cpu = processCpuMs();
            const double ui = threadCpuMs();
            QElapsedTimer clock;
            clock.start();
            Futures::waitFor(recordSale(db(), draft(cart)));
            settle(db());
            if (i == 0)
                continue; // warm-up
            r.wall.push_back(double(clock.nsecsElapsed()) / 1e6);
            r.cpu.push_back(processCpuMs() - cpu);
            r.uiCpu.push_back(threadCpuMs() - ui);
        }
        r.stall = stall.stop();
        r.note = QStringLiteral("%1 drugs; the sales screen over the dashboard").arg(m_drugCount);
    }

    // ---- period reads ----
    void periodRead(Result& r, const QString& name)
    {
        ReportQueries queries(db());
        // From midnight 365 days before the fixed day up to 20:00 on that day, so the range covers
        // the first day in full.
        const QDateTime start = m_now.addDays(-365).date().startOfDay();
        for (int i = 0; i <= m_repeat; ++i) {
            const double cpu = processCpuMs();
            QElapsedTimer clock;
            clock.start();
            if (name == QLatin1String("pl-1y"))
                Futures::waitFor(queries.getProfitBase(start, m_now));
            else if (name == QLatin1String("best-1y"))
                Futures::waitFor(queries.getBestSellers(start, m_now));
            else
                Futures::waitFor(db().getTodayTotalSales());
            // The first read is left out, so the reported figures are those of repeated reads,
            // after whatever the first one had to prepare.
            if (i == 0)
                continue;
            r.wall.push_back(double(clock.nsecsElapsed()) / 1e6);
            r.cpu.push_back(processCpuMs() - cpu);
        }
    }

    // ---- signed in on the dashboard, nothing happening ----
    // The event loop alone (no timer of the bench's own), a second at a time: the CPU that the
    // interface thread and the whole process spend while nobody touches the window.
    void idle(Result& r)
    {
        auto sleep = [](int ms) {
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
        };
        // The entrance animations, the first deliveries and an alert badge's three sweeps are over.
        sleep(8000);
        for (int i = 0; i < std::max(1, m_repeat); ++i) {
            const double ui = threadCpuMs();
            const double cpu = processCpuMs();
            QElapsedTimer clock;
            clock.start();
            sleep(1000);
            const double seconds = double(clock.nsecsElapsed()) / 1e9;
            r.uiCpu.push_back((threadCpuMs() - ui) / seconds);
            r.cpu.push_back((processCpuMs() - cpu) / seconds);
            r.wall.push_back(seconds * 1000);
        }
        r.note = QStringLiteral("ms of CPU per second, the dashboard shown after sign-in");
    }

    // ---- exports from their buttons ----
    ReportsScreen* openReports(const QString& period)
    {
        m_window->navigator()->push(QStringLiteral("/reports"));
        auto* screen = qobject_cast<ReportsScreen*>(m_window->navigator()->currentScreen());
        if (period == QLatin1String("year")) {
            // The chip's signal is emitted directly, which has the effect of the user's choice
            // without opening its menu. A period other than "year" or "all" leaves the screen with
            // the period it opened with.
            Q_EMIT screen->periodChip()->chosen(QStringLiteral("This Year"));
        } else if (period == QLatin1String("all")) {
            Q_EMIT screen->periodChip()->chosen(QStringLiteral("Custom"));
            // The picker appears in answer to the signal, perhaps only after some events, so it is
            // awaited before it is used. The wait ends after five seconds even if no picker has
            // come.
            waitUntil([&] { return screen->rangePicker() != nullptr; }, 5000);
            screen->rangePicker()->setRange(QDate(2020, 1, 1), m_now.date());
            screen->rangePicker()->saveButton()->click();
        }
        settle(db());
        // The pause lets work that starts from a timer begin; the second settle then waits for the
        // reads it has asked for.
        waitUntil([] { return false; }, 200);
        settle(db());
        return screen;
    }

    // Recognises two kinds of preview. Qt's own dialog, matched by class name, counts as soon as
    // it is visible; the one named documentPreview counts only when its page label holds an image,
    // so an empty frame does not end the measurement. Null means neither is there yet.
    QWidget* visiblePreview() const
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (w->inherits("QPrintPreviewDialog"))
                return w;
            if (w->objectName() == QLatin1String("documentPreview")) {
                const auto* page = w->findChild<QLabel*>(QStringLiteral("previewPageImage"));
                if (page && !page->pixmap().isNull())
                    return w;
            }
        }
        return nullptr;
    }

    void exportCase(Result& r, const QString& name)
    {
        // xlsx-year, xlsx-all, xlsx-tiny, xlsx-first, pdf-year, pdf-all, pdf-tiny
        const bool pdf = name.startsWith(QLatin1String("pdf-"));
        const QString period = name.section(QLatin1Char('-'), 1);
        // The first export: the best sellers' twenty rows, asked for as soon as the screen lets
        // the user, while the reports are still being read.
        const bool first = period == QLatin1String("first");
        const bool tiny = first || period == QLatin1String("tiny");
        ReportsScreen* screen = nullptr;
        if (first) {
            m_window->navigator()->push(QStringLiteral("/reports"));
            screen = qobject_cast<ReportsScreen*>(m_window->navigator()->currentScreen());
        } else {
            screen = openReports(tiny ? QStringLiteral("year") : period);
        }
        // The tiny export is the best sellers' twenty rows; the others the period's sales.
        int tab = 0;
        for (int i = 0; tiny && i < screen->tabs()->count(); ++i) {
            if (screen->tabs()->tabText(i) == QLatin1String("Best Sellers"))
                tab = i;
        }
        screen->tabs()->setCurrentIndex(tab);
        QWidget* view = screen->tabs()->widget(tab);
        auto* button = view->findChild<QAbstractButton*>(pdf ? QStringLiteral("exportPdfButton")
                                                             : QStringLiteral("exportExcelButton"));
        if (first) {
            waitUntil([&] { return button->isEnabled() && button->isVisible(); });
        } else {
            waitUntil([] { return false; }, 200);
            settle(db());
        }
        MessageBar::clearLast();
        m_dialogs->asked = false;
        m_pdfSaved = false;
        StallMeter stall;
        const double rss = memoryMiB("VmRSS:");
        const double cpu = processCpuMs();
        QElapsedTimer clock;
        clock.start();
        m_dialogs->clock.start();
        stall.start();
        button->click();
        bool done = false;
        if (pdf) {
            // Done when the preview shows its first page (then closed), or the long PDF is saved.
            QTimer closer;
            closer.setInterval(5);
            QObject::connect(&closer, &QTimer::timeout, [&] {
                if (QWidget* preview = visiblePreview()) {
                    r.wall.push_back(double(clock.nsecsElapsed()) / 1e6);
                    r.extra = r.wall.back();
                    r.extraName = QStringLiteral("preview_ms");
                    done = true;
                    qobject_cast<QDialog*>(preview)->reject();
                } else if (m_pdfSaved) {
                    r.wall.push_back(double(clock.nsecsElapsed()) / 1e6);
                    r.extraName = QStringLiteral("dialog_ms");
                    r.extra = double(m_dialogs->askedAtNs) / 1e6;
                    done = true;
                }
            });
            closer.start();
            waitUntil([&] { return done; });
        } else {
            waitUntil([&] { return MessageBar::lastText().startsWith(QLatin1String("Report saved to ")); });
            r.wall.push_back(double(clock.nsecsElapsed()) / 1e6);
            r.extraName = QStringLiteral("dialog_ms");
            // Until the dialog shows (the real one), or until it is asked for.
            r.extra = double(m_dialogs->real ? m_dialogs->shownAtNs : m_dialogs->askedAtNs) / 1e6;
        }
        r.cpu.push_back(processCpuMs() - cpu);
        r.stall = stall.stop();
        waitUntil([] { return false; }, 1000); // what the export still holds a second later
        const QFileInfo out(m_dialogs->lastPath);
        r.note = QStringLiteral("+%1 MiB held after; file %2 MiB")
                     .arg(memoryMiB("VmRSS:") - rss, 0, 'f', 1)
                     .arg(out.exists() ? double(out.size()) / 1048576.0 : 0.0, 0, 'f', 1);
    }

    // The order of the members matters, since they are destroyed in reverse: first the window,
    // then the context with its database and dialogs, and the scratch folder last, when nothing of
    // the application uses the files in it any more.
    QTemporaryDir m_home;
    int m_repeat;
    BenchDialogs* m_dialogs = nullptr;
    bool m_pdfSaved = false;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MyApp> m_window;
    QDateTime m_now;
    qint64 m_drugCount = 0;
    qint64 m_receipt = 0;
};

} // namespace

int main(int argc, char** argv)
{
    Clock::settleLocalZone();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("What people wait for, in the real window."));
    parser.addHelpOption();
    const QCommandLineOption dbOption(
        QStringLiteral("db"), QStringLiteral("A file made by quorvel-bench-data."), QStringLiteral("file"));
    const QCommandLineOption caseOption(QStringLiteral("case"), QStringLiteral("The case to run."),
                                        QStringLiteral("name"));
    const QCommandLineOption repeatOption(QStringLiteral("repeat"),
                                          QStringLiteral("Repetitions inside the case."), QStringLiteral("n"),
                                          QStringLiteral("5"));
    const QCommandLineOption realOption(
        QStringLiteral("real-dialogs"),
        QStringLiteral("Open the real file dialogs (answered as soon as they show)."));
    parser.addOptions({dbOption, caseOption, repeatOption, realOption});
    parser.process(app);
    try {
        ScreenBench bench(parser.value(dbOption), parser.value(repeatOption).toInt(),
                          parser.isSet(realOption));
        bench.run(parser.value(caseOption)).print();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "screen_bench failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
