#include "services/receipt_printer.h"

#include "platform/print_service.h"
#include "services/app_context.h"
#include "services/company_logo.h"
#include "services/receipt_branding.h"
#include "services/settings_service.h"
#include "services/unprinted_receipts.h"
#include "util/clock.h"
#include "util/console.h"
#include "util/futures.h"

#include <QCoreApplication>
#include <QPromise>

namespace {

// Notes against the sale what became of its receipt's job; the future ends as the job did, once
// the note is written.
QFuture<void> noteOutcome(QFuture<void> finished, const QString& receiptNumber)
{
    auto noted = std::make_shared<QPromise<void>>();
    noted->start();
    auto remember = [receiptNumber](const std::optional<QString>& failure) {
        try {
            UnprintedReceipts notes(AppContext::instance().preferences());
            if (failure)
                notes.note(receiptNumber, *failure, Clock::now());
            else
                notes.clear(receiptNumber);
        } catch (const std::exception& e) {
            Console::line(QStringLiteral("Cannot note the receipt's printing: ") + errorText(e));
        }
    };
    Futures::observe(
        finished, QCoreApplication::instance(),
        [remember, noted] {
            remember(std::nullopt);
            noted->finish();
        },
        [remember, noted](std::exception_ptr failure) {
            remember(Futures::failureText(failure));
            noted->setException(failure);
            noted->finish();
        });
    return noted->future();
}

PrintJob failedJob(std::exception_ptr failure)
{
    return {QtFuture::makeExceptionalFuture(failure), QtFuture::makeExceptionalFuture(failure)};
}

} // namespace

std::shared_ptr<const ReceiptDocument> ReceiptPrinter::document(ReceiptData data)
{
    AppContext& context = AppContext::instance();
    const SettingsService& settings = context.settings();
    // The logo kept by the settings screen: a small PNG, quick to read here.
    data.branding =
        receiptBranding(settings.company(), settings.receipt(), CompanyLogo::load(context.folders()));
    return std::make_shared<const ReceiptDocument>(std::move(data), settings.receipt().paper);
}

std::optional<QString> ReceiptPrinter::missingPrinter()
{
    AppContext& context = AppContext::instance();
    const QString& chosen = context.settings().receipt().printerName;
    if (chosen.isEmpty() || context.printService().printerNames().contains(chosen))
        return std::nullopt;
    return chosen;
}

QString ReceiptPrinter::missingPrinterText(const QString& printer)
{
    return QStringLiteral("The receipt printer \"%1\" chosen in Settings no longer exists").arg(printer);
}

PrintJob ReceiptPrinter::print(ReceiptData data, Route route)
{
    AppContext& context = AppContext::instance();
    const ReceiptSettings& settings = context.settings().receipt();
    const QString jobName = ReceiptDocument::jobName(data);
    const QString receiptNumber = data.sale ? data.sale->receiptNumber : QString();
    const bool direct = route == Route::AsSet && settings.printWithoutPreview;
    PrintJob job;
    try {
        std::shared_ptr<const ReceiptDocument> receipt = document(std::move(data));
        if (direct) {
            if (const std::optional<QString> missing = missingPrinter())
                job = failedJob(std::make_exception_ptr(PrintError(missingPrinterText(*missing))));
            else
                job = context.printService().print(jobName, std::move(receipt), settings.printerName);
        } else {
            PreviewPrinting printing;
            printing.printerName = settings.printerName;
            if (!receiptNumber.isEmpty())
                printing.jobSent = [receiptNumber](const PrintJob& sent) {
                    noteOutcome(sent.finished, receiptNumber);
                };
            // The service's own end settles the call, whoever is still listening.
            const QList<QFuture<void>> closed = Futures::fanOut(
                context.printService().printAndPreview(jobName, std::move(receipt), std::move(printing)), 2);
            return {closed[0], closed[1]};
        }
    } catch (...) {
        job = failedJob(std::current_exception());
    }
    if (!receiptNumber.isEmpty())
        job.finished = noteOutcome(job.finished, receiptNumber);
    return {Futures::fanOut(job.queued, 1)[0], Futures::fanOut(job.finished, 1)[0]};
}
