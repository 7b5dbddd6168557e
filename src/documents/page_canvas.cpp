#include "documents/page_canvas.h"

#include "documents/document_fonts.h"

#include <QTextLayout>
#include <QTextOption>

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

PageCanvas::PageCanvas(QPainter& painter, const PageMetrics& metrics) : m_painter(painter), m_metrics(metrics)
{
}

QFont PageCanvas::font(double pointSize, bool bold)
{
    QFont font(DocumentFonts::family());
    // No shaping for Latin text: ligatures would turn "fi" into one glyph that PDF readers copy
    // and search as "ﬁ", and unshaped text is also much quicker to lay out.
    font.setStyleHint(QFont::SansSerif, QFont::StyleStrategy(QFont::PreferDefault | QFont::PreferNoShaping));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

double PageCanvas::layoutText(const QString& text, const QFont& font, double width,
                              const PageMetrics& metrics, QPainter* painter, QPointF at,
                              Qt::Alignment alignment)
{
    if (text.isEmpty())
        return metrics.metrics(font).height();
    QTextLayout layout(withLineSeparators(text), font, metrics.device());
    layout.setTextOption(wrapOption(alignment));
    const double height = layoutLines(layout, width);
    if (painter)
        layout.draw(painter, at);
    return height;
}

double PageCanvas::drawText(const QString& text, const QFont& font, double x, double y, double width,
                            Qt::Alignment alignment)
{
    return layoutText(text, font, width, m_metrics, &m_painter, QPointF(x, y), alignment);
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
