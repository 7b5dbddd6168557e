#include "support/fakes.h"

#include "database/database_error.h"
#include "support/document_readers.h"
#include "util/futures.h"

#include <QDir>
#include <QPromise>
#include <QTest>

PrintJob FakePrintService::print(const QString& jobName, std::shared_ptr<const PrintableDocument> document,
                                 const QString& printerName)
{
    const qsizetype before = jobs.size();
    const QList<QFuture<void>> done = Futures::fanOut(printAndPreview(jobName, std::move(document)), 2);
    if (jobs.size() == before)
        return {done[0], done[1]};
    jobs.last().previewed = false;
    jobs.last().printer = printerName;
    if (m_nextLateError.isEmpty())
        return {done[0], done[1]};
    return {done[0], Futures::failed<void>(PrintError(std::exchange(m_nextLateError, QString())))};
}

std::optional<PrinterPapers> FakePrintService::papersOf(const QString& printerName) const
{
    if (!printers.contains(printerName))
        return std::nullopt;
    return papers.value(printerName);
}

QFuture<void> FakePrintService::printAndPreview(const QString& jobName,
                                                std::shared_ptr<const PrintableDocument> document,
                                                PreviewPrinting printing)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    if (!m_nextError.isEmpty()) {
        promise->setException(std::make_exception_ptr(DatabaseError(m_nextError)));
        m_nextError.clear();
        promise->finish();
        return promise->future();
    }
    jobs.append({jobName, document->pdfBytes(), true, printing.printerName});
    // QUORVEL_EXPORT_PREVIEW=<folder> keeps every printed page as a PNG to look at.
    if (const QString folder = qEnvironmentVariable("QUORVEL_EXPORT_PREVIEW"); !folder.isEmpty()) {
        const QString test = QString::fromLatin1(QTest::currentTestFunction());
        Readers::pdfToPng(jobs.last().pdf, QDir(folder).filePath(test + QLatin1Char('-') + jobName));
    }
    if (holdOpen)
        m_open.append(promise);
    else
        promise->finish();
    return promise->future();
}

void FakePrintService::closeAll()
{
    const auto open = m_open;
    m_open.clear();
    for (const auto& p : open)
        p->finish();
}
