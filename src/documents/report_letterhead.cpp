#include "documents/report_letterhead.h"

#include "documents/page_canvas.h"
#include "util/palette.h"

namespace {

constexpr double NamePt = 14;
constexpr double AddressPt = 9;
constexpr double GapPt = 14;

// The lines the address gives, without blank ones.
QString addressLines(const QString& address)
{
    QStringList lines;
    for (const QString& line : address.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

double ReportLetterhead::height(const PageMetrics& metrics, double width) const
{
    if (isEmpty())
        return 0;
    double used = 0;
    if (!name.trimmed().isEmpty())
        used += metrics.textHeight(name.trimmed(), PageCanvas::font(NamePt, true), width);
    const QString lines = addressLines(address);
    if (!lines.isEmpty())
        used += metrics.textHeight(lines, PageCanvas::font(AddressPt), width);
    return used + metrics.pt(GapPt);
}

double ReportLetterhead::paint(PageCanvas& canvas, double y, double width) const
{
    if (isEmpty())
        return 0;
    const double top = y;
    if (!name.trimmed().isEmpty())
        y += canvas.drawText(name.trimmed(), PageCanvas::font(NamePt, true), 0, y, width);
    const QString lines = addressLines(address);
    if (!lines.isEmpty()) {
        canvas.painter().setPen(QColor::fromRgb(Palette::darkGrey));
        y += canvas.drawText(lines, PageCanvas::font(AddressPt), 0, y, width);
        canvas.painter().setPen(Qt::black);
    }
    QPen rule(QColor::fromRgb(Palette::outline));
    rule.setWidthF(canvas.pt(0.5));
    canvas.painter().setPen(rule);
    const double ruleY = y + canvas.pt(GapPt / 2);
    canvas.painter().drawLine(QPointF(0, ruleY), QPointF(width, ruleY));
    canvas.painter().setPen(Qt::black);
    return y - top + canvas.pt(GapPt);
}
