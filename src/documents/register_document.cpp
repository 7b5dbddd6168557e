#include "documents/register_document.h"

#include "documents/page_canvas.h"
#include "documents/paged_table.h"
#include "documents/work_progress.h"
#include "util/palette.h"

#include <QPageSize>

namespace {

constexpr double TitlePt = 16;
constexpr double SectionPt = 13;
constexpr double DetailPt = 10;
constexpr double TablePt = 9;
constexpr double FootPt = 8;

struct Page {
    int section = 0;
    int first = 0; // rows [first, last)
    int last = 0;
    bool opensSection = false;
    bool closesSection = false;
};

class RegisterPages final : public DocumentPages {
public:
    RegisterPages(const RegisterDocument& document, const QString& periodLine, const QString& printedLine,
                  const ReportLetterhead& letterhead, const PageMetrics& metrics, WorkProgress* progress)
        : m_title(document.title()), m_periodLine(periodLine), m_printedLine(printedLine),
          m_letterhead(letterhead), m_sections(document.sections())
    {
        const double width = metrics.width();
        const double footBand = metrics.metrics(PageCanvas::font(FootPt)).height() + metrics.pt(8);
        const double runningHead = metrics.metrics(PageCanvas::font(FootPt, true)).height() + metrics.pt(6);
        for (int s = 0; s < m_sections.size(); ++s) {
            const RegisterSection& section = m_sections[s];
            QList<PagedTable::Column> columns;
            for (int c = 0; c < section.header.size(); ++c)
                columns.append({section.header[c], section.alignments.value(c, Qt::AlignLeft), 0});
            QList<QStringList> rows = section.rows;
            if (rows.isEmpty()) {
                QStringList none(section.header.size());
                if (!none.isEmpty())
                    none[0] = QStringLiteral("No entries");
                rows.append(none);
            }
            PagedTable table(
                columns,
                std::make_shared<const TextTable>(TextTable::fromRows(int(section.header.size()), rows)),
                {PageCanvas::font(TablePt, true), PageCanvas::font(TablePt), 3, 0.5,
                 QColor::fromRgb(Palette::ruleGrey), QColor::fromRgb(Palette::border)});
            table.layout(metrics, width, progress);

            const double opening = introHeight(metrics, section, width);
            const double continued =
                runningHead + metrics.textHeight(section.title, sectionFont(), width) + metrics.pt(6);
            const double closing = closingHeight(metrics, section, width);
            double available = metrics.height() - footBand - opening;
            int next = 0;
            Page page{s, 0, 0, true, false};
            while (true) {
                next += table.rowsThatFit(next, available);
                if (next >= table.rowCount())
                    break;
                page.last = next;
                m_pages.append(page);
                page = Page{s, next, 0, false, false};
                available = metrics.height() - footBand - continued;
            }
            // The closing lines stay with the table's end; when they do not fit, they take a page
            // of their own after it.
            double used = table.headerHeight();
            for (int r = page.first; r < table.rowCount(); ++r)
                used += table.rowHeight(r);
            page.last = table.rowCount();
            if (used + closing > available) {
                m_pages.append(page);
                page = Page{s, table.rowCount(), table.rowCount(), false, false};
            }
            page.closesSection = true;
            m_pages.append(page);
            m_tables.append(std::move(table));
        }
    }

    int pageCount() const override { return int(m_pages.size()); }

    void paintPage(PageCanvas& canvas, int index) const override
    {
        const Page& page = m_pages[index];
        const RegisterSection& section = m_sections[page.section];
        const double width = canvas.width();
        double y = 0;
        if (page.opensSection) {
            y += m_letterhead.paint(canvas, y, width);
            y += canvas.drawText(m_title, PageCanvas::font(TitlePt, true), 0, y, width);
            y += canvas.drawText(m_periodLine, PageCanvas::font(DetailPt), 0, y, width) + canvas.pt(8);
            y += canvas.drawText(section.title, sectionFont(), 0, y, width);
            for (const QString& line : section.details)
                y += canvas.drawText(line, PageCanvas::font(DetailPt), 0, y, width);
            y += canvas.pt(8);
        } else {
            const QFont head = PageCanvas::font(FootPt, true);
            canvas.painter().setPen(QColor::fromRgb(Palette::textSecondary));
            canvas.drawLine(m_letterhead.name.trimmed() + QStringLiteral("  \u2014  ") + m_title, head, 0, y,
                            width);
            canvas.drawLine(m_periodLine, PageCanvas::font(FootPt), 0, y, width, Qt::AlignRight);
            canvas.painter().setPen(Qt::black);
            y += canvas.metrics(head).height() + canvas.pt(6);
            y += canvas.drawText(section.title + QStringLiteral(" (continued)"), sectionFont(), 0, y, width) +
                 canvas.pt(6);
        }
        if (page.last > page.first)
            y = m_tables[page.section].paint(canvas, 0, y, page.first, page.last);
        if (page.closesSection) {
            y += canvas.pt(8);
            for (const QString& line : section.closing)
                y += canvas.drawText(line, PageCanvas::font(DetailPt, line == section.closing.value(0)), 0, y,
                                     width) +
                     canvas.pt(4);
        }
        const QFont foot = PageCanvas::font(FootPt);
        const double footTop = canvas.height() - canvas.metrics(foot).height();
        canvas.painter().setPen(QColor::fromRgb(Palette::textSecondary));
        canvas.drawLine(m_printedLine, foot, 0, footTop, width);
        canvas.drawLine(QStringLiteral("Page %1 of %2").arg(index + 1).arg(pageCount()), foot, 0, footTop,
                        width, Qt::AlignRight);
        canvas.painter().setPen(Qt::black);
    }

private:
    static QFont sectionFont() { return PageCanvas::font(SectionPt, true); }

    double introHeight(const PageMetrics& metrics, const RegisterSection& section, double width) const
    {
        double used = m_letterhead.height(metrics, width) +
                      metrics.textHeight(m_title, PageCanvas::font(TitlePt, true), width) +
                      metrics.textHeight(m_periodLine, PageCanvas::font(DetailPt), width) + metrics.pt(8) +
                      metrics.textHeight(section.title, sectionFont(), width) + metrics.pt(8);
        for (const QString& line : section.details)
            used += metrics.textHeight(line, PageCanvas::font(DetailPt), width);
        return used;
    }

    static double closingHeight(const PageMetrics& metrics, const RegisterSection& section, double width)
    {
        double used = metrics.pt(8);
        for (const QString& line : section.closing)
            used += metrics.textHeight(line, PageCanvas::font(DetailPt, true), width) + metrics.pt(4);
        return used;
    }

    QString m_title;
    QString m_periodLine;
    QString m_printedLine;
    ReportLetterhead m_letterhead;
    QList<RegisterSection> m_sections;
    QList<PagedTable> m_tables;
    QList<Page> m_pages;
};

} // namespace

RegisterDocument::RegisterDocument(QString title, QString periodLine, QString printedLine,
                                   ReportLetterhead letterhead, QList<RegisterSection> sections)
    : m_title(std::move(title)), m_periodLine(std::move(periodLine)), m_printedLine(std::move(printedLine)),
      m_letterhead(std::move(letterhead)), m_sections(std::move(sections))
{
}

QPageLayout RegisterDocument::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

std::unique_ptr<DocumentPages> RegisterDocument::layOut(const PageMetrics& metrics,
                                                        WorkProgress* progress) const
{
    return std::make_unique<RegisterPages>(*this, m_periodLine, m_printedLine, m_letterhead, metrics,
                                           progress);
}
