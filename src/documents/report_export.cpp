#include "documents/report_export.h"

#include "documents/export_error.h"
#include "documents/export_names.h"
#include "platform/file_dialogs.h"
#include "platform/print_service.h"
#include "util/app_error.h"
#include "util/console.h"

#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>

namespace ReportExport {
namespace {

const QString ExcelPrefix = QStringLiteral("Error exporting Excel: ");
const QString PdfPrefix = QStringLiteral("Error exporting PDF: ");

[[noreturn]] void logAndRethrow(const QString& prefix)
{
    try {
        throw;
    } catch (const std::exception& e) {
        Console::line(prefix + errorText(e));
        throw;
    } catch (...) {
        Console::line(prefix + QStringLiteral("Unknown error"));
        throw;
    }
}

} // namespace

void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw ExportError(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
}

std::optional<QString> saveWorkbookFile(FileDialogs& dialogs, const QString& dialogTitle,
                                        const QString& proposedFileName, const QString& builtFile)
{
    if (QFileInfo(builtFile).size() <= 0)
        return std::nullopt;
    const std::optional<QString> path =
        dialogs.saveFile(dialogTitle, proposedFileName, ExportNames::xlsxFilter());
    if (!path)
        return std::nullopt;
    try {
        QFile source(builtFile);
        if (!source.open(QIODevice::ReadOnly))
            throw ExportError(QStringLiteral("Cannot read the workbook back: ") + source.errorString());
        QSaveFile file(*path);
        if (!file.open(QIODevice::WriteOnly))
            throw ExportError(QStringLiteral("Cannot write ") + *path + QStringLiteral(": ") +
                              file.errorString());
        QByteArray chunk;
        while (!(chunk = source.read(1 << 20)).isEmpty()) {
            if (file.write(chunk) != chunk.size())
                throw ExportError(QStringLiteral("Cannot write ") + *path + QStringLiteral(": ") +
                                  file.errorString());
        }
        if (!file.commit())
            throw ExportError(QStringLiteral("Cannot write ") + *path + QStringLiteral(": ") +
                              file.errorString());
    } catch (...) {
        logAndRethrow(ExcelPrefix);
    }
    return path;
}

std::optional<QString> saveWorkbook(FileDialogs& dialogs, const QString& dialogTitle,
                                    const QString& proposedFileName, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    const std::optional<QString> path =
        dialogs.saveFile(dialogTitle, proposedFileName, ExportNames::xlsxFilter());
    if (!path)
        return std::nullopt;
    try {
        writeFile(*path, bytes);
    } catch (...) {
        logAndRethrow(ExcelPrefix);
    }
    return path;
}

std::optional<QString> exportWorkbook(FileDialogs& dialogs, const QString& sheetName,
                                      const QString& dialogTitle, const QString& proposedFileName,
                                      const QStringList& header, const QList<XlsxRow>& rows)
{
    QByteArray bytes;
    try {
        bytes = XlsxReport(sheetName, header, rows).toBytes();
    } catch (...) {
        logAndRethrow(ExcelPrefix);
    }
    return saveWorkbook(dialogs, dialogTitle, proposedFileName, bytes);
}

QFuture<QByteArray> buildWorkbookAsync(XlsxReport report)
{
    auto promise = std::make_shared<QPromise<QByteArray>>();
    QFuture<QByteArray> future = promise->future();
    promise->start();
    promise->setProgressRange(0, int(std::min<qint64>(report.rows().size(), INT_MAX)));
    QThreadPool::globalInstance()->start([promise, report = std::move(report)] {
        try {
            promise->addResult(
                report.toBytes([&](qint64 done, qint64) { promise->setProgressValue(int(done)); }));
        } catch (const std::exception& e) {
            Console::line(ExcelPrefix + errorText(e));
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

QFuture<std::optional<QString>> exportWorkbookAsync(FileDialogs& dialogs, QObject* context, XlsxReport report,
                                                    const QString& dialogTitle,
                                                    const QString& proposedFileName)
{
    return buildWorkbookAsync(std::move(report))
        .then(context, [&dialogs, dialogTitle, proposedFileName](const QByteArray& bytes) {
            return saveWorkbook(dialogs, dialogTitle, proposedFileName, bytes);
        });
}

QFuture<void> exportPdf(PrintService& printService, const QString& jobName,
                        std::shared_ptr<const PrintableDocument> document)
{
    QFuture<void> shown;
    try {
        shown = printService.printAndPreview(jobName, std::move(document));
    } catch (const std::exception& e) {
        Console::line(PdfPrefix + errorText(e));
        QPromise<void> failed;
        failed.start();
        failed.setException(std::current_exception());
        failed.finish();
        return failed.future();
    }
    return shown.onFailed([](const std::exception& e) {
        Console::line(PdfPrefix + errorText(e));
        throw;
    });
}

} // namespace ReportExport
