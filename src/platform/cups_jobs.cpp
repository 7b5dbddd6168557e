/*
 * Sends PDFs to a CUPS queue and turns the state of a job, and of its printer, into an outcome
 * with a plain text. submit() creates the job, streams the file into it and returns the id that
 * check() and follow() need. check() takes one reading: it asks for the job first and, while that
 * is unfinished, for the printer as well. follow() repeats check() until there is an outcome or it
 * has waited long enough. Nothing is kept between calls here except the fixed word table in
 * troubleOf().
 */
#include "platform/cups_jobs.h"

#include "platform/print_service.h"

#include <QFile>
#include <QStringList>
#include <QThread>
#include <cups/cups.h>
#include <memory>
#include <optional>

namespace CupsJobs {

namespace {

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

QString quoted(const QString& printer)
{
    return QLatin1Char('"') + printer + QLatin1Char('"');
}

QByteArray printerUri(const QString& printer)
{
    // HTTP_URI_CODING_ALL escapes what a URI cannot hold, so a queue named "Bar 1" ends in
    // /printers/Bar%201. The result is copied out because the buffer ends with the call.
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", printer.toUtf8().constData());
    return QByteArray(uri);
}

// Gives all text values of an attribute of whatever type. A missing attribute gives an empty list,
// so callers can use value(0) and get an empty text.
QStringList strings(ipp_t* response, const char* name)
{
    QStringList values;
    if (ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_ZERO))
        for (int i = 0; i < ippGetCount(attribute); ++i)
            if (const char* value = ippGetString(attribute, i, nullptr))
                values << QString::fromUtf8(value);
    return values;
}

// `absent` stands in only when the server left the attribute out; callers choose it so that
// silence does not read as a failure.
int integer(ipp_t* response, const char* name, int absent)
{
    ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_ZERO);
    return attribute ? ippGetInteger(attribute, 0) : absent;
}

// Builds the part that printer and job requests share. Callers may add further operation
// attributes, as check() does with the job id, before they hand it to cupsDoRequest().
Ipp request(ipp_op_t operation, const QString& printer, const QList<const char*>& wanted)
{
    ipp_t* ask = ippNewRequest(operation);
    ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerUri(printer).constData());
    ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddStrings(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(wanted.size()),
                  nullptr, wanted.data());
    return Ipp(ask);
}

// What the printer says of itself: its state message, else the trouble its reasons name.
struct PrinterState {
    bool stopped = false;
    bool accepting = true;
    QString message;
    QStringList troubles;

    // Joins the message and the troubles, leaving out repeats whatever their case: the message
    // "Paused" with the troubles "paused" and "paper jam" gives "Paused, paper jam". Only whole
    // texts are compared.
    QString why() const
    {
        QStringList parts;
        if (!message.isEmpty())
            parts << message;
        for (const QString& trouble : troubles)
            if (!parts.contains(trouble, Qt::CaseInsensitive))
                parts << trouble;
        return parts.join(QStringLiteral(", "));
    }
};

// Empty when the server did not answer or refused, so that callers can tell "unknown" from a
// printer without troubles.
std::optional<PrinterState> printerState(const QString& printer)
{
    Ipp ask = request(
        IPP_OP_GET_PRINTER_ATTRIBUTES, printer,
        {"printer-state", "printer-state-reasons", "printer-state-message", "printer-is-accepting-jobs"});
    // cupsDoRequest() frees the request itself, even on failure, hence release(); keeping
    // ownership would free it twice.
    Ipp response(cupsDoRequest(CUPS_HTTP_DEFAULT, ask.release(), "/"));
    // The successful status codes end at IPP_STATUS_OK_EVENTS_COMPLETE; anything above is an
    // error.
    if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        return std::nullopt;
    PrinterState state;
    state.stopped = integer(response.get(), "printer-state", IPP_PSTATE_IDLE) == IPP_PSTATE_STOPPED;
    if (ipp_attribute_t* accepting =
            ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        state.accepting = ippGetBoolean(accepting, 0);
    state.message = strings(response.get(), "printer-state-message").value(0).trimmed();
    for (const QString& reason : strings(response.get(), "printer-state-reasons"))
        if (const QString trouble = troubleOf(reason); !trouble.isEmpty())
            state.troubles << trouble;
    return state;
}

QString withReason(const QString& text, const QString& reason)
{
    return reason.isEmpty() ? text : text + QStringLiteral(": ") + reason;
}

} // namespace

// Takes off one severity suffix, then looks the rest up by exact match. An unlisted keyword
// survives only as an error: "toner-empty-error" gives "toner-empty", while "toner-low-warning"
// and "none" give an empty text.
QString troubleOf(const QString& reasonKeyword)
{
    QString base = reasonKeyword;
    bool error = false;
    for (const QLatin1String suffix :
         {QLatin1String("-error"), QLatin1String("-warning"), QLatin1String("-report")}) {
        if (base.endsWith(suffix)) {
            error = suffix == QLatin1String("-error");
            base.chop(suffix.size());
            break;
        }
    }
    static const QList<std::pair<QLatin1String, QString>> plain{
        {QLatin1String("media-empty"), QStringLiteral("out of paper")},
        {QLatin1String("media-needed"), QStringLiteral("out of paper")},
        {QLatin1String("media-jam"), QStringLiteral("paper jam")},
        {QLatin1String("cover-open"), QStringLiteral("the cover is open")},
        {QLatin1String("door-open"), QStringLiteral("the cover is open")},
        {QLatin1String("offline"), QStringLiteral("off or not connected")},
        {QLatin1String("paused"), QStringLiteral("paused")},
    };
    for (const auto& [keyword, words] : plain)
        if (base == keyword)
            return words;
    return error ? base : QString();
}

// The file is opened before the job is created, so an unreadable document leaves nothing in the
// queue. After creation, a failed transfer cancels the job before throwing.
int submit(const QString& printer, const QString& title, const QString& pdfPath, const Options& options)
{
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly))
        throw PrintError(QStringLiteral("Cannot read the document to print: %1").arg(file.errorString()));
    cups_option_t* cupsOptions = nullptr;
    int count = 0;
    // cupsAddOption() may move the array and returns the new count, so both must be carried from
    // one call to the next. A repeated name replaces the earlier value.
    for (const auto& [name, value] : options)
        count = cupsAddOption(name.constData(), value.constData(), count, &cupsOptions);
    const QByteArray queue = printer.toUtf8();
    const int job =
        cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), title.toUtf8().constData(), count, cupsOptions);
    // Freed before the result is looked at, because the branches below leave by throwing.
    cupsFreeOptions(count, cupsOptions);
    if (job <= 0) {
        // Taken before anything else talks to the server: the request in printerState() replaces
        // CUPS's last error.
        const ipp_status_t status = cupsLastError();
        const QString serverSays = QString::fromUtf8(cupsLastErrorString());
        if (status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) {
            const std::optional<PrinterState> state = printerState(printer);
            throw PrintError(
                withReason(QStringLiteral("The printer %1 is not accepting jobs").arg(quoted(printer)),
                           state ? state->why() : QString()));
        }
        if (status == IPP_STATUS_ERROR_NOT_FOUND)
            throw PrintError(QStringLiteral("The printer %1 is not available").arg(quoted(printer)));
        throw PrintError(withReason(
            QStringLiteral("The printer %1 did not take the job").arg(quoted(printer)), serverSays));
    }
    // The final 1 marks this as the job's last document, so the server need not wait for more.
    // HTTP_STATUS_CONTINUE means it is ready for data.
    bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, title.toUtf8().constData(),
                                  CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    // Sends the file in pieces of up to 64 KiB: 150,000 bytes go as 65,536, 65,536 and 18,928.
    // Only the bytes just read are sent, so the buffer needs no initial contents.
    while (sent) {
        const qint64 read = file.read(chunk.data(), chunk.size());
        if (read <= 0) {
            // Zero is the end of the file and counts as success; a negative value is a read error.
            sent = read == 0;
            break;
        }
        sent =
            cupsWriteRequestData(CUPS_HTTP_DEFAULT, chunk.constData(), size_t(read)) == HTTP_STATUS_CONTINUE;
    }
    // Ends the transfer and fetches the server's verdict; a document can still be refused after
    // all its data was written.
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData());
    if (!sent || finished > IPP_STATUS_OK_EVENTS_COMPLETE) {
        // Copied before the cancel request, which would replace the error text. The cancel keeps a
        // partly sent job from staying in the queue.
        const QString serverSays = QString::fromUtf8(cupsLastErrorString());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
        throw PrintError(withReason(
            QStringLiteral("The document did not reach the printer %1").arg(quoted(printer)), serverSays));
    }
    return job;
}

// The job's own final states decide first. Only for a job still pending, processing or stopped is
// the printer asked, because an empty tray may show there and not in the job.
Progress check(const QString& printer, int jobId)
{
    Ipp ask = request(IPP_OP_GET_JOB_ATTRIBUTES, printer,
                      {"job-state", "job-state-reasons", "job-printer-state-message"});
    ippAddInteger(ask.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    Ipp response(cupsDoRequest(CUPS_HTTP_DEFAULT, ask.release(), "/"));
    // A single unanswered or refused request already counts as Failed, and so ends follow().
    if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        return {Progress::Kind::Failed,
                withReason(QStringLiteral("The print job on %1 was lost").arg(quoted(printer)),
                           QString::fromUtf8(cupsLastErrorString()))};
    // A reply without a state is treated as pending and goes on to the printer's state.
    const int state = integer(response.get(), "job-state", IPP_JSTATE_PENDING);
    const QString jobMessage = strings(response.get(), "job-printer-state-message").value(0).trimmed();
    switch (state) {
    case IPP_JSTATE_COMPLETED:
        return {Progress::Kind::Printed, {}};
    case IPP_JSTATE_CANCELED:
        return {Progress::Kind::Failed,
                QStringLiteral("The print job was cancelled on the printer %1").arg(quoted(printer))};
    case IPP_JSTATE_ABORTED:
        return {Progress::Kind::Failed,
                withReason(QStringLiteral("The printer %1 could not print the job").arg(quoted(printer)),
                           jobMessage)};
    case IPP_JSTATE_HELD:
        return {Progress::Kind::Failed,
                QStringLiteral("The print job is held on the printer %1").arg(quoted(printer))};
    default:
        break;
    }
    const std::optional<PrinterState> printerNow = printerState(printer);
    // If the printer's state is unknown, only the job's own stopped state counts here, and the
    // job's message gives the reason.
    if (state == IPP_JSTATE_STOPPED || (printerNow && printerNow->stopped))
        return {Progress::Kind::Failed,
                withReason(QStringLiteral("The printer %1 is stopped").arg(quoted(printer)),
                           printerNow ? printerNow->why() : jobMessage)};
    // One recognised trouble is enough to fail a job that is still waiting or printing.
    if (printerNow && !printerNow->troubles.isEmpty())
        return {Progress::Kind::Failed,
                withReason(QStringLiteral("The printer %1 cannot print").arg(quoted(printer)),
                           printerNow->why())};
    return {};
}

// Returns alike when the job is printed, when patience runs out and when `stopped` says so; a
// caller that must know which has to call check().
void follow(const QString& printer, int jobId, std::chrono::milliseconds patience,
            const std::function<bool()>& stopped)
{
    constexpr auto interval = std::chrono::milliseconds(200);
    // The steady clock keeps the limit right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (true) {
        const Progress progress = check(printer, jobId);
        if (progress.kind == Progress::Kind::Printed)
            return;
        if (progress.kind == Progress::Kind::Failed)
            throw PrintError(progress.reason);
        // Tested after the check, so even a patience of zero asks the server once. An empty
        // `stopped` must not be called, hence the test before it.
        if (std::chrono::steady_clock::now() >= deadline || (stopped && stopped()))
            return;
        QThread::msleep(static_cast<unsigned long>(interval.count()));
    }
}

} // namespace CupsJobs
