#pragma once

#include "database/operations_orders.h"
#include "database/operations_suppliers.h"
#include "documents/export_names.h"
#include "documents/supplier_document.h"
#include "logic/reorder_rules.h"
#include "logic/report_table.h"
#include "services/settings_groups.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The texts of buying: an order as it is written to the supplier, and the rows of the buying
// reports as the screens, the workbooks and the PDFs show them.
namespace BuyingFigures {

// "10 packs of 100 (1,000 tablets)", or "200 tablets" for a pack of one.
QString quantityText(const OrderLine& line, const QString& unit = QStringLiteral("units"));

// The order as a plain text for an e-mail or a WhatsApp message: who orders from whom, one
// numbered line per drug with its packs and cost, the total and the notes.
QString orderText(const PurchaseOrder& order, const CompanySettings& company);

// The printed order: letterhead, the supplier with contact and TIN, the order's date, terms and
// lead time, one row per line (drug, packs, units, unit cost, value), the total, the notes and
// the signature lines.
SupplierDocument::Content orderDocument(const PurchaseOrder& order, const CompanySettings& company);
// The return note: the batches with their expiry, units and cost, the reason, and the lines for
// the supplier's signature; the credit note once it is recorded.
SupplierDocument::Content returnDocument(const SupplierReturn& supplierReturn,
                                         const CompanySettings& company);

// ---- purchases by supplier ----
// "Supplier", "Deliveries", "Units", "Value (UGX)", "Invoiced (UGX)", "Returned (UGX)".
QStringList purchasesHeader();
QStringList purchasesCells(const SupplierPurchases& row);
// The rows, then "Total".
ReportTable purchasesWorkbook(const QList<SupplierPurchases>& rows);
ReportTable purchasesPdf(const QList<SupplierPurchases>& rows);
SupplierPurchases purchasesTotal(const QList<SupplierPurchases>& rows);
// Sheet "Purchases", "Save Purchases Report", "Purchases_yyyyMMdd.xlsx", title "Purchases by Supplier".
ExportNames purchasesNames(const QDate& day);

// ---- expiry losses ----
// "Date", "Drug Name", "Batch", "Supplier", "Units", "Unit Cost (UGX)", "Value (UGX)".
QStringList lossesHeader();
QStringList lossCells(const ExpiryLoss& loss);
ReportTable lossesWorkbook(const QList<ExpiryLoss>& losses);
ReportTable lossesPdf(const QList<ExpiryLoss>& losses);
// Sheet "Expiry Losses", "Save Expiry Losses Report", "ExpiryLosses_yyyyMMdd.xlsx", title
// "Expiry Losses (at cost)".
ExportNames lossesNames(const QDate& day);

// ---- stock-out days ----
// "Drug Name", "Days Out of Stock", "Stock-outs", "Last Day Out", "Stock Now".
QStringList stockOutsHeader();
QStringList stockOutCells(const ReorderRules::StockOuts& row);
ReportTable stockOutsWorkbook(const QList<ReorderRules::StockOuts>& rows);
ReportTable stockOutsPdf(const QList<ReorderRules::StockOuts>& rows);
// Sheet "Stock-outs", "Save Stock-out Report", "StockOuts_yyyyMMdd.xlsx", title "Stock-out Days".
ExportNames stockOutsNames(const QDate& day);

} // namespace BuyingFigures
