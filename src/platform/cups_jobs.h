#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <utility>

// Print jobs on the CUPS server of this computer (or the one the client configuration or
// CUPS_SERVER names): sending a PDF to a queue, and following the job until it is printed. Every
// call blocks on the server: call them off the user-interface thread. Failures throw PrintError
// with a text plain enough for the cashier.
namespace CupsJobs {

using Options = QList<std::pair<QByteArray, QByteArray>>; // "PageSize" = "X80MMY297MM", "copies" = "2"

// Sends the PDF file to the queue as one job under the title; returns the job's id. Throws when
// the server did not queue it (no such queue, not accepting jobs, ...), with its reason.
int submit(const QString& printer, const QString& title, const QString& pdfPath, const Options& options);

// Where a job stands.
struct Progress {
    enum class Kind {
        OnItsWay, // waiting or printing, and the printer is fine
        Printed,  // completed
        Failed,   // cancelled, aborted, stopped or held, or the printer stopped or reports an error
    };
    Kind kind = Kind::OnItsWay;
    QString reason; // why it failed
};
Progress check(const QString& printer, int jobId);

// Follows the job until it is printed or fails, at most `patience` long (after that it is taken to
// be on its way: a printer may take its time), or until `stopped` says so; asks the server five
// times a second. Throws on failure.
void follow(const QString& printer, int jobId, std::chrono::milliseconds patience,
            const std::function<bool()>& stopped = {});

// A printer reason keyword of IPP ("media-empty-error") in plain words ("out of paper"), or empty
// when it says nothing that stops printing ("none", a warning, a report).
QString troubleOf(const QString& reasonKeyword);

} // namespace CupsJobs
