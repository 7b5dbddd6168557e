#include "documents/receipt_document.h"

#include "documents/code128.h"
#include "documents/page_canvas.h"
#include "documents/page_metrics.h"
#include "documents/paged_table.h"
#include "documents/qr_code.h"
#include "util/clock.h"
#include "util/formatting.h"

#include <QPageSize>
#include <QPagedPaintDevice>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// Sizes of one paper. The A4 values are the receipt's own; the rolls' are made for thermal
// printers (72 mm and 48 mm of printable width).
struct Style {
    bool roll = false;
    QMarginsF marginsMm;
    double companyPt = 24;
    double sloganPt = 11;
    double bodyPt = 12;
    double titlePt = 18;
    double markPt = 14;
    double totalPt = 18;
    double notePt = 10;
    double gapPt = 20; // between the sections
    QSizeF logoPt{160, 64};
    // The receipt number's Code 128: the narrowest bar and the height, in millimetres (thermal
    // printers draw bars of whole dots; 0.25 mm is two dots at 203 dpi).
    double barModuleMm = 0.4;
    double barHeightMm = 12;
};

Style styleOf(ReceiptPaper paper)
{
    Style style;
    switch (paper) {
    case ReceiptPaper::A4:
        style.marginsMm = QMarginsF(20, 20, 20, 20);
        break;
    case ReceiptPaper::Roll80:
        style = {true, QMarginsF(4, 4, 4, 8), 13, 8, 9, 11, 10, 12, 7.5, 7, {120, 48}, 0.33, 10};
        break;
    case ReceiptPaper::Roll58:
        style = {true, QMarginsF(5, 3, 5, 8), 10, 7, 7.5, 9.5, 8.5, 10, 6.5, 5, {96, 40}, 0.25, 9};
        break;
    }
    return style;
}

// A piece of the receipt laid out for the canvas's width: its height and how to paint it.
struct Block {
    double height = 0;
    std::function<void(PageCanvas&, double y)> paint;
};

double heightOf(const QList<Block>& blocks)
{
    double height = 0;
    for (const Block& block : blocks)
        height += block.height;
    return height;
}

double paintBlocks(const QList<Block>& blocks, PageCanvas& canvas, double y)
{
    for (const Block& block : blocks) {
        if (block.paint)
            block.paint(canvas, y);
        y += block.height;
    }
    return y;
}

Block space(double height)
{
    return {height, {}};
}

Block text(const PageMetrics& canvas, const QString& line, const QFont& font, double x, double width,
           Qt::Alignment alignment)
{
    return {canvas.textHeight(line, font, width),
            [=](PageCanvas& c, double y) { c.drawText(line, font, x, y, width, alignment); }};
}

// A thin rule across the width, dashed on a roll (as receipt printers draw them).
Block rule(const PageMetrics& canvas, double width, bool dashed)
{
    const double height = canvas.pt(8);
    return {height, [=](PageCanvas& c, double y) {
                QPen pen(Qt::black);
                pen.setWidthF(c.pt(0.75));
                if (dashed)
                    pen.setStyle(Qt::DashLine);
                c.painter().setPen(pen);
                c.painter().drawLine(QPointF(0, y + height / 2), QPointF(width, y + height / 2));
                c.painter().setPen(Qt::black);
            }};
}

// A label at the left and its amount at the right of one line; a long label wraps beside the
// amount.
Block amountRow(const PageMetrics& canvas, const QString& label, const QString& amount, const QFont& font,
                double width)
{
    const double amountWidth = canvas.metrics(font).horizontalAdvance(amount);
    const double labelWidth = std::max(width * 0.3, width - amountWidth - canvas.pt(6));
    const double height = std::max(canvas.textHeight(label, font, labelWidth), canvas.metrics(font).height());
    return {height, [=](PageCanvas& c, double y) {
                c.drawText(label, font, 0, y, labelWidth, Qt::AlignLeft);
                c.drawLine(amount, font, 0, y, width, Qt::AlignRight);
            }};
}

// The receipt's number as a Code 128 barcode, centred: scanned at the counter or in the sales
// history it opens the sale, for a copy or a return. Narrower bars rather than a symbol wider
// than the paper; nothing for a number Code 128 cannot carry.
Block receiptBarcode(const PageMetrics& canvas, const QString& number, const Style& style, double width)
{
    std::shared_ptr<const Code128> symbol;
    try {
        symbol = std::make_shared<const Code128>(number);
    } catch (const BarcodeError&) {
        return space(0);
    }
    const double mmToPt = 72 / 25.4;
    const double symbolWidth = std::min(width, symbol->modules() * canvas.pt(style.barModuleMm * mmToPt));
    const double height = canvas.pt(style.barHeightMm * mmToPt);
    return {height, [=](PageCanvas& c, double y) {
                symbol->paint(c.painter(), QRectF((width - symbolWidth) / 2, y, symbolWidth, height));
            }};
}

// The mark lines ("COPY", "VOID" ...) centred in a frame.
Block marksFrame(const PageMetrics& canvas, const QStringList& marks, const QFont& font, double width)
{
    const double padding = canvas.pt(4);
    double textWidth = 0;
    double linesHeight = 0;
    for (const QString& mark : marks) {
        textWidth = std::max(textWidth, canvas.metrics(font).horizontalAdvance(mark));
        linesHeight += canvas.textHeight(mark, font, width - 2 * padding);
    }
    const double frameWidth = std::min(width, textWidth + 4 * padding);
    return {linesHeight + 2 * padding, [=](PageCanvas& c, double y) {
                const double x = (width - frameWidth) / 2;
                QPen pen(Qt::black);
                pen.setWidthF(c.pt(1.5));
                c.painter().setPen(pen);
                c.painter().drawRect(QRectF(x, y, frameWidth, linesHeight + 2 * padding));
                c.painter().setPen(Qt::black);
                double ly = y + padding;
                for (const QString& mark : marks)
                    ly += c.drawText(mark, font, x + padding, ly, frameWidth - 2 * padding, Qt::AlignHCenter);
            }};
}

// The items: how tall each is, and any run of them painted (with the heading row, if any).
class ItemRows {
public:
    virtual ~ItemRows() = default;
    virtual int rowCount() const = 0;
    virtual double headerHeight() const = 0;
    virtual double rowHeight(int row) const = 0;
    // How many rows from `first` fit in `available` (the heading row included); at least one.
    virtual int rowsThatFit(int first, double available) const = 0;
    // Paints the heading and rows [first, last) from y; gives the bottom edge.
    virtual double paint(PageCanvas& canvas, double y, int first, int last) const = 0;
};

// A4: the bordered table "Item", "Qty", "Unit Price", "Total".
class TableRows final : public ItemRows {
public:
    TableRows(const PageMetrics& canvas, const QList<ReceiptLine>& lines, const Style& style, double width)
        : m_table({{QStringLiteral("Item"), Qt::AlignLeft, 4},
                   {QStringLiteral("Qty"), Qt::AlignRight, 1.2},
                   {QStringLiteral("Unit Price"), Qt::AlignRight, 2.4},
                   {QStringLiteral("Total"), Qt::AlignRight, 2.4}},
                  rowsOf(lines),
                  {PageCanvas::font(style.bodyPt, true), PageCanvas::font(style.bodyPt), 4, 0.75,
                   QColor::fromRgb(Palette::darkGrey), QColor::fromRgb(Palette::border)})
    {
        m_table.layout(canvas, width);
    }
    int rowCount() const override { return m_table.rowCount(); }
    double headerHeight() const override { return m_table.headerHeight(); }
    double rowHeight(int row) const override { return m_table.rowHeight(row); }
    int rowsThatFit(int first, double available) const override
    {
        return m_table.rowsThatFit(first, available);
    }
    double paint(PageCanvas& canvas, double y, int first, int last) const override
    {
        return m_table.paint(canvas, 0, y, first, last);
    }

private:
    static std::shared_ptr<const TextTable> rowsOf(const QList<ReceiptLine>& lines)
    {
        auto rows = std::make_shared<TextTable>(4);
        for (const ReceiptLine& line : lines)
            rows->append(QStringList{line.name, line.quantityShown(),
                                     QStringLiteral("UGX ") + Fmt::shortestDouble(line.unitPrice),
                                     QStringLiteral("UGX ") + Fmt::shortestDouble(line.totalPrice)});
        return rows;
    }

    PagedTable m_table;
};

// A roll: each item is its name over "<qty> x <price>" with the line's total at the right.
class RollRows final : public ItemRows {
public:
    RollRows(const PageMetrics& canvas, const QList<ReceiptLine>& lines, const Style& style, double width)
        : m_font(PageCanvas::font(style.bodyPt)), m_nameFont(PageCanvas::font(style.bodyPt, true))
    {
        m_rows.reserve(lines.size());
        for (const ReceiptLine& line : lines) {
            QList<Block> row;
            row.append(text(canvas, line.name, m_nameFont, 0, width, Qt::AlignLeft));
            row.append(amountRow(
                canvas, QStringLiteral("  %1 x %2").arg(line.quantityShown(), Fmt::money2(line.unitPrice)),
                Fmt::money2(line.totalPrice), m_font, width));
            row.append(space(canvas.pt(style.bodyPt * 0.3)));
            m_rows.append(row);
        }
    }
    int rowCount() const override { return int(m_rows.size()); }
    double headerHeight() const override { return 0; }
    double rowHeight(int row) const override { return heightOf(m_rows[row]); }
    int rowsThatFit(int first, double available) const override
    {
        int count = 0;
        double used = 0;
        for (int row = first; row < rowCount(); ++row) {
            used += rowHeight(row);
            if (used > available && count > 0)
                break;
            ++count;
        }
        return count;
    }
    double paint(PageCanvas& canvas, double y, int first, int last) const override
    {
        for (int row = first; row < last; ++row)
            y = paintBlocks(m_rows[row], canvas, y);
        return y;
    }

private:
    QFont m_font;
    QFont m_nameFont;
    QList<QList<Block>> m_rows;
};

// One page's share of the receipt: a slice of the items, and whether the totals and the footer
// follow it.
struct PageSlice {
    int first = 0;
    int last = 0;
    bool tail = false;
};

// The receipt laid out for one canvas: the blocks above the items, the items, the blocks below
// them and the footer, then cut into pages.
class ReceiptLayout {
public:
    ReceiptLayout(const ReceiptDocument& document, const Style& style, const PageMetrics& canvas);

    // Everything one under the other, as a roll prints it.
    double contentHeight() const
    {
        double rows = m_items->rowCount() ? m_items->headerHeight() : 0;
        for (int r = 0; r < m_items->rowCount(); ++r)
            rows += m_items->rowHeight(r);
        return heightOf(m_intro) + rows + heightOf(m_tail) + heightOf(m_footer);
    }

    // The receipt cut into pages of the canvas's height; a receipt of more than one page keeps
    // room at the foot of each for its number.
    QList<PageSlice> pages(double pageHeight) const;
    void paintPage(PageCanvas& canvas, const QList<PageSlice>& pages, int index) const;

private:
    QList<Block> headingBlocks(const ReceiptDocument& document, const PageMetrics& canvas) const;
    QList<Block> detailBlocks(const ReceiptDocument& document, const PageMetrics& canvas) const;
    QList<Block> totalsBlocks(const ReceiptData& data, const PageMetrics& canvas) const;
    QList<Block> taxBlocks(const QList<Tax::SummaryRow>& rows, const PageMetrics& canvas) const;
    QList<Block> fiscalBlocks(const ReceiptFiscal& fiscal, const PageMetrics& canvas) const;
    QList<PageSlice> paginate(double pageHeight) const;

    Style m_style;
    double m_width = 0;
    QFont m_body;
    QFont m_note;
    QList<Block> m_intro;
    std::unique_ptr<ItemRows> m_items;
    QList<Block> m_tail;
    QList<Block> m_footer;
    QString m_continuation;
    double m_continuationHeight = 0;
    QFont m_pageNumberFont;
    double m_pageBand = 0; // room for "Page n of m" at the foot of every page
};

ReceiptLayout::ReceiptLayout(const ReceiptDocument& document, const Style& style, const PageMetrics& canvas)
    : m_style(style), m_width(canvas.width()), m_body(PageCanvas::font(style.bodyPt)),
      m_note(PageCanvas::font(style.notePt)),
      m_pageNumberFont(PageCanvas::font(style.roll ? style.notePt : 9))
{
    const ReceiptData& data = document.data();
    const double gap = canvas.pt(style.gapPt);
    const bool roll = style.roll;

    m_intro = headingBlocks(document, canvas);
    m_intro.append(space(roll ? gap / 2 : gap));
    if (roll) {
        m_intro.append(rule(canvas, m_width, true));
        m_intro.append(space(gap / 2));
    }
    m_intro.append(
        text(canvas, data.title, PageCanvas::font(style.titlePt, true), 0, m_width, Qt::AlignHCenter));
    if (!data.marks.isEmpty()) {
        m_intro.append(space(canvas.pt(roll ? 4 : 8)));
        m_intro.append(marksFrame(canvas, data.marks, PageCanvas::font(style.markPt, true), m_width));
    }
    m_intro.append(space(roll ? gap / 2 : gap));
    m_intro.append(detailBlocks(document, canvas));
    if (roll) {
        m_intro.append(rule(canvas, m_width, true));
        m_intro.append(space(gap / 3));
        m_items = std::make_unique<RollRows>(canvas, data.lines, style, m_width);
    } else {
        m_intro.append(space(gap));
        m_items = std::make_unique<TableRows>(canvas, data.lines, style, m_width);
    }

    m_tail.append(roll ? rule(canvas, m_width, true) : space(gap));
    m_tail.append(totalsBlocks(data, canvas));
    if (data.taxSummary)
        m_tail.append(taxBlocks(*data.taxSummary, canvas));
    if (data.fiscal)
        m_tail.append(fiscalBlocks(*data.fiscal, canvas));
    if (!data.notes.isEmpty()) {
        m_tail.append(space(roll ? gap / 2 : gap));
        for (const QString& note : data.notes)
            m_tail.append(text(canvas, note, m_body, 0, m_width, Qt::AlignLeft));
    }
    if (data.sale) {
        m_tail.append(space(roll ? gap / 2 : gap));
        m_tail.append(receiptBarcode(canvas, data.sale->receiptNumber, style, m_width));
    }

    const QString closing = data.closingLine.isEmpty() ? data.branding.thankYouLine : data.closingLine;
    const QString poweredBy = QStringLiteral("Powered by Quorvel Pharmacy Management System");
    if (roll) {
        m_footer.append(space(gap / 2));
        m_footer.append(rule(canvas, m_width, true));
        m_footer.append(space(gap / 2));
        m_footer.append(text(canvas, closing, m_body, 0, m_width, Qt::AlignHCenter));
        m_footer.append(space(canvas.pt(4)));
        m_footer.append(text(canvas, poweredBy, m_note, 0, m_width, Qt::AlignHCenter));
    } else {
        // The A4 footer stands at the bottom margin; the space above it is kept free.
        m_footer.append(space(gap));
        m_footer.append(text(canvas, closing, m_body, 0, m_width, Qt::AlignHCenter));
        m_footer.append(space(canvas.pt(10)));
        m_footer.append(text(canvas, poweredBy, m_note, 0, m_width, Qt::AlignHCenter));
    }
    m_continuation = QStringLiteral("%1 (continued)").arg(document.leftBlockLines().constFirst());
    m_continuationHeight = canvas.textHeight(m_continuation, m_note, m_width) + canvas.pt(10);
    m_pageBand = canvas.metrics(m_pageNumberFont).height() + canvas.pt(8);
}

QList<Block> ReceiptLayout::headingBlocks(const ReceiptDocument& document, const PageMetrics& canvas) const
{
    const ReceiptBranding& brand = document.data().branding;
    QList<Block> blocks;
    if (!brand.logo.isNull()) {
        const QSizeF size =
            QSizeF(brand.logo.size())
                .scaled(QSizeF(canvas.pt(m_style.logoPt.width()), canvas.pt(m_style.logoPt.height())),
                        Qt::KeepAspectRatio);
        const QImage logo = brand.logo;
        const double width = m_width;
        blocks.append({size.height() + canvas.pt(m_style.roll ? 4 : 8), [=](PageCanvas& c, double y) {
                           c.painter().drawImage(
                               QRectF((width - size.width()) / 2, y, size.width(), size.height()), logo);
                       }});
    }
    blocks.append(text(canvas, brand.companyName, PageCanvas::font(m_style.companyPt, true), 0, m_width,
                       Qt::AlignHCenter));
    if (!blank(brand.slogan)) {
        QFont italic = PageCanvas::font(m_style.sloganPt);
        italic.setItalic(true);
        blocks.append(text(canvas, brand.slogan, italic, 0, m_width, Qt::AlignHCenter));
    }
    for (const QString& line : {brand.address, brand.phoneLine, brand.email, brand.tinLine})
        if (!blank(line))
            blocks.append(text(canvas, line, m_body, 0, m_width, Qt::AlignHCenter));
    return blocks;
}

QList<Block> ReceiptLayout::detailBlocks(const ReceiptDocument& document, const PageMetrics& canvas) const
{
    const QStringList left = document.leftBlockLines();
    const QStringList right = document.rightBlockLines();
    QList<Block> blocks;
    if (m_style.roll) {
        // One column: the receipt's lines, then the payment and the cashier.
        for (const QString& line : left + right)
            blocks.append(text(canvas, line, m_body, 0, m_width, Qt::AlignLeft));
        return blocks;
    }
    // Two blocks pushed to the margins; long entries wrap inside their share of the width.
    const double leftWidth = m_width * 0.58;
    const double rightWidth = m_width - leftWidth - canvas.pt(12);
    double leftHeight = 0;
    for (const QString& line : left)
        leftHeight += canvas.textHeight(line, m_body, leftWidth);
    double rightHeight = 0;
    for (const QString& line : right)
        rightHeight += canvas.textHeight(line, m_body, rightWidth);
    const QFont body = m_body;
    const double width = m_width;
    blocks.append({std::max(leftHeight, rightHeight), [=](PageCanvas& c, double y) {
                       double ly = y;
                       for (const QString& line : left)
                           ly += c.drawText(line, body, 0, ly, leftWidth, Qt::AlignLeft);
                       double ry = y;
                       for (const QString& line : right)
                           ry += c.drawText(line, body, width - rightWidth, ry, rightWidth, Qt::AlignRight);
                   }});
    return blocks;
}

QList<Block> ReceiptLayout::totalsBlocks(const ReceiptData& data, const PageMetrics& canvas) const
{
    struct Row {
        QString label;
        double amount;
        QFont font;
    };
    const QFont totalFont = PageCanvas::font(m_style.totalPt, true);
    const QList<Row> above{{QStringLiteral("Subtotal: "), data.subtotal, m_body},
                           {QStringLiteral("Discount: "), data.discount, m_body}};
    const Row total{QStringLiteral("Total: "), data.total, totalFont};
    QList<Row> below;
    if (data.tendered) {
        below.append({QStringLiteral("Tendered: "), *data.tendered, m_body});
        below.append({QStringLiteral("Change: "), *data.tendered - data.total, m_body});
    }
    for (const ReceiptAmount& extra : data.extraAmounts)
        below.append({extra.label + QStringLiteral(": "), extra.amount, m_body});

    QList<Block> blocks;
    if (m_style.roll) {
        for (const Row& row : above)
            blocks.append(amountRow(canvas, row.label.trimmed(), Fmt::money2(row.amount), row.font, m_width));
        blocks.append(rule(canvas, m_width, false));
        blocks.append(
            amountRow(canvas, total.label.trimmed(), Fmt::money2(total.amount), total.font, m_width));
        for (const Row& row : below)
            blocks.append(amountRow(canvas, row.label.trimmed(), Fmt::money2(row.amount), row.font, m_width));
        return blocks;
    }

    // A4: one block aligned to the right margin, lines aligned right, a rule above the total.
    QList<Row> rows = above;
    rows.append(total);
    rows.append(below);
    double blockWidth = 0;
    for (const Row& row : rows)
        blockWidth = std::max(
            blockWidth, canvas.metrics(row.font).horizontalAdvance(row.label + Fmt::money2(row.amount)));
    blockWidth = std::min(blockWidth, m_width);
    const double x = m_width - blockWidth;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (i == above.size())
            blocks.append({canvas.pt(16), [=](PageCanvas& c, double y) {
                               QPen pen(Qt::black);
                               pen.setWidthF(c.pt(0.75));
                               c.painter().setPen(pen);
                               c.painter().drawLine(QPointF(x, y + c.pt(8)),
                                                    QPointF(x + blockWidth, y + c.pt(8)));
                               c.painter().setPen(Qt::black);
                           }});
        blocks.append(
            text(canvas, row.label + Fmt::money2(row.amount), row.font, x, blockWidth, Qt::AlignRight));
    }
    return blocks;
}

QList<Block> ReceiptLayout::taxBlocks(const QList<Tax::SummaryRow>& rows, const PageMetrics& canvas) const
{
    const double gap = canvas.pt(m_style.gapPt);
    QList<Block> blocks{space(m_style.roll ? gap / 2 : gap),
                        text(canvas, QStringLiteral("Tax Summary"), PageCanvas::font(m_style.bodyPt, true), 0,
                             m_width, Qt::AlignLeft)};
    double total = 0;
    for (const Tax::SummaryRow& row : rows) {
        // The rate beside a standard category's name, unless the name says it already.
        const QString rate = Tax::ratePercent(row.rate);
        QString name = row.name;
        if (row.treatment == Tax::Treatment::Standard && !row.name.contains(rate))
            name += QLatin1Char(' ') + rate;
        const QString net = QStringLiteral("net ") + Fmt::money2(row.net());
        const QString vat = QStringLiteral("VAT ") + Fmt::money2(row.tax);
        if (m_style.roll) { // the name over its net amount and VAT
            blocks.append(text(canvas, name, m_body, 0, m_width, Qt::AlignLeft));
            blocks.append(amountRow(canvas, QStringLiteral("  ") + net, vat, m_body, m_width));
        } else {
            blocks.append(amountRow(canvas, name + QStringLiteral(", ") + net, vat, m_body, m_width));
        }
        total += row.tax;
    }
    blocks.append(amountRow(canvas, QStringLiteral("Total VAT"),
                            Fmt::money2(std::llround(total * 100) / 100.0),
                            PageCanvas::font(m_style.bodyPt, true), m_width));
    return blocks;
}

QList<Block> ReceiptLayout::fiscalBlocks(const ReceiptFiscal& fiscal, const PageMetrics& canvas) const
{
    const double gap = canvas.pt(m_style.gapPt);
    const QFont bold = PageCanvas::font(m_style.bodyPt, true);
    QList<Block> blocks{space(m_style.roll ? gap / 2 : gap)};
    if (fiscal.isPending()) {
        blocks.append(
            text(canvas, QStringLiteral("Fiscal receipt pending"), bold, 0, m_width, Qt::AlignHCenter));
        return blocks;
    }
    // On a roll each label stands over its value, which is never broken.
    const QString between = m_style.roll ? QStringLiteral(":\n") : QStringLiteral(": ");
    blocks.append(text(canvas, QStringLiteral("Fiscal Document Number") + between + fiscal.fiscalNumber, bold,
                       0, m_width, Qt::AlignHCenter));
    if (!fiscal.verificationCode.isEmpty())
        blocks.append(text(canvas, QStringLiteral("Verification Code") + between + fiscal.verificationCode,
                           m_body, 0, m_width, Qt::AlignHCenter));
    if (const std::optional<QrCode> code = QrCode::encode(fiscal.qrText); code && !fiscal.qrText.isEmpty()) {
        // Large enough for a phone's camera on thermal paper: about a third of an A4 column.
        const double side =
            std::min(m_width, canvas.pt(m_style.roll ? (m_width < canvas.pt(150) ? 92 : 100) : 120));
        const double width = m_width;
        const QrCode qr = *code;
        blocks.append(space(canvas.pt(4)));
        blocks.append({side, [=](PageCanvas& c, double y) {
                           qr.paint(c.painter(), QRectF((width - side) / 2, y, side, side));
                       }});
    }
    return blocks;
}

QList<PageSlice> ReceiptLayout::paginate(double pageHeight) const
{
    const double introHeight = heightOf(m_intro);
    const double tailHeight = heightOf(m_tail) + heightOf(m_footer);
    auto sliceHeight = [&](int first, int last) {
        double h = m_items->headerHeight();
        for (int r = first; r < last; ++r)
            h += m_items->rowHeight(r);
        return h;
    };
    QList<PageSlice> slices;
    const int n = m_items->rowCount();
    double available = pageHeight - introHeight;
    int next = 0;
    while (true) {
        const int last = n == 0 ? 0 : next + m_items->rowsThatFit(next, available);
        if (last < n) {
            slices.append({next, last, false});
            next = last;
        } else if (sliceHeight(next, last) + tailHeight <= available) {
            slices.append({next, last, true});
            break;
        } else if (last - next > 1) {
            // Keep the last line with the totals rather than leave them alone on a page.
            slices.append({next, last - 1, false});
            next = last - 1;
        } else {
            slices.append({next, last, false});
            slices.append({last, last, true});
            break;
        }
        available = pageHeight - m_continuationHeight;
    }
    return slices;
}

QList<PageSlice> ReceiptLayout::pages(double pageHeight) const
{
    QList<PageSlice> slices = paginate(pageHeight);
    if (slices.size() > 1)
        slices = paginate(pageHeight - m_pageBand);
    return slices;
}

void ReceiptLayout::paintPage(PageCanvas& canvas, const QList<PageSlice>& pages, int p) const
{
    const bool numbered = pages.size() > 1;
    const double bottom = canvas.height() - (numbered ? m_pageBand : 0);
    QPainter& painter = canvas.painter();
    const PageSlice& page = pages[p];
    double y = 0;
    if (p == 0) {
        y = paintBlocks(m_intro, canvas, y);
    } else {
        painter.setPen(QColor::fromRgb(Palette::textSecondary));
        y += canvas.drawText(m_continuation, m_note, 0, y, m_width) + canvas.pt(10);
        painter.setPen(Qt::black);
    }
    // An empty A4 receipt still shows the table's heading row.
    if (page.first < page.last || (m_items->rowCount() == 0 && !m_style.roll))
        y = m_items->paint(canvas, y, page.first, page.last);
    if (page.tail) {
        y = paintBlocks(m_tail, canvas, y);
        paintBlocks(m_footer, canvas, m_style.roll ? y : bottom - heightOf(m_footer));
    }
    if (numbered) {
        painter.setPen(QColor::fromRgb(Palette::textSecondary));
        canvas.drawLine(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size()), m_pageNumberFont, 0,
                        canvas.height() - canvas.metrics(m_pageNumberFont).height(), m_width, Qt::AlignRight);
        painter.setPen(Qt::black);
    }
}

// The receipt laid out once for a resolution; any page painted from that.
class ReceiptPages final : public DocumentPages {
public:
    ReceiptPages(const ReceiptDocument& document, const PageMetrics& metrics)
        : m_layout(document, styleOf(document.paper()), metrics), m_pages(m_layout.pages(metrics.height()))
    {
    }
    int pageCount() const override { return int(m_pages.size()); }
    void paintPage(PageCanvas& canvas, int index) const override
    {
        m_layout.paintPage(canvas, m_pages, index);
    }

private:
    ReceiptLayout m_layout;
    QList<PageSlice> m_pages;
};

// The height of a roll for this receipt: its content at the PDF writer's resolution, with a
// little to spare for a printer that sets the text a shade taller.
double rollHeightMm(const ReceiptDocument& document)
{
    const Style style = styleOf(document.paper());
    const double widthMm = ReceiptPapers::widthMm(document.paper());
    const PageMetrics canvas(QPageLayout(QPageSize(QSizeF(widthMm, ReceiptPapers::maxRollMm),
                                                   QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                         QPageLayout::Portrait, style.marginsMm, QPageLayout::Millimeter),
                             PrintableDocument::pdfResolution);
    const ReceiptLayout layout(document, style, canvas);
    const double contentMm = layout.contentHeight() / canvas.pt(1) * 25.4 / 72.0;
    const double heightMm = contentMm * 1.03 + 2 + style.marginsMm.top() + style.marginsMm.bottom();
    return std::clamp(heightMm, widthMm + 1, ReceiptPapers::maxRollMm);
}

} // namespace

ReceiptDocument::ReceiptDocument(ReceiptData data, ReceiptPaper paper)
    : m_data(std::move(data)), m_paper(paper), m_printedAt(Clock::now())
{
    if (ReceiptPapers::isRoll(m_paper))
        m_rollHeightMm = rollHeightMm(*this);
}

QString ReceiptDocument::jobName(const ReceiptData& data)
{
    return QStringLiteral("Receipt_") + (data.sale ? data.sale->receiptNumber : QStringLiteral("Preview"));
}

QStringList ReceiptDocument::leftBlockLines() const
{
    QStringList lines;
    lines << QStringLiteral("Receipt #: ") +
                 (m_data.sale ? m_data.sale->receiptNumber : QStringLiteral("PREVIEW"));
    lines << QStringLiteral("Date: ") +
                 Fmt::date(m_data.sale ? m_data.sale->saleDate : m_printedAt, Fmt::Pattern::DateTime);
    if (!blank(m_data.customerName))
        lines << QStringLiteral("Customer: ") + m_data.customerName;
    if (!blank(m_data.customerPhone))
        lines << QStringLiteral("Phone: ") + m_data.customerPhone;
    return lines;
}

QStringList ReceiptDocument::rightBlockLines() const
{
    const bool named = m_data.cashierName && !blank(*m_data.cashierName);
    return {QStringLiteral("Payment: ") + m_data.paymentMethod,
            QStringLiteral("Served by: ") + (named ? *m_data.cashierName : QStringLiteral("Cashier"))};
}

QPageLayout ReceiptDocument::pageLayout() const
{
    if (!ReceiptPapers::isRoll(m_paper))
        return PrintableDocument::pageLayout();
    const Style style = styleOf(m_paper);
    const QPageSize size = ReceiptPapers::pageSize(m_paper, m_rollHeightMm);
    return QPageLayout(size, QPageLayout::Portrait, style.marginsMm, QPageLayout::Millimeter);
}

std::unique_ptr<DocumentPages> ReceiptDocument::layOut(const PageMetrics& metrics, WorkProgress*) const
{
    return std::make_unique<ReceiptPages>(*this, metrics);
}
