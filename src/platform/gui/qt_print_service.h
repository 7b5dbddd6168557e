#pragma once

#include "platform/print_service.h"

#include <QPageLayout>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <functional>

class FileDialogs;
class QWidget;

// Qt's dialogs over the system's CUPS printing. Preview: the document is laid out off the
// user-interface thread (with a progress dialog when that takes a while), then shown in a preview
// that paints only the pages it shows, from where the user prints or saves it. A document too long
// to leaf through (more than 300 pages, a year of sales) goes straight to a PDF file the user
// chooses, written page by page with a progress bar and Cancel, and the service then offers to
// open it. The call completes when the service is done, whatever the user did there.
//
// Every job goes to its CUPS queue as a PDF of the page it prints on: a receipt's own page when the
// driver takes custom sizes, else the nearest roll of its width the driver lists, at full size from
// the top. The job is then followed through CUPS for a few seconds (job state and the printer's
// reasons) on a thread of its own.
class QtPrintService final : public PrintService {
public:
    static constexpr int defaultPreviewPageLimit = 300;
    static constexpr std::chrono::milliseconds defaultFollowTime = std::chrono::seconds(8);
    // Offers to open a saved PDF (the default asks in a message box and opens it with the
    // desktop's viewer).
    using OfferToOpen = std::function<void(QWidget* parent, const QString& path)>;

    explicit QtPrintService(FileDialogs& dialogs, OfferToOpen offerToOpen = {},
                            int previewPageLimit = defaultPreviewPageLimit,
                            std::chrono::milliseconds followTime = defaultFollowTime);
    ~QtPrintService() override;

    QFuture<void> printAndPreview(const QString& jobName, std::shared_ptr<const PrintableDocument> document,
                                  PreviewPrinting printing = {}) override;
    PrintJob print(const QString& jobName, std::shared_ptr<const PrintableDocument> document,
                   const QString& printerName) override;
    QStringList printerNames() const override;
    QString defaultPrinterName() const override;
    std::optional<PrinterPapers> papersOf(const QString& printerName) const override;

    static const QString pdfFilter;

private:
    struct Destination;
    // Where the document goes on the named printer: the page it prints on and the job's options.
    // Throws PrintError when the printer is gone or has no paper for a document that keeps its own.
    Destination destination(const PrintableDocument& document, const QString& printerName,
                            const QPageLayout& wanted) const;
    // Follows a queued job on the jobs' thread; `finished` ends with what became of it.
    void follow(const QString& printer, int jobId, std::shared_ptr<QPromise<void>> finished);
    void printFromPreview(QWidget* dialog, const QString& jobName,
                          std::shared_ptr<const PrintableDocument> document, const PreviewPrinting& printing);

    FileDialogs& m_dialogs;
    OfferToOpen m_offerToOpen;
    int m_previewPageLimit;
    std::chrono::milliseconds m_followTime;
    std::shared_ptr<std::atomic<bool>> m_stopping = std::make_shared<std::atomic<bool>>(false);
    QThreadPool m_jobs; // sending and following jobs: a slow printer holds no thread of the shared pool
};
