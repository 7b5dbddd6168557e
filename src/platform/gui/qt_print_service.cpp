#include "platform/gui/qt_print_service.h"

#include "platform/gui/print_preview_dialog.h"
#include "util/futures.h"

#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

QFuture<void> QtPrintService::printAndPreview(const QString& jobName, std::shared_ptr<const PrintableDocument> document)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    // Open the dialog from the event loop so that the caller's continuation is attached first.
    QTimer::singleShot(0, qApp, [jobName, document, promise] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(jobName);
        printer.setPageLayout(document->pageLayout());
        PrintPreviewDialog dialog(&printer, QApplication::activeWindow());
        dialog.setWindowTitle(jobName);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [document](QPrinter* target) { document->paint(*target); });
        dialog.exec();
        promise->finish();
    });
    return future;
}

QFuture<void> QtPrintService::print(const QString& jobName, std::shared_ptr<const PrintableDocument> document,
                                    const QString& printerName)
{
    const QString name = printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : printerName;
    if (name.isEmpty())
        return futures::failed<void>(PrintError(QStringLiteral("No printer is set up on this computer")));
    if (!QPrinterInfo::availablePrinterNames().contains(name))
        return futures::failed<void>(PrintError(QStringLiteral("The printer \"%1\" is not available").arg(name)));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    printer.setDocName(jobName);
    printer.setPageLayout(document->pageLayout());
    document->paint(printer);
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        return futures::failed<void>(PrintError(QStringLiteral("The printer \"%1\" did not take the job").arg(name)));
    return futures::readyVoid();
}

QStringList QtPrintService::printerNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString QtPrintService::defaultPrinterName() const
{
    return QPrinterInfo::defaultPrinterName();
}
