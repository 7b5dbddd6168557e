#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

class PrintableDocument;

// A print job that did not reach a printer; the text says why, plain enough for a message.
class PrintError final : public std::runtime_error {
public:
    explicit PrintError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// The platform's print and preview service.
class PrintService {
public:
    virtual ~PrintService() = default;
    // Shows the document under its job name and completes when the service is closed, whatever
    // the user did there.
    virtual QFuture<void> printAndPreview(const QString& jobName,
                                          std::shared_ptr<const PrintableDocument> document) = 0;
    // Sends the document straight to the named printer (the system's default printer when the
    // name is empty), with no dialog; completes once the job is handed to the printer's queue,
    // or fails with the reason (no such printer, nothing printed).
    virtual QFuture<void> print(const QString& jobName, std::shared_ptr<const PrintableDocument> document,
                                const QString& printerName) = 0;
    // The printers the system offers, by name, and the name of its default printer (empty when
    // there is none).
    virtual QStringList printerNames() const = 0;
    virtual QString defaultPrinterName() const = 0;
};
