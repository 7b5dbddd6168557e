#pragma once

#include "documents/receipt_document.h"

#include <QFuture>

// Hands a receipt (a sale's, a copy, a refund slip) to the print and preview service with the
// pharmacy's branding of this moment. The future ends when the service has been closed, whether
// or not the screen that asked is still there.
namespace receipt_printing {

QFuture<void> print(ReceiptData data);

} // namespace receipt_printing
