#pragma once

#include "documents/export_names.h"
#include "logic/report_exports.h"
#include "logic/report_figures.h"
#include "logic/report_table.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <memory>

class ExportIndicator;
class PrintableDocument;
class QWidget;

// The reports' two export flows as the views start them. On a pool thread the rows are read a
// slice at a time and written on at once, into a workbook file or a compact table for the PDF,
// with the progress in the section's indicator: memory holds a slice, not the report. Then the
// native save dialog, the file copied into place and "Report saved to " + path, or the print and
// preview service. Every step after the first happens only while the view is still shown (leaving
// it stops the work); a failure ends the flow with a console line and, while the view is shown,
// "Error exporting report: " + the reason in the window.
namespace ExportFlows {

void workbook(QWidget* view, ExportIndicator* indicator, std::shared_ptr<ReportExports::RowSource> rows,
              const ExportNames& names);

struct PdfTable {
    QString title;
    QString line; // the period line, or the stock report's generation line
    QString jobName;
    QList<int> rightAligned; // columns of figures
    bool landscape = false;
    // The totals line under the table, one text per column, as the screen shows the totals (a sum
    // of the rounded amounts of the rows could differ from it); empty: no line.
    QStringList totals;
};
void pdfTable(QWidget* view, ExportIndicator* indicator, std::shared_ptr<ReportExports::RowSource> rows,
              const PdfTable& pdf);

// A finished document (the one-page profit and loss).
void pdfDocument(QWidget* view, std::shared_ptr<const PrintableDocument> document, const QString& jobName);

// The cells as text, the way a PDF table takes them.
QStringList textCells(const ReportRow& row);
QList<QStringList> textRows(const QList<ReportRow>& rows);

} // namespace ExportFlows
