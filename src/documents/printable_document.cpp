#include "documents/printable_document.h"

#include "documents/page_canvas.h"
#include "documents/page_metrics.h"
#include "documents/work_progress.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

QPageLayout PrintableDocument::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                       QPageLayout::Millimeter);
}

void PrintableDocument::paintPages(const DocumentPages& pages, const PageMetrics& metrics,
                                   QPagedPaintDevice& device, WorkProgress* progress)
{
    QPainter painter;
    if (!painter.begin(&device))
        return;
    const int count = pages.pageCount();
    for (int page = 0; page < count; ++page) {
        reportProgress(progress, page, count);
        if (page > 0)
            device.newPage();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::black);
        PageCanvas canvas(painter, metrics);
        pages.paintPage(canvas, page);
        painter.restore();
    }
    painter.end();
    reportProgress(progress, count, count);
}

void PrintableDocument::paint(QPagedPaintDevice& device, WorkProgress* progress) const
{
    const PageMetrics metrics = PageMetrics::forDevice(device);
    const std::unique_ptr<DocumentPages> pages = layOut(metrics, progress);
    paintPages(*pages, metrics, device, progress);
}

void PrintableDocument::writePdf(const DocumentPages& pages, QIODevice& out, const QString& title,
                                 WorkProgress* progress) const
{
    writePdf(pages, pageLayout(), out, title, progress);
}

void PrintableDocument::writePdf(const DocumentPages& pages, const QPageLayout& layout, QIODevice& out,
                                 const QString& title, WorkProgress* progress)
{
    QPdfWriter writer(&out);
    writer.setResolution(pdfResolution);
    writer.setPageLayout(layout);
    if (!title.isEmpty())
        writer.setTitle(title);
    paintPages(pages, PageMetrics(layout, pdfResolution), writer, progress);
}

QByteArray PrintableDocument::pdfBytes() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const std::unique_ptr<DocumentPages> pages = layOut(PageMetrics(pageLayout(), pdfResolution));
    writePdf(*pages, buffer);
    return bytes;
}
