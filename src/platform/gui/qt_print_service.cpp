#include "platform/gui/qt_print_service.h"

#include "documents/page_metrics.h"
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
void writePdfFile(const PrintableDocument& document, const DocumentPages& pages, const QString& path,
                  const QString& title, WorkProgress& progress)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
    try {
        document.writePdf(pages, file, title, &progress);
        progress.throwIfCancelled();
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

} // namespace

const QString QtPrintService::pdfFilter = QStringLiteral("PDF files (*.pdf)");

QtPrintService::QtPrintService(FileDialogs& dialogs, OfferToOpen offerToOpen, int previewPageLimit)
    : m_dialogs(dialogs), m_offerToOpen(offerToOpen ? std::move(offerToOpen) : OfferToOpen(askToOpen)),
      m_previewPageLimit(previewPageLimit)
{
}

QFuture<void> QtPrintService::printAndPreview(const QString& jobName,
                                              std::shared_ptr<const PrintableDocument> document)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    // Start from the event loop so that the caller's continuation is attached first.
    QTimer::singleShot(0, qApp, [this, jobName, document, promise] {
        QWidget* parent = QApplication::activeWindow();
        const PageMetrics metrics(document->pageLayout(), PrintableDocument::pdfResolution);
        auto laidOut = std::make_shared<std::shared_ptr<const DocumentPages>>();
        ProgressTask::start(
            parent, jobName, QStringLiteral("Preparing the document..."),
            [document, metrics, laidOut](WorkProgress& progress) {
                *laidOut = document->layOut(metrics, &progress);
            },
            [this, parent, jobName, document, metrics, laidOut, promise](bool completed) {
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
                        [document, pages, path = *path, jobName](WorkProgress& progress) {
                            writePdfFile(*document, *pages, path, jobName, progress);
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
                actions.print = [jobName, document](QWidget* dialog) {
                    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
                    printer->setDocName(jobName);
                    printer->setPageLayout(document->pageLayout());
                    QPrintDialog chooser(printer.get(), dialog);
                    if (chooser.exec() != QDialog::Accepted)
                        return;
                    // Laid out anew at the printer's resolution, on a thread of its own.
                    ProgressTask::start(
                        dialog, jobName, QStringLiteral("Printing page %1 of %2..."),
                        [printer, document](WorkProgress& progress) { document->paint(*printer, &progress); },
                        {}, pdfErrorPrefix);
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
                            writePdfFile(*document, *own, path, jobName, progress);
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

QFuture<void> QtPrintService::print(const QString& jobName, std::shared_ptr<const PrintableDocument> document,
                                    const QString& printerName)
{
    const QString name = printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : printerName;
    if (name.isEmpty())
        return Futures::failed<void>(PrintError(QStringLiteral("No printer is set up on this computer")));
    if (!QPrinterInfo::availablePrinterNames().contains(name))
        return Futures::failed<void>(
            PrintError(QStringLiteral("The printer \"%1\" is not available").arg(name)));
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPrinterName(name);
    printer->setDocName(jobName);
    printer->setPageLayout(document->pageLayout());
    // Painted on a pool thread, as the preview's Print does: a long report must not freeze the
    // window, and the document paints any page alone.
    return Futures::onPool([printer, document, name] {
        document->paint(*printer);
        if (printer->printerState() == QPrinter::Error || printer->printerState() == QPrinter::Aborted)
            throw PrintError(QStringLiteral("The printer \"%1\" did not take the job").arg(name));
    });
}

QStringList QtPrintService::printerNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString QtPrintService::defaultPrinterName() const
{
    return QPrinterInfo::defaultPrinterName();
}
