#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <memory>

class PageCanvas;
class PageMetrics;
class QIODevice;
class QPagedPaintDevice;
class WorkProgress;

// A document laid out for one resolution: how many pages it has, and any page painted on its own,
// in any order. Painting reads the layout only, so pages may be painted on another thread than the
// one that laid them out (one thread at a time).
class DocumentPages {
public:
    virtual ~DocumentPages() = default;
    virtual int pageCount() const = 0;
    // Paints page `index` (from 0); the canvas's origin is the page's printable area.
    virtual void paintPage(PageCanvas& canvas, int index) const = 0;
};

// A document that can paint itself on any paged device (PDF writer or printer), a page at a time.
// Every printed or exported document goes through this: the receipt, the reports, and the preview,
// which paints only the pages it shows.
class PrintableDocument {
public:
    virtual ~PrintableDocument() = default;
    virtual QPageLayout pageLayout() const; // A4 portrait, 2 cm margins unless overridden
    // A receipt or a label is made for its paper: it prints on that paper (or the nearest roll of
    // its width), whatever a print dialog proposes. Other documents (reports) are laid out anew for
    // the paper chosen there.
    virtual bool keepsItsPaper() const { return false; }
    // Lays the document out at the metrics' resolution. A long document takes a while: call it
    // off the user-interface thread; it reports to `progress` and throws WorkCancelled when the
    // progress is cancelled.
    virtual std::unique_ptr<DocumentPages> layOut(const PageMetrics& metrics,
                                                  WorkProgress* progress = nullptr) const = 0;

    // Lays the document out for the device and paints every page on it, in order.
    void paint(QPagedPaintDevice& device, WorkProgress* progress = nullptr) const;
    // Paints laid-out pages on a device of the metrics' resolution, page by page; `progress`
    // counts pages.
    static void paintPages(const DocumentPages& pages, const PageMetrics& metrics, QPagedPaintDevice& device,
                           WorkProgress* progress = nullptr);
    // The finished PDF in memory (small documents).
    QByteArray pdfBytes() const;
    // The PDF written to the output as its pages are painted: memory holds one page, whatever the
    // length of the document. The pages must be laid out at pdfResolution.
    void writePdf(const DocumentPages& pages, QIODevice& out, const QString& title = {},
                  WorkProgress* progress = nullptr) const;
    // The same on pages of another layout (a printer's paper), laid out for it at pdfResolution.
    static void writePdf(const DocumentPages& pages, const QPageLayout& layout, QIODevice& out,
                         const QString& title = {}, WorkProgress* progress = nullptr);

    // The resolution of the PDF writer.
    static constexpr int pdfResolution = 1200;
};
