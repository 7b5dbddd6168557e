#pragma once

#include "documents/receipt_document.h"
#include "platform/print_service.h"

#include <QFuture>
#include <memory>
#include <optional>

// Prints receipts as the pharmacy has set them up: its branding (company and receipt settings,
// the kept logo) on the chosen receipt paper, through the print preview (whose Print... proposes
// the receipt printer) or, with "Print without preview" on, straight to the chosen receipt printer.
// Sales receipts, their copies and refund slips all print through here, so they look alike and go
// to the same printer. A receipt of a stored sale that does not print is noted against the sale
// (UnprintedReceipts); one that prints clears the note.
class ReceiptPrinter final {
public:
    ReceiptPrinter() = delete;

    enum class Route {
        AsSet,   // the settings decide: the preview, or straight to the receipt printer
        Preview, // always the preview (a look at the cart before anything is sold)
    };

    // The receipt of the data with the pharmacy's branding, on the paper of the settings.
    static std::shared_ptr<const ReceiptDocument> document(ReceiptData data);
    // Hands the receipt to the print service. `queued` ends when the preview has been closed or
    // the job has reached the printer's queue; `finished` when the preview has been closed or the
    // job has been followed to its end; both fail with the reason. Not tied to any screen.
    static PrintJob print(ReceiptData data, Route route = Route::AsSet);
    // The receipt printer chosen in the settings when the system no longer has it.
    static std::optional<QString> missingPrinter();
    // "The receipt printer "X" chosen in Settings no longer exists".
    static QString missingPrinterText(const QString& printer);
};
