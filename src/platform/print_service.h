#pragma once

#include "platform/printer_paper.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class PrintableDocument;

// A print job that did not reach a printer; the text says why, plain enough for a message.
class PrintError final : public std::runtime_error {
public:
    explicit PrintError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// A document sent to a printer. `queued`: the printer's queue took it; fails when nothing was sent
// (no such printer, no paper of the document's width, the queue refused it). `finished`: the job
// was printed, or is still on its way after a few seconds of following it; fails with the reason
// when it was stopped, cancelled or aborted, or the printer stopped or reports an error, and
// whenever `queued` fails.
struct PrintJob {
    QFuture<void> queued;
    QFuture<void> finished;
};

// How the preview's Print... goes: the printer its dialog proposes (the system's default when
// empty or gone), and who hears of each job it sends.
struct PreviewPrinting {
    QString printerName;
    std::function<void(const PrintJob& job)> jobSent;
};

// The platform's print and preview service.
class PrintService {
public:
    virtual ~PrintService() = default;
    // Shows the document under its job name and completes when the service is closed, whatever
    // the user did there.
    virtual QFuture<void> printAndPreview(const QString& jobName,
                                          std::shared_ptr<const PrintableDocument> document,
                                          PreviewPrinting printing = {}) = 0;
    // Sends the document straight to the named printer (the system's default printer when the
    // name is empty), with no dialog, on the printer's paper that fits it (PaperChoice).
    virtual PrintJob print(const QString& jobName, std::shared_ptr<const PrintableDocument> document,
                           const QString& printerName) = 0;
    // The printers the system offers, by name, and the name of its default printer (empty when
    // there is none).
    virtual QStringList printerNames() const = 0;
    virtual QString defaultPrinterName() const = 0;
    // The paper the named printer's driver offers; none when there is no such printer.
    virtual std::optional<PrinterPapers> papersOf(const QString& printerName) const = 0;
};
