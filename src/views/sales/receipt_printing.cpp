#include "views/sales/receipt_printing.h"

#include "platform/print_service.h"
#include "services/app_context.h"
#include "services/company_logo.h"
#include "services/settings_service.h"

#include <QPromise>

namespace receipt_printing {

QFuture<void> print(ReceiptData data)
{
    AppContext& context = AppContext::instance();
    const SettingsService& settings = context.settings();
    // The logo kept by the settings screen: a small PNG, quick to read here.
    data.branding = ReceiptBranding::fromSettings(settings.company(), settings.receipt(),
                                                  CompanyLogo::load(context.folders()));
    const QString jobName = ReceiptDocument::jobName(data);
    QFuture<void> job;
    try {
        job = context.printService().printAndPreview(
            jobName, std::make_shared<const ReceiptDocument>(std::move(data)));
    } catch (...) {
        return QtFuture::makeExceptionalFuture(std::current_exception());
    }
    // Not tied to the screen: the service's own end settles the call.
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

} // namespace receipt_printing
