#pragma once

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <time.h>
#include <vector>

// A small side-by-side harness: each case has the application's way and the fastest raw-SQLite way
// of giving the same result; both run in turn (A B A B ...) after one warm-up each, and the medians
// are printed with their ratio.
class Harness final {
public:
    // Wall-clock time is what a user waits; the process's CPU time (all threads) is steadier on a
    // shared machine, where other work takes turns on the cores.
    struct Timing {
        double wallMs = 0;
        double cpuMs = 0;
    };
    struct Result {
        QString name;
        double appMs = 0;
        double rawMs = 0; // negative: no raw counterpart
        QString note;
        double appCpuMs = -1;
        double rawCpuMs = -1;
    };

    Harness(int repeats, QString filter, bool markdown)
        : m_repeats(repeats), m_filter(std::move(filter)), m_markdown(markdown)
    {
    }

    bool wanted(const QString& name) const
    {
        return m_filter.isEmpty() ||
               name.contains(QRegularExpression(m_filter, QRegularExpression::CaseInsensitiveOption));
    }

    // Runs app and raw `repeats` times each (fewer for slow cases), interleaved, and records the medians.
    void compare(const QString& name, const std::function<void()>& app, const std::function<void()>& raw,
                 const QString& note = {}, int repeats = 0)
    {
        if (!wanted(name))
            return;
        const int n = repeats > 0 ? repeats : m_repeats;
        std::vector<double> a, r, ac, rc;
        time(app); // warm-up: caches, prepared statements, page cache
        if (raw)
            time(raw);
        for (int i = 0; i < n; ++i) {
            const Timing ta = time(app);
            a.push_back(ta.wallMs);
            ac.push_back(ta.cpuMs);
            if (raw) {
                const Timing tr = time(raw);
                r.push_back(tr.wallMs);
                rc.push_back(tr.cpuMs);
            }
        }
        record({name, median(a), raw ? median(r) : -1, note, median(ac), raw ? median(rc) : -1});
    }

    void record(const Result& result)
    {
        m_results.push_back(result);
        if (m_markdown)
            return;
        if (result.rawMs >= 0)
            std::printf(
                "%-52s app %9.2f ms (cpu %9.2f)  raw %9.2f ms (cpu %9.2f)  ratio %5.2f (cpu %5.2f)  %s\n",
                qPrintable(result.name), result.appMs, result.appCpuMs, result.rawMs, result.rawCpuMs,
                ratio(result.appMs, result.rawMs), ratio(result.appCpuMs, result.rawCpuMs),
                qPrintable(result.note));
        else
            std::printf("%-52s app %9.2f ms   %s\n", qPrintable(result.name), result.appMs,
                        qPrintable(result.note));
        std::fflush(stdout);
    }

    void printMarkdown() const
    {
        if (!m_markdown)
            return;
        std::printf("| Case | App wall (ms) | Raw wall (ms) | Ratio wall | App CPU (ms) | Raw CPU (ms) | "
                    "Ratio CPU | Note |\n"
                    "|---|---:|---:|---:|---:|---:|---:|---|\n");
        for (const Result& r : m_results) {
            if (r.rawMs >= 0)
                std::printf("| %s | %.1f | %.1f | %.2f | %.1f | %.1f | %.2f | %s |\n", qPrintable(r.name),
                            r.appMs, r.rawMs, ratio(r.appMs, r.rawMs), r.appCpuMs, r.rawCpuMs,
                            ratio(r.appCpuMs, r.rawCpuMs), qPrintable(r.note));
            else
                std::printf("| %s | %.1f | | | | | | %s |\n", qPrintable(r.name), r.appMs,
                            qPrintable(r.note));
        }
    }

    // Two runs of the same cases (the file, then a server) in one table, wall-clock time only: the
    // process's CPU time leaves out the server's own work. A case of one run only has blanks in the other.
    static void printSideBySide(const Harness& file, const Harness& server)
    {
        if (!file.m_markdown)
            return;
        std::printf("| Case | SQLite app (ms) | SQLite raw (ms) | Ratio | PostgreSQL app (ms) | libpq raw "
                    "(ms) | Ratio | "
                    "App, server/file | Note |\n"
                    "|---|---:|---:|---:|---:|---:|---:|---:|---|\n");
        auto cells = [](const Result* r) {
            char out[96] = " | | ";
            if (r && r->rawMs >= 0)
                std::snprintf(out, sizeof out, "%.1f | %.1f | %.2f", r->appMs, r->rawMs,
                              ratio(r->appMs, r->rawMs));
            else if (r)
                std::snprintf(out, sizeof out, "%.1f | | ", r->appMs);
            return std::string(out);
        };
        std::vector<QString> names;
        for (const auto* run : {&file, &server})
            for (const Result& r : run->m_results)
                if (std::find(names.begin(), names.end(), r.name) == names.end())
                    names.push_back(r.name);
        for (const QString& name : names) {
            const Result* f = file.find(name);
            const Result* s = server.find(name);
            const QString note = f && !f->note.isEmpty() ? f->note : s ? s->note : QString();
            const std::string across =
                f && s ? QString::number(ratio(s->appMs, f->appMs), 'f', 2).toStdString() : "";
            std::printf("| %s | %s | %s | %s | %s |\n", qPrintable(name), cells(f).c_str(), cells(s).c_str(),
                        across.c_str(), qPrintable(note));
        }
    }

    static Timing time(const std::function<void()>& fn)
    {
        const double cpu0 = processCpuMs();
        QElapsedTimer clock;
        clock.start();
        fn();
        const double wall = double(clock.nsecsElapsed()) / 1e6;
        return {wall, processCpuMs() - cpu0};
    }

    static double processCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

    static double ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

private:
    const Result* find(const QString& name) const
    {
        for (const Result& r : m_results)
            if (r.name == name)
                return &r;
        return nullptr;
    }

    static double median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }

    int m_repeats;
    QString m_filter;
    bool m_markdown;
    std::vector<Result> m_results;
};
