#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>

class QPagedPaintDevice;

// A painter on a paged device that lets the layout code think in points (1/72 inch) whatever the
// device's resolution: the PDF writer works at 1200 dpi, a printer at its own. Coordinates handed
// in and out are device pixels; pt() converts. The origin is the top-left corner of the page's
// printable area (inside the margins), and width()/height() are that area.
class PageCanvas final {
public:
    explicit PageCanvas(QPagedPaintDevice& device);
    ~PageCanvas();
    Q_DISABLE_COPY_MOVE(PageCanvas)

    QPainter& painter() { return m_painter; }
    QPaintDevice* device() const;
    bool isActive() const { return m_painter.isActive(); }

    double pt(double points) const { return points * m_scale; }
    double width() const { return m_width; }
    double height() const { return m_height; }

    void newPage();

    // The documents' text face: the PDF writer's usual sans-serif, black.
    static QFont font(double pointSize = 12, bool bold = false);
    QFontMetricsF metrics(const QFont& font) const;

    // Height of the text laid out in the given width, wrapping at word boundaries (or anywhere,
    // for words longer than a line) and at line breaks.
    double textHeight(const QString& text, const QFont& font, double width) const;
    // Draws the text wrapped into the width from the top edge y; gives the height used.
    double drawText(const QString& text, const QFont& font, double x, double y, double width,
                    Qt::Alignment alignment = Qt::AlignLeft);
    // One line without wrapping, its top at y, aligned within [x, x + width].
    void drawLine(const QString& text, const QFont& font, double x, double y, double width,
                  Qt::Alignment alignment = Qt::AlignLeft);

private:
    QPagedPaintDevice& m_device;
    QPainter m_painter;
    double m_scale = 1;
    double m_width = 0;
    double m_height = 0;
    int m_page = 1;
};
