#pragma once

#include "platform/print_service.h"

// Qt's printing: the preview dialog (the user prints, sets up the page or closes; the call
// completes on close) and printing straight to a named printer.
class QtPrintService final : public PrintService {
public:
    QFuture<void> printAndPreview(const QString& jobName, std::shared_ptr<const PrintableDocument> document) override;
    QFuture<void> print(const QString& jobName, std::shared_ptr<const PrintableDocument> document,
                        const QString& printerName) override;
    QStringList printerNames() const override;
    QString defaultPrinterName() const override;
};
