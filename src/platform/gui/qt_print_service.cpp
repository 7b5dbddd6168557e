#include "platform/gui/qt_print_service.h"

#include "util/futures.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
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
        QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
        dialog.setWindowTitle(jobName);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [document](QPrinter* target) { document->paint(*target); });
        dialog.exec();
        promise->finish();
    });
    return future;
}
