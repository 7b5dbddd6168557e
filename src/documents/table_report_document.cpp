#include "documents/table_report_document.h"

#include "documents/page_canvas.h"
#include "documents/paged_table.h"
#include "documents/work_progress.h"
#include "util/palette.h"

#include <QPagedPaintDevice>

namespace {

constexpr double TitlePt = 24;
constexpr double LinePt = 12;
constexpr double TablePt = 10;
constexpr double PageNumberPt = 9;

class TableReportPages final : public DocumentPages {
public:
    TableReportPages(const ReportLetterhead& letterhead, const QString& title, const QString& line,
                     PagedTable table, const PageMetrics& metrics, WorkProgress* progress)
        : m_letterhead(letterhead), m_title(title), m_line(line), m_table(std::move(table)),
          m_titleFont(PageCanvas::font(TitlePt, true)), m_lineFont(PageCanvas::font(LinePt)),
          m_pageNumberFont(PageCanvas::font(PageNumberPt))
    {
        m_table.layout(metrics, metrics.width(), progress);
        const double width = metrics.width();
        m_ruleGap = metrics.pt(4);
        const double introHeight = m_letterhead.height(metrics, width) +
                                   metrics.textHeight(m_title, m_titleFont, width) + 2 * m_ruleGap +
                                   metrics.textHeight(m_line, m_lineFont, width) + metrics.pt(20);
        // Where each page's slice of rows starts, every page keeping a band for its number.
        const double footerBand = metrics.metrics(m_pageNumberFont).height() + metrics.pt(8);
        int next = 0;
        double available = metrics.height() - footerBand - introHeight;
        m_starts = {0};
        while (true) {
            next += next < m_table.rowCount() ? m_table.rowsThatFit(next, available) : 0;
            if (next >= m_table.rowCount())
                break;
            m_starts.append(next);
            available = metrics.height() - footerBand;
        }
        // The totals line stays with the last row: when it does not fit under the last page's
        // rows, that row moves with it to a page of their own.
        if (m_table.hasTotals() && m_table.rowCount() > 0) {
            double used = m_table.headerHeight() + m_table.totalsHeight();
            for (int r = m_starts.last(); r < m_table.rowCount(); ++r)
                used += m_table.rowHeight(r);
            if (used > available && m_table.rowCount() - 1 > m_starts.last())
                m_starts.append(m_table.rowCount() - 1);
        }
    }

    int pageCount() const override { return int(m_starts.size()); }

    void paintPage(PageCanvas& canvas, int page) const override
    {
        const int pages = pageCount();
        const double width = canvas.width();
        double y = 0;
        if (page == 0) {
            y += m_letterhead.paint(canvas, y, width);
            y += canvas.drawText(m_title, m_titleFont, 0, y, width);
            // A hairline under the title, as a first-level heading has.
            QPen rule(QColor::fromRgb(Palette::textSecondary));
            rule.setWidthF(canvas.pt(0.75));
            canvas.painter().setPen(rule);
            canvas.painter().drawLine(QPointF(0, y + m_ruleGap), QPointF(width, y + m_ruleGap));
            canvas.painter().setPen(Qt::black);
            y += 2 * m_ruleGap;
            y += canvas.drawText(m_line, m_lineFont, 0, y, width);
            y += canvas.pt(20);
        }
        const int first = m_starts[page];
        const int last = page + 1 < pages ? m_starts[page + 1] : m_table.rowCount();
        m_table.paint(canvas, 0, y, first, last, page + 1 == pages);
        canvas.painter().setPen(QColor::fromRgb(Palette::textSecondary));
        canvas.drawLine(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages), m_pageNumberFont, 0,
                        canvas.height() - canvas.metrics(m_pageNumberFont).height(), width, Qt::AlignRight);
        canvas.painter().setPen(Qt::black);
    }

private:
    ReportLetterhead m_letterhead;
    QString m_title;
    QString m_line;
    PagedTable m_table;
    QFont m_titleFont;
    QFont m_lineFont;
    QFont m_pageNumberFont;
    double m_ruleGap = 0;
    QList<int> m_starts;
};

} // namespace

TableReportDocument::TableReportDocument(QString title, QString line, QStringList header,
                                         QList<QStringList> rows)
    : TableReportDocument(std::move(title), std::move(line), header,
                          std::make_shared<const TextTable>(TextTable::fromRows(int(header.size()), rows)))
{
}

TableReportDocument::TableReportDocument(QString title, QString line, QStringList header,
                                         std::shared_ptr<const TextTable> rows)
    : m_title(std::move(title)), m_line(std::move(line)), m_header(std::move(header)),
      m_alignments(m_header.size(), Qt::AlignLeft), m_rows(std::move(rows))
{
    if (!m_rows)
        m_rows = std::make_shared<const TextTable>(int(m_header.size()));
}

void TableReportDocument::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column >= 0 && column < m_alignments.size())
        m_alignments[column] = alignment;
}

QPageLayout TableReportDocument::pageLayout() const
{
    QPageLayout layout = PrintableDocument::pageLayout();
    if (m_landscape)
        layout.setOrientation(QPageLayout::Landscape);
    return layout;
}

std::unique_ptr<DocumentPages> TableReportDocument::layOut(const PageMetrics& metrics,
                                                           WorkProgress* progress) const
{
    QList<PagedTable::Column> columns;
    for (int c = 0; c < m_header.size(); ++c)
        columns.append({m_header[c], m_alignments[c], 0});
    PagedTable table(columns, m_rows,
                     {PageCanvas::font(TablePt, true), PageCanvas::font(TablePt), 4, 0.5,
                      QColor::fromRgb(Palette::textHint), QColor::fromRgb(Palette::border)});
    table.setTotals(m_totals);
    return std::make_unique<TableReportPages>(m_letterhead, m_title, m_line, std::move(table), metrics,
                                              progress);
}
