#pragma once

#include "platform/print_service.h"

#include <functional>

class FileDialogs;
class QWidget;

// Qt's printing. Preview: the document is laid out off the user-interface thread (with a
// progress dialog when that takes a while), then shown in a preview that paints only the pages
// it shows, from where the user prints or saves it. A document too long to leaf through
// (more than 300 pages, a year of sales) goes straight to a PDF file the user
// chooses, written page by page with a progress bar and Cancel, and the service then offers to
// open it. The call completes when the service is done, whatever the user did there.
// Printing straight to a named printer needs no dialog.
class QtPrintService final : public PrintService {
public:
    static constexpr int defaultPreviewPageLimit = 300;
    // Offers to open a saved PDF (the default asks in a message box and opens it with the
    // desktop's viewer).
    using OfferToOpen = std::function<void(QWidget* parent, const QString& path)>;

    explicit QtPrintService(FileDialogs& dialogs, OfferToOpen offerToOpen = {},
                            int previewPageLimit = defaultPreviewPageLimit);

    QFuture<void> printAndPreview(const QString& jobName,
                                  std::shared_ptr<const PrintableDocument> document) override;
    QFuture<void> print(const QString& jobName, std::shared_ptr<const PrintableDocument> document,
                        const QString& printerName) override;
    QStringList printerNames() const override;
    QString defaultPrinterName() const override;

    static const QString pdfFilter;

private:
    FileDialogs& m_dialogs;
    OfferToOpen m_offerToOpen;
    int m_previewPageLimit;
};
