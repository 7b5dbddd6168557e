#pragma once

#include "platform/printer_paper.h"

#include <QByteArray>
#include <QFuture>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class PageCanvas;
class PageMetrics;
class QIODevice;
class QPagedPaintDevice;
class WorkProgress;

// A document laid out for one resolution: how many pages it has, and any page painted on its own,
// in any order. Painting reads the layout only, so pages may be painted on another thread than the
// one that laid them out (one thread at a time).
class DocumentPages {
public:
    virtual ~DocumentPages() = default;
    virtual int pageCount() const = 0;
    // Paints page `index` (from 0); the canvas's origin is the page's printable area.
    virtual void paintPage(PageCanvas& canvas, int index) const = 0;
};

// A document that can paint itself on any paged device (PDF writer or printer), a page at a time.
// Every printed or exported document goes through this: the receipt, the reports, and the preview,
// which paints only the pages it shows.
class PrintableDocument {
public:
    virtual ~PrintableDocument() = default;
    virtual QPageLayout pageLayout() const; // A4 portrait, 2 cm margins unless overridden
    // A receipt or a label is made for its paper: it prints on that paper (or the nearest roll of
    // its width), whatever a print dialog proposes. Other documents (reports) are laid out anew for
    // the paper chosen there.
    virtual bool keepsItsPaper() const { return false; }
    // Lays the document out at the metrics' resolution. A long document takes a while: call it
    // off the user-interface thread; it reports to `progress` and throws WorkCancelled when the
    // progress is cancelled.
    virtual std::unique_ptr<DocumentPages> layOut(const PageMetrics& metrics,
                                                  WorkProgress* progress = nullptr) const = 0;

    // Lays the document out for the device and paints every page on it, in order.
    void paint(QPagedPaintDevice& device, WorkProgress* progress = nullptr) const;
    // Paints laid-out pages on a device of the metrics' resolution, page by page; `progress`
    // counts pages.
    static void paintPages(const DocumentPages& pages, const PageMetrics& metrics, QPagedPaintDevice& device,
                           WorkProgress* progress = nullptr);
    // The finished PDF in memory (small documents).
    QByteArray pdfBytes() const;
    // The PDF written to the output as its pages are painted: memory holds one page, whatever the
    // length of the document. The pages must be laid out at pdfResolution.
    void writePdf(const DocumentPages& pages, QIODevice& out, const QString& title = {},
                  WorkProgress* progress = nullptr) const;
    // The same on pages of another layout (a printer's paper), laid out for it at pdfResolution.
    static void writePdf(const DocumentPages& pages, const QPageLayout& layout, QIODevice& out,
                         const QString& title = {}, WorkProgress* progress = nullptr);

    // The resolution of the PDF writer.
    static constexpr int pdfResolution = 1200;
};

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
