#include "documents/profit_loss_document.h"

#include "documents/export_names.h"
#include "documents/page_canvas.h"
#include "util/palette.h"

#include <QPagedPaintDevice>
#include <algorithm>

ProfitLossDocument::ProfitLossDocument(QDateTime periodStart, QDateTime periodEnd, QList<QStringList> rows)
    : m_start(std::move(periodStart)), m_end(std::move(periodEnd)), m_rows(std::move(rows))
{
}

QString ProfitLossDocument::periodLine() const
{
    return ExportNames::periodLine(m_start, m_end);
}

namespace {

// One page, painted straight from the figures: nothing to measure ahead.
class ProfitLossPage final : public DocumentPages {
public:
    explicit ProfitLossPage(const ProfitLossDocument& document) : m_document(document) {}
    int pageCount() const override { return 1; }
    void paintPage(PageCanvas& canvas, int) const override { m_document.paintPage(canvas); }

private:
    const ProfitLossDocument m_document; // a copy: the pages may outlive the caller's document
};

} // namespace

std::unique_ptr<DocumentPages> ProfitLossDocument::layOut(const PageMetrics&, WorkProgress*) const
{
    return std::make_unique<ProfitLossPage>(*this);
}

void ProfitLossDocument::paintPage(PageCanvas& canvas) const
{
    const double width = canvas.width();
    const QFont titleFont = PageCanvas::font(24, true);
    const QFont body = PageCanvas::font(12);
    const QFont label = PageCanvas::font(12, true);

    double y = m_letterhead.paint(canvas, 0, width);
    y += canvas.drawText(ExportNames::of(ReportKind::ProfitLoss, {}).pdfTitle, titleFont, 0, y, width);
    y += canvas.pt(10);
    y += canvas.drawText(periodLine(), body, 0, y, width);
    y += canvas.pt(20);

    // Amounts right-aligned in their column, so that the figures line up by their last digit.
    const QList<QStringList> rows = figureRows();
    double labelWidth = 0;
    double valueWidth = 0;
    for (const QStringList& row : rows) {
        labelWidth = std::max(labelWidth, canvas.metrics(label).horizontalAdvance(row[0]));
        valueWidth = std::max(valueWidth, canvas.metrics(body).horizontalAdvance(row[1]));
    }
    labelWidth += canvas.pt(36);
    valueWidth = std::min(valueWidth, width - labelWidth);
    const double rowGap = canvas.pt(6);
    for (const QStringList& row : rows) {
        const double height =
            std::max(canvas.drawText(row[0], label, 0, y, labelWidth),
                     canvas.drawText(row[1], body, labelWidth, y, valueWidth, Qt::AlignRight));
        y += height + rowGap;
    }

    const QFont pageNumberFont = PageCanvas::font(9);
    canvas.painter().setPen(QColor::fromRgb(Palette::textSecondary));
    canvas.drawLine(QStringLiteral("Page 1 of 1"), pageNumberFont, 0,
                    canvas.height() - canvas.metrics(pageNumberFont).height(), width, Qt::AlignRight);
    canvas.painter().setPen(Qt::black);
}
