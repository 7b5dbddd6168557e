#pragma once

#include "documents/export_names.h"
#include "logic/report_figures.h"
#include "logic/report_table.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <memory>

class ExportIndicator;
class PrintableDocument;
class QWidget;

// The reports' two export flows as the views start them. The rows arrive as a future (read and
// laid out off the user-interface thread); the workbook is built on a pool thread with its progress
// shown in the section's indicator; then the native save dialog, the file write and "Report saved
// to " + path, or the print and preview service. Every step after the first happens only while the
// view is still shown; failures end the flow with a console line and no message.
namespace export_flows {

void workbook(QWidget* view, ExportIndicator* indicator, QFuture<ReportTable> table,
              const ExportNames& names);

struct PdfTable {
    QString title;
    QString line; // the period line, or the stock report's generation line
    QString jobName;
    QList<int> rightAligned; // columns of figures
};
void pdfTable(QWidget* view, ExportIndicator* indicator, QFuture<ReportTable> table, const PdfTable& pdf);

// A finished document (the one-page profit and loss).
void pdfDocument(QWidget* view, std::shared_ptr<const PrintableDocument> document, const QString& jobName);

// The cells as text, the way a PDF table takes them.
QList<QStringList> textRows(const QList<ReportRow>& rows);

} // namespace export_flows
