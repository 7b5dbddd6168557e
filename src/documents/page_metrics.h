#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QString>
#include <memory>

class QImage;
class QPaintDevice;

// The measures of a page laid out at one resolution, with no device to paint on: the printable
// area inside the margins in dots, points to dots, and fonts measured as a device of that
// resolution measures them. A document is laid out once with these (on any thread) and then
// painted at the same resolution on whatever draws it: the PDF writer, a printer, or an image of
// the page for a preview, drawn smaller through the painter's scale.
class PageMetrics final {
public:
    PageMetrics(const QPageLayout& layout, int dpi);
    // The printable area of a device as it reports it (a printer may keep wider margins).
    static PageMetrics forDevice(const QPaintDevice& device);

    int dpi() const { return m_dpi; }
    double pt(double points) const { return points * m_dpi / 72.0; }
    // The printable area, in dots.
    double width() const { return m_width; }
    double height() const { return m_height; }
    // What fonts and text layouts are measured against: a device of this resolution.
    QPaintDevice* device() const;

    QFontMetricsF metrics(const QFont& font) const;
    // Height of the text laid out in the given width, wrapping at word boundaries (or anywhere,
    // for words longer than a line) and at line breaks.
    double textHeight(const QString& text, const QFont& font, double width) const;

private:
    PageMetrics(int dpi, double width, double height);

    std::shared_ptr<QImage> m_device; // 1x1, only its resolution matters
    int m_dpi;
    double m_width;
    double m_height;
};
