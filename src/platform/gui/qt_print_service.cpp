#include "platform/gui/qt_print_service.h"

#include "documents/page_metrics.h"
#include "platform/cups_jobs.h"
#include "platform/file_dialogs.h"
#include "platform/gui/document_preview_dialog.h"
#include "platform/gui/progress_task.h"
#include "util/futures.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPromise>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

namespace {

const QString pdfErrorPrefix = QStringLiteral("Error exporting PDF: ");

void askToOpen(QWidget* parent, const QString& path)
{
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("PDF saved"),
                                QStringLiteral("The PDF was saved to %1. Open it now?").arg(path),
                                QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("pdfSavedBox"));
    QPushButton* open = box->addButton(QStringLiteral("Open"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Close"), QMessageBox::RejectRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::buttonClicked, box, [open, path](QAbstractButton* clicked) {
        if (clicked == open)
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    });
    box->open();
}

// Writes the PDF page by page into the file; nothing replaces the file unless every page is written.
void writePdfFile(const DocumentPages& pages, const QPageLayout& layout, const QString& path,
                  const QString& title, WorkProgress& progress)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
    try {
        PrintableDocument::writePdf(pages, layout, file, title, &progress);
        progress.throwIfCancelled();
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

QString quoted(const QString& printer)
{
    return QLatin1Char('"') + printer + QLatin1Char('"');
}

// The PageSize option of a page: the driver's own name for a size it lists, else a custom size.
QByteArray pageSizeOption(const PaperChoice& choice)
{
    if (choice.kind == PaperChoice::Kind::Listed || choice.size.id() != QPageSize::Custom)
        return choice.size.key().toUtf8();
    // In whole points, as the PDF writer sets the page: a custom page a fraction smaller than the
    // PDF's would make the filters shrink it.
    const QSize points = choice.size.sizePoints();
    return QStringLiteral("Custom.%1x%2").arg(points.width()).arg(points.height()).toUtf8();
}

// The document laid out on the page, written as a PDF into a temporary file, and sent.
int renderAndSubmit(const PrintableDocument& document, const QString& jobName, const QString& printer,
                    const QPageLayout& layout, const CupsJobs::Options& options, WorkProgress* progress)
{
    QTemporaryFile pdf;
    if (!pdf.open())
        throw PrintError(QStringLiteral("Cannot prepare the document to print: %1").arg(pdf.errorString()));
    const PageMetrics metrics(layout, PrintableDocument::pdfResolution);
    const std::unique_ptr<DocumentPages> pages = document.layOut(metrics, progress);
    PrintableDocument::writePdf(*pages, layout, pdf, jobName, progress);
    if (progress)
        progress->throwIfCancelled();
    if (!pdf.flush())
        throw PrintError(QStringLiteral("Cannot prepare the document to print: %1").arg(pdf.errorString()));
    return CupsJobs::submit(printer, jobName, pdf.fileName(), options);
}

std::shared_ptr<QPromise<void>> startedPromise()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return promise;
}

void fail(QPromise<void>& promise, std::exception_ptr error)
{
    promise.setException(error);
    promise.finish();
}

} // namespace

struct QtPrintService::Destination {
    QString printer;
    QPageLayout layout;
    CupsJobs::Options options;
};

const QString QtPrintService::pdfFilter = QStringLiteral("PDF files (*.pdf)");

QtPrintService::QtPrintService(FileDialogs& dialogs, OfferToOpen offerToOpen, int previewPageLimit,
                               std::chrono::milliseconds followTime)
    : m_dialogs(dialogs), m_offerToOpen(offerToOpen ? std::move(offerToOpen) : OfferToOpen(askToOpen)),
      m_previewPageLimit(previewPageLimit), m_followTime(followTime)
{
    m_jobs.setMaxThreadCount(2);
}

QtPrintService::~QtPrintService()
{
    // A job still followed is left to the queue; the threads end within one look at the server.
    *m_stopping = true;
    m_jobs.waitForDone();
}

QFuture<void> QtPrintService::printAndPreview(const QString& jobName,
                                              std::shared_ptr<const PrintableDocument> document,
                                              PreviewPrinting printing)
{
    auto promise = startedPromise();
    QFuture<void> future = promise->future();
    // Start from the event loop so that the caller's continuation is attached first.
    QTimer::singleShot(0, qApp, [this, jobName, document, promise, printing] {
        QWidget* parent = QApplication::activeWindow();
        const PageMetrics metrics(document->pageLayout(), PrintableDocument::pdfResolution);
        auto laidOut = std::make_shared<std::shared_ptr<const DocumentPages>>();
        ProgressTask::start(
            parent, jobName, QStringLiteral("Preparing the document..."),
            [document, metrics, laidOut](WorkProgress& progress) {
                *laidOut = document->layOut(metrics, &progress);
            },
            [this, parent, jobName, document, metrics, laidOut, promise, printing](bool completed) {
                if (!completed) {
                    promise->finish();
                    return;
                }
                const std::shared_ptr<const DocumentPages> pages = *laidOut;
                if (pages->pageCount() > m_previewPageLimit) {
                    // Too long to leaf through or print: straight to a file.
                    const std::optional<QString> path =
                        m_dialogs.saveFile(QStringLiteral("Save PDF (%1 pages)").arg(pages->pageCount()),
                                           jobName + QStringLiteral(".pdf"), pdfFilter);
                    if (!path) {
                        promise->finish();
                        return;
                    }
                    ProgressTask::start(
                        parent, jobName, QStringLiteral("Saving page %1 of %2..."),
                        [layout = document->pageLayout(), pages, path = *path,
                         jobName](WorkProgress& progress) {
                            writePdfFile(*pages, layout, path, jobName, progress);
                        },
                        [this, parent, path = *path, promise](bool saved) {
                            if (saved)
                                m_offerToOpen(parent, path);
                            promise->finish();
                        },
                        pdfErrorPrefix);
                    return;
                }
                DocumentPreviewDialog::Actions actions;
                actions.print = [this, jobName, document, printing](QWidget* dialog) {
                    printFromPreview(dialog, jobName, document, printing);
                };
                actions.savePdf = [this, jobName, document, metrics](QWidget* dialog) {
                    const std::optional<QString> path = m_dialogs.saveFile(
                        QStringLiteral("Save PDF"), jobName + QStringLiteral(".pdf"), pdfFilter);
                    if (!path)
                        return;
                    // The preview keeps painting its pages: the file gets a layout of its own.
                    ProgressTask::start(
                        dialog, jobName, QStringLiteral("Saving page %1 of %2..."),
                        [document, metrics, path = *path, jobName](WorkProgress& progress) {
                            const auto own = document->layOut(metrics);
                            writePdfFile(*own, document->pageLayout(), path, jobName, progress);
                        },
                        {}, pdfErrorPrefix);
                };
                auto* preview = new DocumentPreviewDialog(jobName, document, pages, metrics, actions, parent);
                preview->setAttribute(Qt::WA_DeleteOnClose);
                QObject::connect(preview, &QDialog::finished, preview, [promise] { promise->finish(); });
                preview->open();
            },
            pdfErrorPrefix);
    });
    return future;
}

void QtPrintService::printFromPreview(QWidget* dialog, const QString& jobName,
                                      std::shared_ptr<const PrintableDocument> document,
                                      const PreviewPrinting& printing)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    // The receipt printer of the settings is proposed, when it is there.
    if (!printing.printerName.isEmpty() &&
        QPrinterInfo::availablePrinterNames().contains(printing.printerName))
        printer.setPrinterName(printing.printerName);
    printer.setPageLayout(document->pageLayout());
    QPrintDialog chooser(&printer, dialog);
    chooser.setObjectName(QStringLiteral("printDialog"));
    if (chooser.exec() != QDialog::Accepted)
        return;
    // A document made for its paper keeps it; any other takes the paper chosen in the dialog.
    const QPageLayout wanted = document->keepsItsPaper() ? document->pageLayout() : printer.pageLayout();
    if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) {
        ProgressTask::start(
            dialog, jobName, QStringLiteral("Saving page %1 of %2..."),
            [document, wanted, path = printer.outputFileName(), jobName](WorkProgress& progress) {
                const auto pages = document->layOut(PageMetrics(wanted, PrintableDocument::pdfResolution));
                writePdfFile(*pages, wanted, path, jobName, progress);
            },
            {}, pdfErrorPrefix);
        return;
    }
    auto queued = startedPromise();
    auto finished = startedPromise();
    const QList<QFuture<void>> ends = Futures::fanOut(finished->future(), 2);
    if (printing.jobSent)
        printing.jobSent(PrintJob{queued->future(), ends[0]});
    // Told in the preview while it is open: the cashier is looking at it.
    Futures::observe(
        ends[1], dialog, [] {},
        [dialog](const QString& error) {
            auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Printing failed"), error,
                                        QMessageBox::Close, dialog);
            box->setObjectName(QStringLiteral("printFailedBox"));
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        });
    Destination to;
    try {
        to = destination(*document, printer.printerName(), wanted);
    } catch (...) {
        fail(*queued, std::current_exception());
        fail(*finished, std::current_exception());
        return;
    }
    if (printer.copyCount() > 1)
        to.options.append({"copies", QByteArray::number(printer.copyCount())});
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0)
        to.options.append({"page-ranges", QByteArray::number(printer.fromPage()) + '-' +
                                              QByteArray::number(printer.toPage())});
    if (printer.duplex() == QPrinter::DuplexLongSide)
        to.options.append({QByteArray("sides"), QByteArray("two-sided-long-edge")});
    else if (printer.duplex() == QPrinter::DuplexShortSide)
        to.options.append({QByteArray("sides"), QByteArray("two-sided-short-edge")});
    auto sent = std::make_shared<int>(0);
    auto error = std::make_shared<std::exception_ptr>();
    ProgressTask::start(
        dialog, jobName, QStringLiteral("Printing page %1 of %2..."),
        [document, jobName, to, sent, error](WorkProgress& progress) {
            try {
                *sent = renderAndSubmit(*document, jobName, to.printer, to.layout, to.options, &progress);
            } catch (const WorkCancelled&) {
                throw;
            } catch (...) {
                *error = std::current_exception();
            }
        },
        [this, queued, finished, printer = to.printer, sent, error](bool completed) {
            if (*error || !completed) {
                const std::exception_ptr why =
                    *error ? *error
                           : std::make_exception_ptr(PrintError(QStringLiteral("Printing was cancelled")));
                fail(*queued, why);
                fail(*finished, why);
                return;
            }
            queued->finish();
            follow(printer, *sent, finished);
        },
        pdfErrorPrefix);
}

PrintJob QtPrintService::print(const QString& jobName, std::shared_ptr<const PrintableDocument> document,
                               const QString& printerName)
{
    auto queued = startedPromise();
    auto finished = startedPromise();
    const PrintJob job{queued->future(), finished->future()};
    Destination to;
    try {
        to = destination(*document, printerName, document->pageLayout());
    } catch (...) {
        fail(*queued, std::current_exception());
        fail(*finished, std::current_exception());
        return job;
    }
    // Laid out, written and sent on a thread of the jobs, as the preview's Print does: a long
    // report must not freeze the window.
    m_jobs.start([this, document, jobName, to, queued, finished] {
        int sent = 0;
        try {
            sent = renderAndSubmit(*document, jobName, to.printer, to.layout, to.options, nullptr);
        } catch (...) {
            fail(*queued, std::current_exception());
            fail(*finished, std::current_exception());
            return;
        }
        queued->finish();
        try {
            CupsJobs::follow(to.printer, sent, m_followTime,
                             [stopping = m_stopping] { return bool(*stopping); });
        } catch (...) {
            finished->setException(std::current_exception());
        }
        finished->finish();
    });
    return job;
}

void QtPrintService::follow(const QString& printer, int jobId, std::shared_ptr<QPromise<void>> finished)
{
    m_jobs.start([printer, jobId, finished, patience = m_followTime, stopping = m_stopping] {
        try {
            CupsJobs::follow(printer, jobId, patience, [stopping] { return bool(*stopping); });
        } catch (...) {
            finished->setException(std::current_exception());
        }
        finished->finish();
    });
}

QtPrintService::Destination QtPrintService::destination(const PrintableDocument& document,
                                                        const QString& printerName,
                                                        const QPageLayout& wanted) const
{
    const QString name = printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : printerName;
    if (name.isEmpty())
        throw PrintError(QStringLiteral("No printer is set up on this computer"));
    const std::optional<PrinterPapers> papers = papersOf(name);
    if (!papers)
        throw PrintError(QStringLiteral("The printer %1 is not available").arg(quoted(name)));
    PaperChoice choice = PaperChoice::choose(wanted.pageSize(), *papers);
    // On its paper the page prints as it is: never shrunk to fit, not even by a rounding.
    QByteArray scaling = "none";
    if (choice.kind == PaperChoice::Kind::Missing) {
        if (document.keepsItsPaper())
            throw PrintError(QStringLiteral("The printer %1 has no %2 paper")
                                 .arg(quoted(name), PaperChoice::describeWidth(wanted.pageSize())));
        choice.kind = PaperChoice::Kind::AsWanted; // a report: the queue fits it onto its paper
        scaling = "auto";
    }
    QPageLayout layout = wanted;
    layout.setPageSize(choice.size, wanted.margins());
    return {name, layout, {{"PageSize", pageSizeOption(choice)}, {"print-scaling", scaling}}};
}

QStringList QtPrintService::printerNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString QtPrintService::defaultPrinterName() const
{
    return QPrinterInfo::defaultPrinterName();
}

std::optional<PrinterPapers> QtPrintService::papersOf(const QString& printerName) const
{
    if (!QPrinterInfo::availablePrinterNames().contains(printerName))
        return std::nullopt;
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    PrinterPapers papers;
    papers.listed = info.supportedPageSizes();
    papers.acceptsCustom = info.supportsCustomPageSizes();
    if (papers.acceptsCustom) {
        papers.customMinMm = info.minimumPhysicalPageSize().size(QPageSize::Millimeter);
        papers.customMaxMm = info.maximumPhysicalPageSize().size(QPageSize::Millimeter);
    }
    return papers;
}
