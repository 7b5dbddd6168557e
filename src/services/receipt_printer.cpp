#include "services/receipt_printer.h"

#include "platform/print_service.h"
#include "services/app_context.h"
#include "services/company_logo.h"
#include "services/receipt_branding.h"
#include "services/settings_service.h"

#include <QPromise>

std::shared_ptr<const ReceiptDocument> ReceiptPrinter::document(ReceiptData data)
{
    AppContext& context = AppContext::instance();
    const SettingsService& settings = context.settings();
    // The logo kept by the settings screen: a small PNG, quick to read here.
    data.branding =
        receiptBranding(settings.company(), settings.receipt(), CompanyLogo::load(context.folders()));
    return std::make_shared<const ReceiptDocument>(std::move(data), settings.receipt().paper);
}

QFuture<void> ReceiptPrinter::print(ReceiptData data, Route route)
{
    AppContext& context = AppContext::instance();
    const ReceiptSettings& settings = context.settings().receipt();
    const QString jobName = ReceiptDocument::jobName(data);
    QFuture<void> job;
    try {
        std::shared_ptr<const ReceiptDocument> receipt = document(std::move(data));
        if (route == Route::AsSet && settings.printWithoutPreview)
            job = context.printService().print(jobName, std::move(receipt), settings.printerName);
        else
            job = context.printService().printAndPreview(jobName, std::move(receipt));
    } catch (...) {
        return QtFuture::makeExceptionalFuture(std::current_exception());
    }
    // The service's own end settles the call, whoever is still listening.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    job.then([promise](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return promise->future();
}
