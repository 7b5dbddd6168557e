#pragma once

#include "documents/printable_document.h"
#include "platform/file_dialogs.h"
#include "platform/print_service.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QQueue>
#include <QStringList>

// Scripted native file dialogs: each call takes the next scripted answer (none: cancelled).
class FakeFileDialogs final : public FileDialogs {
public:
    struct Call {
        QString kind; // "save", "open" or "folder"
        QString title;
        QString proposedName;
        QString filter;
        QString folder; // where an open dialog starts
    };
    void setNextFileName(const QString& path) { m_answers.enqueue(path); }
    void setNextCancel() { m_answers.enqueue(QString()); }

    std::optional<QString> saveFile(const QString& title, const QString& proposedName,
                                    const QString& filter) override
    {
        calls.append({QStringLiteral("save"), title, proposedName, filter});
        return next();
    }
    std::optional<QString> openFile(const QString& title, const QString& filter,
                                    const QString& folder) override
    {
        calls.append({QStringLiteral("open"), title, {}, filter, folder});
        return next();
    }
    std::optional<QString> chooseFolder(const QString& title) override
    {
        calls.append({QStringLiteral("folder"), title, {}, {}});
        return next();
    }

    QList<Call> calls;

private:
    std::optional<QString> next()
    {
        if (m_answers.isEmpty())
            return std::nullopt;
        const QString answer = m_answers.dequeue();
        return answer.isEmpty() ? std::nullopt : std::optional(answer);
    }
    QQueue<QString> m_answers;
};

// Keeps every job's name and PDF bytes, and the printer of a job printed without the preview.
// Completes at once unless holdOpen is set, in which case the job stays open until closeAll().
class FakePrintService final : public PrintService {
public:
    struct Job {
        QString name;
        QByteArray pdf;
        bool previewed = true;
        QString printer; // the printer asked for, when printed without the preview; the one the
                         // preview's Print... proposes otherwise
    };
    QFuture<void> printAndPreview(const QString& jobName, std::shared_ptr<const PrintableDocument> document,
                                  PreviewPrinting printing = {}) override;
    PrintJob print(const QString& jobName, std::shared_ptr<const PrintableDocument> document,
                   const QString& printerName) override;
    QStringList printerNames() const override { return printers; }
    QString defaultPrinterName() const override { return printers.value(0); }
    std::optional<PrinterPapers> papersOf(const QString& printerName) const override;

    QStringList printers{QStringLiteral("Office A4"), QStringLiteral("Counter Receipts")};
    // The paper of a printer; one not named here takes any size.
    QHash<QString, PrinterPapers> papers;
    void closeAll();
    // Makes the next job fail with this text instead of opening (or being queued).
    void failNext(const QString& error) { m_nextError = error; }
    // Makes the next job printed without the preview reach its queue, then fail with this text.
    void failNextAfterQueueing(const QString& error) { m_nextLateError = error; }

    QList<Job> jobs;
    bool holdOpen = false;

private:
    QList<std::shared_ptr<QPromise<void>>> m_open;
    QString m_nextError;
    QString m_nextLateError;
};
