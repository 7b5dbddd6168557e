#pragma once

#include "documents/receipt_document.h"

#include <QFuture>
#include <memory>

// Prints receipts as the pharmacy has set them up: its branding (company and receipt settings,
// the kept logo) on the chosen receipt paper, through the print preview or, with "Print without
// preview" on, straight to the chosen receipt printer. Sales receipts, their copies and refund
// slips all print through here, so they look alike and go to the same printer.
class ReceiptPrinter final {
public:
    ReceiptPrinter() = delete;

    enum class Route {
        AsSet,   // the settings decide: the preview, or straight to the receipt printer
        Preview, // always the preview (a look at the cart before anything is sold)
    };

    // The receipt of the data with the pharmacy's branding, on the paper of the settings.
    static std::shared_ptr<const ReceiptDocument> document(ReceiptData data);
    // Hands the receipt to the print service. Ends when the preview has been closed or the job
    // has reached the printer's queue; fails with the service's error. Not tied to any screen.
    static QFuture<void> print(ReceiptData data, Route route = Route::AsSet);
};
