#include "documents/receipt_document.h"

#include "documents/page_canvas.h"
#include "documents/page_metrics.h"
#include "documents/paged_table.h"
#include "util/clock.h"
#include "util/formatting.h"

#include <QPagedPaintDevice>
#include <algorithm>

namespace {

constexpr double BodyPt = 12;
constexpr double NotePt = 10;

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

struct TextLine {
    QString text;
    QFont font;
};

// One page's share of the receipt: a slice of the item table, and whether the totals and the
// footer follow it.
struct PageSlice {
    int first = 0;
    int last = 0;
    bool tail = false;
};

} // namespace

ReceiptBranding ReceiptBranding::fromSettings(const CompanySettings& company, const ReceiptSettings& receipt,
                                              const QImage& logo)
{
    ReceiptBranding b;
    b.companyName = company.companyName;
    b.address = company.address;
    b.phoneLine = QStringLiteral("Tel: ") + company.phone;
    b.email = company.email;
    if (receipt.printSlogan)
        b.slogan = company.slogan;
    if (receipt.printTin && !blank(company.tin))
        b.tinLine = QStringLiteral("TIN: ") + company.tin;
    if (receipt.printLogo)
        b.logo = logo;
    b.thankYouLine = receipt.receiptFooter;
    return b;
}

ReceiptDocument::ReceiptDocument(ReceiptData data) : m_data(std::move(data)), m_printedAt(Clock::now()) {}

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
                 fmt::date(m_data.sale ? m_data.sale->saleDate : m_printedAt, fmt::pattern::DateTime);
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

namespace {

// The receipt laid out: everything measured once, then any page painted from it.
class ReceiptPages final : public DocumentPages {
public:
    ReceiptPages(const ReceiptDocument& document, const PageMetrics& canvas);
    int pageCount() const override { return int(pages.size()); }
    void paintPage(PageCanvas& canvas, int index) const override;

private:
    ReceiptBranding brand;
    double width;
    QFont body;
    QFont note;
    QList<TextLine> heading;
    QSizeF logoSize;
    QFont titleFont;
    const QString title = QStringLiteral("SALES RECEIPT");
    double leftWidth = 0;
    double rightWidth = 0;
    QStringList left;
    QStringList right;
    PagedTable table{{}, nullptr, {}};
    QList<TextLine> totals;
    double totalsWidth = 0;
    double ruleSpace = 0;
    const QString poweredBy = QStringLiteral("Powered by Quorvel Pharmacy Management System");
    double footerHeight = 0;
    QString continuation;
    QFont pageNumberFont;
    QList<PageSlice> pages;
    double bottom = 0;
};

} // namespace

ReceiptPages::ReceiptPages(const ReceiptDocument& document, const PageMetrics& canvas)
    : brand(document.data().branding), width(canvas.width()), body(PageCanvas::font(BodyPt)),
      note(PageCanvas::font(NotePt))
{

    // Heading block, centred.
    heading = {{brand.companyName, PageCanvas::font(24, true)}};
    if (!blank(brand.slogan)) {
        QFont italic = PageCanvas::font(11);
        italic.setItalic(true);
        heading.append({brand.slogan, italic});
    }
    for (const QString& text : {brand.address, brand.phoneLine, brand.email, brand.tinLine})
        if (!blank(text))
            heading.append({text, body});
    if (!brand.logo.isNull()) {
        logoSize =
            brand.logo.size().scaled(QSizeF(canvas.pt(160), canvas.pt(64)).toSize(), Qt::KeepAspectRatio);
    }
    titleFont = PageCanvas::font(18, true);
    double headingHeight = logoSize.isEmpty() ? 0 : logoSize.height() + canvas.pt(8);
    for (const TextLine& line : heading)
        headingHeight += canvas.textHeight(line.text, line.font, width);
    headingHeight += canvas.pt(20) + canvas.textHeight(title, titleFont, width);

    // The two blocks under the heading share the width; long entries wrap inside their half.
    leftWidth = width * 0.58;
    rightWidth = width - leftWidth - canvas.pt(12);
    left = document.leftBlockLines();
    right = document.rightBlockLines();
    double leftHeight = 0;
    for (const QString& text : left)
        leftHeight += canvas.textHeight(text, body, leftWidth);
    double rightHeight = 0;
    for (const QString& text : right)
        rightHeight += canvas.textHeight(text, body, rightWidth);
    const double introHeight =
        headingHeight + canvas.pt(20) + std::max(leftHeight, rightHeight) + canvas.pt(20);

    // Item table.
    auto rows = std::make_shared<TextTable>(4);
    for (const ReceiptLine& line : document.data().lines)
        rows->append(QStringList{line.name, QString::number(line.quantity),
                      QStringLiteral("UGX ") + fmt::shortestDouble(line.unitPrice),
                      QStringLiteral("UGX ") + fmt::shortestDouble(line.totalPrice)});
    table = PagedTable(
        {{QStringLiteral("Item"), Qt::AlignLeft, 4},
         {QStringLiteral("Qty"), Qt::AlignRight, 1.2},
         {QStringLiteral("Unit Price"), Qt::AlignRight, 2.4},
         {QStringLiteral("Total"), Qt::AlignRight, 2.4}},
        rows,
        {PageCanvas::font(BodyPt, true), body, 4, 0.75, QColor(0x42, 0x42, 0x42), QColor(0xE0, 0xE0, 0xE0)});
    table.layout(canvas, width);
    auto sliceHeight = [&](int first, int last) {
        double h = table.headerHeight();
        for (int r = first; r < last; ++r)
            h += table.rowHeight(r);
        return h;
    };

    // Totals, aligned right, and the footer.
    const QFont totalFont = PageCanvas::font(18, true);
    totals = {{QStringLiteral("Subtotal: ") + fmt::money2(document.data().subtotal), body},
                                 {QStringLiteral("Discount: ") + fmt::money2(document.data().discount), body},
                                 {QStringLiteral("Total: ") + fmt::money2(document.data().total), totalFont}};
    totalsWidth = 0;
    for (const TextLine& line : totals)
        totalsWidth = std::max(totalsWidth, canvas.metrics(line.font).horizontalAdvance(line.text));
    totalsWidth = std::min(totalsWidth, width);
    ruleSpace = canvas.pt(8);
    double totalsHeight = 2 * ruleSpace;
    for (const TextLine& line : totals)
        totalsHeight += canvas.textHeight(line.text, line.font, totalsWidth);
    footerHeight = canvas.textHeight(brand.thankYouLine, body, width) + canvas.pt(10) +
                                canvas.textHeight(poweredBy, note, width);
    const double tailHeight = canvas.pt(20) + totalsHeight + canvas.pt(20) + footerHeight;

    continuation = QStringLiteral("%1 (continued)").arg(left.first());
    const double continuationHeight = canvas.textHeight(continuation, note, width) + canvas.pt(10);
    pageNumberFont = PageCanvas::font(9);
    const double pageBand = canvas.metrics(pageNumberFont).height() + canvas.pt(8);

    auto paginate = [&](double band) {
        QList<PageSlice> slices;
        const int n = table.rowCount();
        double available = canvas.height() - band - introHeight;
        int next = 0;
        while (true) {
            const int last = n == 0 ? 0 : next + table.rowsThatFit(next, available);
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
            available = canvas.height() - band - continuationHeight;
        }
        return slices;
    };
    pages = paginate(0);
    if (pages.size() > 1)
        pages = paginate(pageBand);
    bottom = canvas.height() - (pages.size() > 1 ? pageBand : 0);
}

void ReceiptPages::paintPage(PageCanvas& canvas, int p) const
{
    QPainter& painter = canvas.painter();
    {
        const PageSlice& page = pages[p];
        double y = 0;
        if (p == 0) {
            if (!logoSize.isEmpty()) {
                painter.drawImage(
                    QRectF((width - logoSize.width()) / 2, y, logoSize.width(), logoSize.height()),
                    brand.logo);
                y += logoSize.height() + canvas.pt(8);
            }
            for (const TextLine& line : heading)
                y += canvas.drawText(line.text, line.font, 0, y, width, Qt::AlignHCenter);
            y += canvas.pt(20);
            y += canvas.drawText(title, titleFont, 0, y, width, Qt::AlignHCenter);
            y += canvas.pt(20);
            double ly = y;
            for (const QString& text : left)
                ly += canvas.drawText(text, body, 0, ly, leftWidth, Qt::AlignLeft);
            double ry = y;
            for (const QString& text : right)
                ry += canvas.drawText(text, body, width - rightWidth, ry, rightWidth, Qt::AlignRight);
            y = std::max(ly, ry) + canvas.pt(20);
        } else {
            painter.setPen(QColor(0x61, 0x61, 0x61));
            y += canvas.drawText(continuation, note, 0, y, width) + canvas.pt(10);
            painter.setPen(Qt::black);
        }
        if (page.first < page.last || table.rowCount() == 0)
            y = table.paint(canvas, 0, y, page.first, page.last);

        if (page.tail) {
            y += canvas.pt(20);
            const double x = width - totalsWidth;
            y += canvas.drawText(totals[0].text, totals[0].font, x, y, totalsWidth, Qt::AlignRight);
            y += canvas.drawText(totals[1].text, totals[1].font, x, y, totalsWidth, Qt::AlignRight);
            QPen rule(Qt::black);
            rule.setWidthF(canvas.pt(0.75));
            painter.setPen(rule);
            painter.drawLine(QPointF(x, y + ruleSpace), QPointF(width, y + ruleSpace));
            painter.setPen(Qt::black);
            y += 2 * ruleSpace;
            canvas.drawText(totals[2].text, totals[2].font, x, y, totalsWidth, Qt::AlignRight);

            double fy = bottom - footerHeight;
            fy += canvas.drawText(brand.thankYouLine, body, 0, fy, width, Qt::AlignHCenter) + canvas.pt(10);
            canvas.drawText(poweredBy, note, 0, fy, width, Qt::AlignHCenter);
        }
        if (pages.size() > 1) {
            painter.setPen(QColor(0x61, 0x61, 0x61));
            canvas.drawLine(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size()), pageNumberFont, 0,
                            canvas.height() - canvas.metrics(pageNumberFont).height(), width, Qt::AlignRight);
            painter.setPen(Qt::black);
        }
    }
}

std::unique_ptr<DocumentPages> ReceiptDocument::layOut(const PageMetrics& metrics, WorkProgress*) const
{
    return std::make_unique<ReceiptPages>(*this, metrics);
}
