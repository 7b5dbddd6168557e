#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The names and lines of the report exports. `day` is the day of the export (Clock::today()),
// never a day of the reported period.
namespace ExportNames {

// Sales overview: "Sales Report" (sheet, PDF title), "Save Excel Report",
// "Sales Report_yyyyMMdd.xlsx", job "Sales Report_yyyyMMdd".
QString salesSheet();
QString salesDialogTitle();
QString salesFileName(const QDate& day);
QString salesTitle();
QString salesJobName(const QDate& day);

// Profit and loss: "Profit & Loss", "Save Profit & Loss Report", "ProfitLoss_yyyyMMdd.xlsx",
// "Profit & Loss Report", job "ProfitLoss_yyyyMMdd".
QString profitLossSheet();
QString profitLossDialogTitle();
QString profitLossFileName(const QDate& day);
QString profitLossTitle();
QString profitLossJobName(const QDate& day);

// Stock analysis: "Stock Report", "Save Stock Report", "StockReport_yyyyMMdd.xlsx",
// "Stock Analysis Report", job "StockReport_yyyyMMdd".
QString stockSheet();
QString stockDialogTitle();
QString stockFileName(const QDate& day);
QString stockTitle();
QString stockJobName(const QDate& day);

// Best sellers: "Best Sellers", "Save Best Sellers Report", "BestSellers_yyyyMMdd.xlsx",
// "Best Sellers Report", job "BestSellers_yyyyMMdd".
QString bestSellersSheet();
QString bestSellersDialogTitle();
QString bestSellersFileName(const QDate& day);
QString bestSellersTitle();
QString bestSellersJobName(const QDate& day);

// "Period: " + start "dd/MM/yyyy" + " - " + end "dd/MM/yyyy".
QString periodLine(const QDateTime& start, const QDateTime& end);
// "Generated: " + moment "dd/MM/yyyy HH:mm".
QString generatedLine(const QDateTime& moment);

// The file-type filter of the save dialog: xlsx files only.
QString xlsxFilter();

} // namespace ExportNames
