#pragma once

#include "documents/page_metrics.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>

// A painter on one page that lets the layout code think in points (1/72 inch) whatever the
// resolution: the PDF writer works at 1200 dpi, a printer at its own. Coordinates handed in and
// out are dots of the page's metrics; pt() converts. The origin is the top-left corner of the
// page's printable area (inside the margins), and width()/height() are that area. Text is laid
// out against the metrics, so a page paints the same on the writer, a printer of the same
// resolution and a preview image.
class PageCanvas final {
public:
    // The painter is already active on the target, with the page's origin and scale set.
    PageCanvas(QPainter& painter, const PageMetrics& metrics);
    Q_DISABLE_COPY_MOVE(PageCanvas)

    QPainter& painter() { return m_painter; }
    const PageMetrics& pageMetrics() const { return m_metrics; }
    QPaintDevice* device() const { return m_metrics.device(); }

    double pt(double points) const { return m_metrics.pt(points); }
    double width() const { return m_metrics.width(); }
    double height() const { return m_metrics.height(); }

    // The documents' text face: the PDF writer's usual sans-serif, black.
    static QFont font(double pointSize = 12, bool bold = false);
    QFontMetricsF metrics(const QFont& font) const { return m_metrics.metrics(font); }

    // Height of the text laid out in the given width, wrapping at word boundaries (or anywhere,
    // for words longer than a line) and at line breaks.
    double textHeight(const QString& text, const QFont& font, double width) const
    {
        return m_metrics.textHeight(text, font, width);
    }
    // Draws the text wrapped into the width from the top edge y; gives the height used.
    double drawText(const QString& text, const QFont& font, double x, double y, double width,
                    Qt::Alignment alignment = Qt::AlignLeft);
    // One line without wrapping, its top at y, aligned within [x, x + width].
    void drawLine(const QString& text, const QFont& font, double x, double y, double width,
                  Qt::Alignment alignment = Qt::AlignLeft);

    // Lays the text out (and draws it when a painter is given); gives its height.
    static double layoutText(const QString& text, const QFont& font, double width, const PageMetrics& metrics,
                             QPainter* painter = nullptr, QPointF at = {},
                             Qt::Alignment alignment = Qt::AlignLeft);

private:
    QPainter& m_painter;
    const PageMetrics& m_metrics;
};
