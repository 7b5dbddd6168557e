#include "documents/table_report_document.h"

#include "documents/page_canvas.h"
#include "documents/paged_table.h"
#include "util/palette.h"

#include <QPagedPaintDevice>

namespace {

constexpr double TitlePt = 24;
constexpr double LinePt = 12;
constexpr double TablePt = 10;
constexpr double PageNumberPt = 9;

} // namespace

TableReportDocument::TableReportDocument(QString title, QString line, QStringList header,
                                         QList<QStringList> rows)
    : m_title(std::move(title)), m_line(std::move(line)), m_header(std::move(header)),
      m_alignments(m_header.size(), Qt::AlignLeft),
      m_rows(std::make_shared<const QList<QStringList>>(std::move(rows)))
{
}

void TableReportDocument::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column >= 0 && column < m_alignments.size())
        m_alignments[column] = alignment;
}

void TableReportDocument::paint(QPagedPaintDevice& device) const
{
    PageCanvas canvas(device);
    if (!canvas.isActive())
        return;

    QList<PagedTable::Column> columns;
    for (int c = 0; c < m_header.size(); ++c)
        columns.append({m_header[c], m_alignments[c], 0});
    PagedTable table(columns, m_rows,
                     {PageCanvas::font(TablePt, true), PageCanvas::font(TablePt), 4, 0.5,
                      QColor::fromRgb(Palette::textHint), QColor::fromRgb(Palette::border)});
    table.layout(canvas, canvas.width());

    const QFont titleFont = PageCanvas::font(TitlePt, true);
    const QFont lineFont = PageCanvas::font(LinePt);
    const QFont pageNumberFont = PageCanvas::font(PageNumberPt);
    const double width = canvas.width();
    const double titleHeight = canvas.textHeight(m_title, titleFont, width);
    const double ruleGap = canvas.pt(4);
    const double introHeight =
        titleHeight + 2 * ruleGap + canvas.textHeight(m_line, lineFont, width) + canvas.pt(20);

    // Where each page's slice of rows starts; a second pass makes room for the page numbers once
    // it is clear that there is more than one page.
    auto paginate = [&](double footerBand) {
        QList<int> starts{0};
        int next = 0;
        double available = canvas.height() - footerBand - introHeight;
        while (true) {
            next += next < table.rowCount() ? table.rowsThatFit(next, available) : 0;
            if (next >= table.rowCount())
                break;
            starts.append(next);
            available = canvas.height() - footerBand;
        }
        return starts;
    };
    const double footerBand = canvas.metrics(pageNumberFont).height() + canvas.pt(8);
    QList<int> starts = paginate(0);
    if (starts.size() > 1)
        starts = paginate(footerBand);
    const int pages = int(starts.size());

    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            canvas.newPage();
        double y = 0;
        if (page == 0) {
            y += canvas.drawText(m_title, titleFont, 0, y, width);
            // A hairline under the title, as a first-level heading has.
            QPen rule(QColor::fromRgb(Palette::textSecondary));
            rule.setWidthF(canvas.pt(0.75));
            canvas.painter().setPen(rule);
            canvas.painter().drawLine(QPointF(0, y + ruleGap), QPointF(width, y + ruleGap));
            canvas.painter().setPen(Qt::black);
            y += 2 * ruleGap;
            y += canvas.drawText(m_line, lineFont, 0, y, width);
            y += canvas.pt(20);
        }
        const int first = starts[page];
        const int last = page + 1 < pages ? starts[page + 1] : table.rowCount();
        table.paint(canvas, 0, y, first, last);
        if (pages > 1) {
            canvas.painter().setPen(QColor::fromRgb(Palette::textSecondary));
            canvas.drawLine(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages), pageNumberFont, 0,
                            canvas.height() - canvas.metrics(pageNumberFont).height(), width, Qt::AlignRight);
            canvas.painter().setPen(Qt::black);
        }
    }
}
