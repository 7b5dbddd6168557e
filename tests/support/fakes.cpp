#include "support/fakes.h"

#include "database/database_error.h"
#include "support/document_readers.h"

#include <QDir>
#include <QPromise>
#include <QTest>

QFuture<void> FakePrintService::print(const QString& jobName,
                                      std::shared_ptr<const PrintableDocument> document,
                                      const QString& printerName)
{
    const qsizetype before = jobs.size();
    QFuture<void> done = printAndPreview(jobName, std::move(document));
    if (jobs.size() > before) {
        jobs.last().previewed = false;
        jobs.last().printer = printerName;
    }
    return done;
}

QFuture<void> FakePrintService::printAndPreview(const QString& jobName,
                                                std::shared_ptr<const PrintableDocument> document)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    if (!m_nextError.isEmpty()) {
        promise->setException(std::make_exception_ptr(DatabaseError(m_nextError)));
        m_nextError.clear();
        promise->finish();
        return promise->future();
    }
    jobs.append({jobName, document->pdfBytes()});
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
