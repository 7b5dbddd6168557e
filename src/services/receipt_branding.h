#pragma once

#include "documents/receipt_document.h"
#include "services/settings_groups.h"

// The receipt's branding from the pharmacy's company and receipt settings: name, address,
// "Tel: " + phone and e-mail always; the slogan, the TIN and the logo only when their switches are
// on; the receipt footer in place of the thank-you line.
ReceiptBranding receiptBranding(const CompanySettings& company, const ReceiptSettings& receipt,
                                const QImage& logo = {});
