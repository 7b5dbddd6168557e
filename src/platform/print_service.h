#pragma once

#include <QByteArray>
#include <QFuture>
#include <QPageLayout>
#include <QString>
#include <memory>

class QPagedPaintDevice;

// A document that can paint itself on any paged device (PDF writer or printer).
class PrintableDocument {
public:
    virtual ~PrintableDocument() = default;
    virtual QPageLayout pageLayout() const;  // A4 portrait, 2 cm margins unless overridden
    // Paints every page; the device's page layout has already been set to pageLayout().
    virtual void paint(QPagedPaintDevice& device) const = 0;
    // The finished PDF.
    QByteArray pdfBytes() const;
};

// The platform's print and preview service: shows the document under its job name and completes
// when the service is closed, whatever the user did there.
class PrintService {
public:
    virtual ~PrintService() = default;
    virtual QFuture<void> printAndPreview(const QString& jobName, std::shared_ptr<const PrintableDocument> document) = 0;
};
