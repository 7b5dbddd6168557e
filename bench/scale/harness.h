#pragma once

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <time.h>
#include <vector>

// A small side-by-side harness: each case has the application's way and the fastest raw way of
// giving the same result; both run in turn (A B A B ...) after one warm-up each, and the medians
// are printed with their ratio, the spread over the runs (lowest to highest) and the load average
// when the case began. Each side gives its output as a text (the figures, or a digest of the
// rows): where the two differ the case fails, so that the raw side can never be faster by reading
// less or computing something else.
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
        double appLowMs = -1, appHighMs = -1, rawLowMs = -1, rawHighMs = -1;
        double load = -1; // one-minute load average as the case began
    };
    // A side of a case: does the work, gives its output.
    using Side = std::function<std::string()>;
    // Thrown when the two sides of a case give different outputs.
    struct Mismatch : std::runtime_error {
        using std::runtime_error::runtime_error;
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

    // Runs app and raw `repeats` times each (fewer for slow cases), interleaved, and records the
    // medians; throws Mismatch when their outputs differ.
    void compare(const QString& name, const Side& app, const Side& raw, const QString& note = {},
                 int repeats = 0)
    {
        if (!wanted(name))
            return;
        const double load = loadAverage();
        const int n = repeats > 0 ? repeats : m_repeats;
        std::vector<double> a, r, ac, rc;
        std::string appOut, rawOut;
        time(app, appOut); // warm-up: caches, prepared statements, page cache
        if (raw)
            time(raw, rawOut);
        if (raw && appOut != rawOut)
            throw Mismatch(QStringLiteral("%1: the application gave \"%2\", the raw side \"%3\"")
                               .arg(name, QString::fromStdString(appOut.substr(0, 300)),
                                    QString::fromStdString(rawOut.substr(0, 300)))
                               .toStdString());
        for (int i = 0; i < n; ++i) {
            const Timing ta = time(app, appOut);
            a.push_back(ta.wallMs);
            ac.push_back(ta.cpuMs);
            if (raw) {
                const Timing tr = time(raw, rawOut);
                r.push_back(tr.wallMs);
                rc.push_back(tr.cpuMs);
            }
        }
        Result result{name, median(a), raw ? median(r) : -1, note, median(ac), raw ? median(rc) : -1};
        result.appLowMs = *std::min_element(a.begin(), a.end());
        result.appHighMs = *std::max_element(a.begin(), a.end());
        if (raw) {
            result.rawLowMs = *std::min_element(r.begin(), r.end());
            result.rawHighMs = *std::max_element(r.begin(), r.end());
        }
        result.load = load;
        record(result);
    }

    const std::vector<Result>& results() const { return m_results; }

    static double loadAverage()
    {
        double load = -1;
        if (FILE* f = std::fopen("/proc/loadavg", "r")) {
            if (std::fscanf(f, "%lf", &load) != 1)
                load = -1;
            std::fclose(f);
        }
        return load;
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

    // "12.3 (11.9–13.0)": the median and the spread over the runs.
    static std::string spread(double median, double low, double high)
    {
        char out[96];
        if (low < 0 || high - low < 0.05)
            std::snprintf(out, sizeof out, "%.1f", median);
        else
            std::snprintf(out, sizeof out, "%.1f (%.1f–%.1f)", median, low, high);
        return out;
    }

    void printMarkdown() const
    {
        if (!m_markdown)
            return;
        std::printf("| Case | App wall (ms) | Raw wall (ms) | Ratio wall | App CPU (ms) | Raw CPU (ms) | "
                    "Ratio CPU | Load | Note |\n"
                    "|---|---:|---:|---:|---:|---:|---:|---:|---|\n");
        for (const Result& r : m_results) {
            if (r.rawMs >= 0)
                std::printf("| %s | %s | %s | %.2f | %.1f | %.1f | %.2f | %.1f | %s |\n", qPrintable(r.name),
                            spread(r.appMs, r.appLowMs, r.appHighMs).c_str(),
                            spread(r.rawMs, r.rawLowMs, r.rawHighMs).c_str(), ratio(r.appMs, r.rawMs),
                            r.appCpuMs, r.rawCpuMs, ratio(r.appCpuMs, r.rawCpuMs), r.load,
                            qPrintable(r.note));
            else
                std::printf("| %s | %s | | | | | | | %s |\n", qPrintable(r.name),
                            spread(r.appMs, r.appLowMs, r.appHighMs).c_str(), qPrintable(r.note));
        }
    }

    // Two runs of the same cases (the file, then a server) in one table, wall-clock time only: the
    // process's CPU time leaves out the server's own work. A case of one run only has blanks in the other.
    static void printSideBySide(const Harness& file, const Harness& server)
    {
        if (!file.m_markdown)
            return;
        std::printf(
            "| Case | SQLite app (ms) | SQLite raw (ms) | Ratio | Load | PostgreSQL app (ms) | libpq raw "
            "(ms) | Ratio | Load | App, server/file |\n"
            "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
        auto cells = [](const Result* r) {
            if (!r)
                return std::string(" | | | ");
            char load[16] = "";
            if (r->load >= 0)
                std::snprintf(load, sizeof load, "%.1f", r->load);
            if (r->rawMs >= 0) {
                char ratioText[16];
                std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio(r->appMs, r->rawMs));
                return spread(r->appMs, r->appLowMs, r->appHighMs) + " | " +
                       spread(r->rawMs, r->rawLowMs, r->rawHighMs) + " | " + ratioText + " | " + load;
            }
            return spread(r->appMs, r->appLowMs, r->appHighMs) + " | | | " + load;
        };
        std::vector<QString> names;
        for (const auto* run : {&file, &server})
            for (const Result& r : run->m_results)
                if (std::find(names.begin(), names.end(), r.name) == names.end())
                    names.push_back(r.name);
        for (const QString& name : names) {
            const Result* f = file.find(name);
            const Result* s = server.find(name);
            const std::string across =
                f && s ? QString::number(ratio(s->appMs, f->appMs), 'f', 2).toStdString() : "";
            std::printf("| %s | %s | %s | %s |\n", qPrintable(name), cells(f).c_str(), cells(s).c_str(),
                        across.c_str());
        }
    }

    static Timing time(const Side& fn, std::string& output)
    {
        const double cpu0 = processCpuMs();
        QElapsedTimer clock;
        clock.start();
        output = fn();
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
