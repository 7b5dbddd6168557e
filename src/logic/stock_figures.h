#pragma once

#include "database/operations_stock.h"
#include "database/pack_levels.h"
#include "database/stock_queries.h"
#include "documents/export_names.h"
#include "logic/report_figures.h"
#include "logic/report_table.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The texts, table cells and export rows of the stock card, the stock take's variance sheet and the
// movements report, as plain functions over records.
namespace StockFigures {

// The change a movement made to the stock, signed: IN adds, OUT takes away, ADJUSTMENT is stored
// signed already.
qint64 signedChange(const StockMovement& movement);
// "+5", "-4", "0".
QString signedUnits(qint64 units);

// ---- stock card ----

// "Stock 45 agrees with the last movement", "Stock 21 differs by -4 since 12/03/2025 14:05",
// "No movements recorded: stock 7 differs by +7", "No movements recorded".
QString agreementText(const StockAgreement& agreement);
// "Amoxil 500mg · Batch B1 · Antibiotics · Expires 30/06/2027".
QString batchLine(const StockCard& card);
// "Date", "Type", "Quantity", "Stock Before", "Stock After", "Reason", "User".
QStringList stockCardHeader();
// The batch's figures are base units; with packs, the quantity and the stock after read with their
// pack equivalent ("+300 tab = +3 box", "234 tab = 2 box 3 strip 4 tab").
QStringList stockCardCells(const MovementLine& line, const PackLevels& units = {});
// The stock before a gap line differs from the line above: "Stock changed by +3 without a movement".
QString gapText(const MovementLine& previous, const MovementLine& line);
ReportTable stockCardWorkbook(const StockCard& card);
ReportTable stockCardPdf(const StockCard& card);
// Sheet "Stock Card", "Save Stock Card", "StockCard_<batch>_yyyyMMdd.xlsx", title "Stock Card".
// The batch number is reduced to letters, digits, "-" and "_" for the file and job names.
ExportNames stockCardNames(const Drug& drug, const QDate& day);

// ---- stock take ----

// "Drug Name", "Batch", "Expected", "Counted", "Variance", "Buying Price", "Variance Value (UGX)".
QStringList varianceHeader();
// The lines, then a "Total" row (expected, counted, variance and value summed).
ReportTable varianceWorkbook(const QList<VarianceLine>& lines);
ReportTable variancePdf(const QList<VarianceLine>& lines);
// Sheet "Stock Take", "Save Stock Take Variance", "StockTake_yyyyMMdd.xlsx",
// title "Stock Take Variance".
ExportNames stockTakeNames(const QDate& day);
// "Posted: dd/MM/yyyy HH:mm" or "Counts not yet posted: dd/MM/yyyy HH:mm".
QString varianceLine(const QDateTime& moment, bool posted);

// The sheet a counter takes to the shelf: "Drug Name", "Batch", "Expiry", "Expected" (left out of
// a blind count), and an empty "Counted" to write in, one row per batch in the order given.
ReportTable countSheet(const QList<Drug>& batches, bool blind);
// Title "Stock Take Count Sheet", job "CountSheet_yyyyMMdd".
ExportNames countSheetNames(const QDate& day);
// "Counted by: ____________   Date: dd/MM/yyyy", the line under the sheet's title.
QString countSheetLine(const QDate& day);

struct VarianceTotals {
    qint64 counted = 0; // batches counted
    qint64 differing = 0;
    qint64 unitsShort = 0; // units missing (as a positive number)
    qint64 unitsOver = 0;  // units found beyond the expected stock
    double value = 0;      // the signed value of all variances
    bool operator==(const VarianceTotals&) const = default;
};
VarianceTotals varianceTotals(const QList<VarianceLine>& lines);

// ---- movements report ----

// "Date", "Drug Name", "Batch", "Type", "Quantity", "Stock Before", "Stock After", "Reason", "User".
QStringList movementsHeader();
QStringList movementCells(const MovementLine& line);
// The drug's name, or "Deleted drug #<id>".
QString drugNameOf(const MovementLine& line);
// The header above, then "Value (UGX)".
ReportTable movementsWorkbook(const QList<MovementLine>& lines);
ReportTable movementsPdf(const QList<MovementLine>& lines);
// Sheet "Stock Movements", "Save Stock Movements Report", "StockMovements_yyyyMMdd.xlsx",
// title "Stock Movements Report".
ExportNames movementsNames(const QDate& day);

struct MovementCards {
    QString valueIn; // "UGX 1,500,000"
    QString unitsIn; // "1,200 units in"
    QString valueOut;
    QString unitsOut;      // "900 units out"
    QString valueAdjusted; // signed: "UGX -25,000"
    QString unitsAdjusted; // "-30 units adjusted"
};
MovementCards movementCards(const MovementTotals& totals);

} // namespace StockFigures
