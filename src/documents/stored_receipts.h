#pragma once

#include "database/operations_corrections.h"
#include "database/operations_fiscal.h"
#include "database/operations_history.h"
#include "documents/receipt_document.h"

// Receipts of sales already stored: a copy printed again from the history, and the refund slip of
// a return. The branding is added when printing, from the settings of that moment.
namespace StoredReceipts {

// The sale as its receipt showed it, marked as a copy printed at `reprintedAt` (and "VOID", with
// the void's reason, when the sale is voided). "Served by" names the sale's cashier. A sale sold
// with VAT shows its tax summary, and a fiscalised one its fiscal block as the queue now holds it
// (so a copy printed after the fiscal receipt came shows it).
ReceiptData copyOf(const SaleDetails& details, const QDateTime& reprintedAt, const SaleVat& vat = {});

// The fiscal block of a fiscal receipt as the queue holds it: pending until it is sent.
ReceiptFiscal fiscalOf(const FiscalEntry& entry);
// The tax summary of a sale's stored lines; none when they carry no VAT.
std::optional<QList<Tax::SummaryRow>> taxSummaryOf(const QList<SaleItem>& items, const Tax::Book& book);

// "REFUND SLIP": the lines that came back, their share of the discount and the amount paid back,
// the reason, who approved it and the receipt of the kept items, if any, closing on the refund
// rather than a thank-you for a purchase. Dated at the return; "Served by" names the user at the
// counter.
ReceiptData refundSlipOf(const ReturnOutcome& outcome, const std::optional<QString>& servedBy);

} // namespace StoredReceipts
