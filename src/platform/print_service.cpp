#include "platform/print_service.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>

QPageLayout PrintableDocument::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                       QPageLayout::Millimeter);
}

QByteArray PrintableDocument::pdfBytes() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(pageLayout());
        paint(writer);
    }
    return bytes;
}
