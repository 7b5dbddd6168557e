#pragma once

#include "platform/print_service.h"

// Qt's print preview dialog: the user prints, saves or closes; the call completes on close.
class QtPrintService final : public PrintService {
public:
    QFuture<void> printAndPreview(const QString& jobName, std::shared_ptr<const PrintableDocument> document) override;
};
