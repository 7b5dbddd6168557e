#include "documents/page_canvas.h"

#include <QPagedPaintDevice>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace {

QTextOption wrapOption(Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Lays the text out in lines of the given width; gives the total height. Line breaks in the
// text start new lines (QTextLayout wants them as U+2028).
double layoutLines(QTextLayout& layout, double width)
{
    layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

QString withLineSeparators(QString text)
{
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return text;
}

} // namespace

PageCanvas::PageCanvas(QPagedPaintDevice& device) : m_device(device)
{
    m_scale = device.logicalDpiY() / 72.0;
    m_width = device.width();
    m_height = device.height();
    m_painter.begin(&device);
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    m_painter.setPen(Qt::black);
}

PageCanvas::~PageCanvas()
{
    if (m_painter.isActive())
        m_painter.end();
}

QPaintDevice* PageCanvas::device() const
{
    return &m_device;
}

void PageCanvas::newPage()
{
    m_device.newPage();
    ++m_page;
}

QFont PageCanvas::font(double pointSize, bool bold)
{
    QFont font(QStringLiteral("Helvetica"));
    // No shaping for Latin text: ligatures would turn "fi" into one glyph that PDF readers copy
    // and search as "ﬁ", and unshaped text is also much quicker to lay out.
    font.setStyleHint(QFont::SansSerif, QFont::StyleStrategy(QFont::PreferDefault | QFont::PreferNoShaping));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QFontMetricsF PageCanvas::metrics(const QFont& font) const
{
    return QFontMetricsF(font, &m_device);
}

double PageCanvas::textHeight(const QString& text, const QFont& font, double width) const
{
    if (text.isEmpty())
        return metrics(font).height();
    QTextLayout layout(withLineSeparators(text), font, &m_device);
    layout.setTextOption(wrapOption(Qt::AlignLeft));
    return layoutLines(layout, width);
}

double PageCanvas::drawText(const QString& text, const QFont& font, double x, double y, double width,
                            Qt::Alignment alignment)
{
    if (text.isEmpty())
        return metrics(font).height();
    QTextLayout layout(withLineSeparators(text), font, &m_device);
    layout.setTextOption(wrapOption(alignment));
    const double height = layoutLines(layout, width);
    layout.draw(&m_painter, QPointF(x, y));
    return height;
}

void PageCanvas::drawLine(const QString& text, const QFont& font, double x, double y, double width,
                          Qt::Alignment alignment)
{
    const QFontMetricsF fm = metrics(font);
    double left = x;
    if (alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
        const double advance = fm.horizontalAdvance(text);
        left = alignment & Qt::AlignRight ? x + width - advance : x + (width - advance) / 2;
    }
    m_painter.setFont(font);
    m_painter.drawText(QPointF(left, y + fm.ascent()), text);
}
