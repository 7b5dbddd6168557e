#include "documents/cash_up_document.h"

#include "documents/page_canvas.h"
#include "documents/paged_table.h"
#include "util/formatting.h"

#include <QMarginsF>
#include <QPageSize>
#include <algorithm>

namespace {

const QMarginsF rollMarginsMm(3, 4, 3, 4);

QStringList cellsOf(const QString& cashier, const QString& method, const CashUpLine& line)
{
    return {cashier,
            method,
            QString::number(line.salesCount),
            Fmt::money(line.gross),
            Fmt::money(line.discounts),
            Fmt::money(line.voids),
            Fmt::money(line.returns),
            Fmt::money(line.net())};
}

// Where each A4 page's slice of table rows goes; the cash lines close the last page, or a page
// of their own when they no longer fit.
struct A4Plan {
    PagedTable table;
    double introHeight = 0;
    double cashHeight = 0;
    QList<std::pair<int, int>> slices; // [first, last) rows per page
    bool cashOnOwnPage = false;
};

class CashUpA4Pages final : public DocumentPages {
public:
    CashUpA4Pages(const CashUpDocument& document, const PageMetrics& metrics)
        : m_document(document), m_plan(planFor(document, metrics))
    {
    }

    int pageCount() const override { return int(m_plan.slices.size()) + (m_plan.cashOnOwnPage ? 1 : 0); }

    void paintPage(PageCanvas& canvas, int index) const override
    {
        const double width = canvas.width();
        double y = 0;
        if (index == 0) {
            y += canvas.drawText(m_document.introLines().first(), PageCanvas::font(18, true), 0, y, width,
                                 Qt::AlignHCenter);
            y += canvas.drawText(QStringLiteral("CASH UP"), PageCanvas::font(16, true), 0, y, width,
                                 Qt::AlignHCenter) +
                 canvas.pt(14);
            for (const QString& line : m_document.introLines().mid(1))
                y += canvas.drawText(line, PageCanvas::font(11), 0, y, width);
            y += canvas.pt(14);
        }
        if (index < m_plan.slices.size()) {
            const auto [first, last] = m_plan.slices[index];
            y = m_plan.table.paint(canvas, 0, y, first, last);
        }
        const bool lastPage = index == pageCount() - 1;
        if (lastPage) {
            y += canvas.pt(18);
            for (const QString& line : m_document.cashLines())
                y += canvas.drawText(line, PageCanvas::font(12, true), 0, y, width, Qt::AlignRight);
        }
    }

private:
    static A4Plan planFor(const CashUpDocument& document, const PageMetrics& metrics)
    {
        QList<PagedTable::Column> columns;
        const QStringList header = CashUpDocument::tableHeader();
        for (int c = 0; c < header.size(); ++c)
            // The amounts get the room: "UGX 1,500,000" stays on one line; "Sales" too (a
            // cashier's name may wrap).
            columns.append({header[c], c < 2 ? Qt::AlignLeft : Qt::AlignRight,
                            c == 0 ? 1.5 : (c == 1 ? 1.3 : (c == 2 ? 1.0 : 1.7))});
        const QList<QStringList> rows = CashUpDocument::tableRows(document.cashUp());
        A4Plan plan{PagedTable(
            columns, std::make_shared<const TextTable>(TextTable::fromRows(int(header.size()), rows)),
            {PageCanvas::font(9, true), PageCanvas::font(9), 3, 0.5, QColor::fromRgb(Palette::textHint),
             QColor::fromRgb(Palette::border)})};
        const double width = metrics.width();
        plan.table.layout(metrics, width);

        const QStringList intro = document.introLines();
        plan.introHeight = metrics.textHeight(intro.first(), PageCanvas::font(18, true), width) +
                           metrics.textHeight(QStringLiteral("CASH UP"), PageCanvas::font(16, true), width) +
                           metrics.pt(14) + metrics.pt(14);
        for (const QString& line : intro.mid(1))
            plan.introHeight += metrics.textHeight(line, PageCanvas::font(11), width);
        plan.cashHeight = metrics.pt(18);
        for (const QString& line : document.cashLines())
            plan.cashHeight += metrics.textHeight(line, PageCanvas::font(12, true), width);

        double top = plan.introHeight;
        int next = 0;
        double bottom = top;
        while (true) {
            const int last =
                std::min(next + plan.table.rowsThatFit(next, metrics.height() - top), plan.table.rowCount());
            plan.slices.append({next, last});
            bottom = top + plan.table.headerHeight();
            for (int r = next; r < last; ++r)
                bottom += plan.table.rowHeight(r);
            next = last;
            if (next >= plan.table.rowCount())
                break;
            top = 0;
        }
        plan.cashOnOwnPage = bottom + plan.cashHeight > metrics.height();
        return plan;
    }

    const CashUpDocument m_document; // a copy: the pages may outlive the caller's document
    A4Plan m_plan;
};

class CashUpRollPage final : public DocumentPages {
public:
    explicit CashUpRollPage(const CashUpDocument& document) : m_document(document) {}
    int pageCount() const override { return 1; }
    void paintPage(PageCanvas& canvas, int) const override
    {
        m_document.paintRoll(canvas.pageMetrics(), &canvas);
    }

private:
    const CashUpDocument m_document;
};

} // namespace

CashUpDocument::CashUpDocument(CashUp cashUp, double countedCash, Header header, ReceiptPaper paper)
    : m_cashUp(std::move(cashUp)), m_counted(countedCash), m_header(std::move(header)), m_paper(paper)
{
    if (!ReceiptPapers::isRoll(m_paper))
        return;
    // The roll is as tall as its content at the PDF writer's resolution, with a little to spare
    // for a printer that sets the text a shade taller.
    const double widthMm = ReceiptPapers::widthMm(m_paper);
    const PageMetrics measure(QPageLayout(QPageSize(QSizeF(widthMm, ReceiptPapers::maxRollMm),
                                                    QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                          QPageLayout::Portrait, rollMarginsMm, QPageLayout::Millimeter),
                              pdfResolution);
    const double contentMm = paintRoll(measure, nullptr) / measure.pt(1) * 25.4 / 72.0;
    m_rollHeightMm = std::clamp(contentMm * 1.03 + 2 + rollMarginsMm.top() + rollMarginsMm.bottom(),
                                widthMm + 1, ReceiptPapers::maxRollMm);
}

QString CashUpDocument::jobName() const
{
    return QStringLiteral("CashUp_") + Fmt::date(m_cashUp.day, Fmt::Pattern::FileDate);
}

QStringList CashUpDocument::tableHeader()
{
    return {QStringLiteral("Cashier"), QStringLiteral("Payment"),   QStringLiteral("Sales"),
            QStringLiteral("Gross"),   QStringLiteral("Discounts"), QStringLiteral("Voids"),
            QStringLiteral("Returns"), QStringLiteral("Net")};
}

QList<QStringList> CashUpDocument::tableRows(const CashUp& cashUp)
{
    QList<QStringList> rows;
    for (const CashUpLine& line : cashUp.lines)
        rows.append(cellsOf(line.cashierName, line.paymentMethod, line));
    rows.append(cellsOf(QStringLiteral("Total"), QString(), cashUp.total()));
    return rows;
}

QStringList CashUpDocument::cashLines() const
{
    const double expected = m_cashUp.expectedCash();
    return {QStringLiteral("Expected cash: ") + Fmt::money(expected),
            QStringLiteral("Counted cash: ") + Fmt::money(m_counted),
            QStringLiteral("Difference: ") + Fmt::money(m_counted - expected)};
}

QStringList CashUpDocument::introLines() const
{
    return {m_header.companyName, QStringLiteral("Day: ") + Fmt::date(m_cashUp.day, Fmt::Pattern::Date),
            QStringLiteral("Cashier: ") + m_header.cashierLabel,
            QStringLiteral("Printed: ") + Fmt::date(m_header.printedAt, Fmt::Pattern::DateTime) +
                QStringLiteral(" by ") + m_header.printedBy};
}

QPageLayout CashUpDocument::pageLayout() const
{
    if (!ReceiptPapers::isRoll(m_paper))
        return PrintableDocument::pageLayout();
    const QPageSize size = ReceiptPapers::pageSize(m_paper, m_rollHeightMm);
    return QPageLayout(size, QPageLayout::Portrait, rollMarginsMm, QPageLayout::Millimeter);
}

std::unique_ptr<DocumentPages> CashUpDocument::layOut(const PageMetrics& metrics, WorkProgress*) const
{
    if (ReceiptPapers::isRoll(m_paper))
        return std::make_unique<CashUpRollPage>(*this);
    return std::make_unique<CashUpA4Pages>(*this, metrics);
}

double CashUpDocument::paintRoll(const PageMetrics& metrics, PageCanvas* canvas) const
{
    const bool narrow = m_paper == ReceiptPaper::Roll58;
    const QFont title = PageCanvas::font(narrow ? 9 : 11, true);
    const QFont body = PageCanvas::font(narrow ? 7 : 8);
    const QFont bold = PageCanvas::font(narrow ? 7 : 8, true);
    const double width = metrics.width();
    double y = 0;
    auto text = [&](const QString& line, const QFont& font, Qt::Alignment alignment = Qt::AlignLeft) {
        y += canvas ? canvas->drawText(line, font, 0, y, width, alignment)
                    : metrics.textHeight(line, font, width);
    };
    // A label on the left and its amount on the right of one line.
    auto pair = [&](const QString& label, const QString& value, const QFont& font) {
        if (canvas) {
            canvas->drawLine(label, font, 0, y, width, Qt::AlignLeft);
            canvas->drawLine(value, font, 0, y, width, Qt::AlignRight);
        }
        y += metrics.metrics(font).height();
    };

    const QStringList intro = introLines();
    text(intro.first(), title, Qt::AlignHCenter);
    text(QStringLiteral("CASH UP"), title, Qt::AlignHCenter);
    y += metrics.pt(6);
    for (const QString& line : intro.mid(1))
        text(line, body);
    const QStringList header = tableHeader();
    for (const QStringList& row : tableRows(m_cashUp)) {
        y += metrics.pt(6);
        text(row[1].isEmpty() ? row[0] : row[0] + QStringLiteral(" - ") + row[1], bold);
        for (int c = 2; c < header.size(); ++c)
            pair(header[c], row[c], c == header.size() - 1 ? bold : body);
    }
    y += metrics.pt(8);
    for (const QString& line : cashLines()) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        pair(line.left(colon + 1), line.mid(colon + 2), bold);
    }
    return y;
}
