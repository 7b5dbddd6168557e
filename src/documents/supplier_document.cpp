#include "documents/supplier_document.h"

#include "documents/page_canvas.h"
#include "documents/paged_table.h"
#include "util/palette.h"

namespace {

constexpr double TitlePt = 20;
constexpr double BlockPt = 10;
constexpr double TablePt = 9.5;
constexpr double FooterPt = 9;
constexpr double GapPt = 14;

class SupplierPages final : public DocumentPages {
public:
    SupplierPages(const SupplierDocument::Content& content, const PageMetrics& metrics,
                  WorkProgress* progress)
        : m_content(content), m_table(columnsOf(content),
                                      std::make_shared<const TextTable>(
                                          TextTable::fromRows(int(content.header.size()), content.rows)),
                                      {PageCanvas::font(TablePt, true), PageCanvas::font(TablePt), 4, 0.5,
                                       QColor::fromRgb(Palette::textHint), QColor::fromRgb(Palette::border)})
    {
        m_table.setTotals(content.totals);
        const double width = metrics.width();
        m_table.layout(metrics, width, progress);
        const double footer = metrics.metrics(PageCanvas::font(FooterPt)).height() + metrics.pt(8);
        const double intro = introHeight(metrics, width);
        const double closing = closingHeight(metrics, width);
        double available = metrics.height() - footer - intro;
        m_starts = {0};
        int next = 0;
        while (next < m_table.rowCount()) {
            next += m_table.rowsThatFit(next, available);
            if (next >= m_table.rowCount())
                break;
            m_starts.append(next);
            available = metrics.height() - footer;
        }
        // The notes and signatures close the last page, or a page of their own when they do not fit.
        double used = m_table.headerHeight() + m_table.totalsHeight();
        for (int r = m_starts.last(); r < m_table.rowCount(); ++r)
            used += m_table.rowHeight(r);
        m_closingOnOwnPage = used + closing > available;
    }

    int pageCount() const override { return int(m_starts.size()) + (m_closingOnOwnPage ? 1 : 0); }

    void paintPage(PageCanvas& canvas, int page) const override
    {
        const double width = canvas.width();
        double y = 0;
        if (page == 0)
            y = paintIntro(canvas, width);
        if (page < m_starts.size()) {
            const int first = m_starts[page];
            const int last = page + 1 < m_starts.size() ? m_starts[page + 1] : m_table.rowCount();
            y = m_table.paint(canvas, 0, y, first, last, page + 1 == m_starts.size());
        }
        if (page == pageCount() - 1)
            paintClosing(canvas, y, width);
        canvas.painter().setPen(QColor::fromRgb(Palette::textSecondary));
        const double footerY = canvas.height() - canvas.metrics(PageCanvas::font(FooterPt)).height();
        canvas.drawLine(m_content.number, PageCanvas::font(FooterPt), 0, footerY, width, Qt::AlignLeft);
        canvas.drawLine(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pageCount()),
                        PageCanvas::font(FooterPt), 0, footerY, width, Qt::AlignRight);
        canvas.painter().setPen(Qt::black);
    }

private:
    static QList<PagedTable::Column> columnsOf(const SupplierDocument::Content& content)
    {
        QList<PagedTable::Column> columns;
        for (int c = 0; c < content.header.size(); ++c)
            columns.append({content.header[c],
                            content.rightAligned.contains(c) ? Qt::AlignRight : Qt::AlignLeft,
                            content.columnWeights.value(c, 0)});
        return columns;
    }

    // The two blocks under the title: the supplier at the left, the details at the right.
    static double blocks(const SupplierDocument::Content& content, const PageMetrics& metrics,
                         PageCanvas* canvas, double y, double width)
    {
        const double half = width / 2 - metrics.pt(6);
        auto block = [&](const QStringList& lines, double x, Qt::Alignment alignment) {
            double h = 0;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QFont font = PageCanvas::font(BlockPt, i == 0 && x == 0);
                h += canvas ? canvas->drawText(lines[i], font, x, y + h, half, alignment)
                            : metrics.textHeight(lines[i], font, half);
            }
            return h;
        };
        return std::max(block(content.supplierLines, 0, Qt::AlignLeft),
                        block(content.detailLines, width - half, Qt::AlignRight));
    }

    double introHeight(const PageMetrics& metrics, double width) const
    {
        return m_content.letterhead.height(metrics, width) +
               metrics.textHeight(m_content.title, PageCanvas::font(TitlePt, true), width) +
               metrics.textHeight(m_content.number, PageCanvas::font(12, true), width) + metrics.pt(GapPt) +
               blocks(m_content, metrics, nullptr, 0, width) + metrics.pt(GapPt);
    }

    double paintIntro(PageCanvas& canvas, double width) const
    {
        double y = m_content.letterhead.paint(canvas, 0, width);
        y += canvas.drawText(m_content.title, PageCanvas::font(TitlePt, true), 0, y, width);
        y += canvas.drawText(m_content.number, PageCanvas::font(12, true), 0, y, width) + canvas.pt(GapPt);
        y += blocks(m_content, canvas.pageMetrics(), &canvas, y, width) + canvas.pt(GapPt);
        return y;
    }

    double closingHeight(const PageMetrics& metrics, double width) const
    {
        double h = metrics.pt(GapPt);
        for (const QString& note : m_content.notes)
            h += metrics.textHeight(note, PageCanvas::font(BlockPt), width) + metrics.pt(4);
        if (!m_content.signatures.isEmpty())
            h += metrics.pt(GapPt * 2) + metrics.pt(36);
        return h;
    }

    void paintClosing(PageCanvas& canvas, double y, double width) const
    {
        y += canvas.pt(GapPt);
        for (const QString& note : m_content.notes)
            y += canvas.drawText(note, PageCanvas::font(BlockPt), 0, y, width) + canvas.pt(4);
        if (m_content.signatures.isEmpty())
            return;
        y += canvas.pt(GapPt * 2) + canvas.pt(24);
        const qsizetype count = m_content.signatures.size();
        const double gap = canvas.pt(24);
        const double each = (width - gap * double(count - 1)) / double(count);
        QPen pen(Qt::black);
        pen.setWidthF(canvas.pt(0.75));
        for (qsizetype i = 0; i < count; ++i) {
            const double x = double(i) * (each + gap);
            canvas.painter().setPen(pen);
            canvas.painter().drawLine(QPointF(x, y), QPointF(x + each, y));
            canvas.painter().setPen(Qt::black);
            canvas.drawText(m_content.signatures[i], PageCanvas::font(FooterPt), x, y + canvas.pt(3), each);
        }
    }

    SupplierDocument::Content m_content;
    PagedTable m_table;
    QList<int> m_starts;
    bool m_closingOnOwnPage = false;
};

} // namespace

std::unique_ptr<DocumentPages> SupplierDocument::layOut(const PageMetrics& metrics,
                                                        WorkProgress* progress) const
{
    return std::make_unique<SupplierPages>(m_content, metrics, progress);
}
