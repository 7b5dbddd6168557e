#include "documents/page_metrics.h"

#include "documents/page_canvas.h"

#include <QImage>
#include <QPaintDevice>
#include <cmath>

PageMetrics::PageMetrics(int dpi, double width, double height)
    : m_device(std::make_shared<QImage>(1, 1, QImage::Format_ARGB32_Premultiplied)), m_dpi(dpi),
      m_width(width), m_height(height)
{
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    m_device->setDotsPerMeterX(dotsPerMeter);
    m_device->setDotsPerMeterY(dotsPerMeter);
}

PageMetrics::PageMetrics(const QPageLayout& layout, int dpi)
    : PageMetrics(dpi, layout.paintRectPixels(dpi).width(), layout.paintRectPixels(dpi).height())
{
}

PageMetrics PageMetrics::forDevice(const QPaintDevice& device)
{
    return PageMetrics(device.logicalDpiY(), device.width(), device.height());
}

QPaintDevice* PageMetrics::device() const
{
    return m_device.get();
}

QFontMetricsF PageMetrics::metrics(const QFont& font) const
{
    return QFontMetricsF(font, m_device.get());
}

double PageMetrics::textHeight(const QString& text, const QFont& font, double width) const
{
    return PageCanvas::layoutText(text, font, width, *this);
}
