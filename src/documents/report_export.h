#pragma once

#include "documents/xlsx_report.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class FileDialogs;
class PrintService;
class PrintableDocument;
class QObject;

// The two export flows of the reports screen, without any widget. Failures are written to the
// console as one plain line ("Error exporting Excel: ..." / "Error exporting PDF: ...") and then
// reported to the caller as an ExportError (or a failed future); the screen shows nothing for them.
namespace ReportExport {

// The workbook flow: serialise the report, ask for a path in the save dialog (xlsx filter, the
// dialog confirms before replacing a file), write the bytes there. Gives the path as the dialog
// returned it, or std::nullopt when the user cancelled (nothing is written then).
std::optional<QString> exportWorkbook(FileDialogs& dialogs, const QString& sheetName,
                                      const QString& dialogTitle, const QString& proposedFileName,
                                      const QStringList& header, const QList<XlsxRow>& rows);

// The same flow for large reports: the workbook is built on a pool thread (the returned future
// reports progress in rows while it builds), the dialog then opens on the context's thread and the
// file is written there. Nothing happens after the build if the context has gone.
QFuture<std::optional<QString>> exportWorkbookAsync(FileDialogs& dialogs, QObject* context, XlsxReport report,
                                                    const QString& dialogTitle,
                                                    const QString& proposedFileName);

// The steps, for callers that drive them themselves.
QFuture<QByteArray> buildWorkbookAsync(XlsxReport report); // progress range 0..rows
std::optional<QString> saveWorkbook(FileDialogs& dialogs, const QString& dialogTitle,
                                    const QString& proposedFileName, const QByteArray& bytes);
// Replaces the file's content as a whole: a failed write leaves an existing file untouched.
void writeFile(const QString& path, const QByteArray& bytes);
// The workbook flow for a workbook already built in a file: asks for the path and copies the file
// there (the same way: whole or not at all). Gives the path, or std::nullopt when cancelled.
std::optional<QString> saveWorkbookFile(FileDialogs& dialogs, const QString& dialogTitle,
                                        const QString& proposedFileName, const QString& builtFile);

// The PDF flow: hands the document to the print and preview service under the job name. The
// future completes when the service closes; its outcome needs no examining.
QFuture<void> exportPdf(PrintService& printService, const QString& jobName,
                        std::shared_ptr<const PrintableDocument> document);

} // namespace ReportExport
