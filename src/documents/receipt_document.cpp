#include "documents/receipt_document.h"

#include "documents/page_canvas.h"
#include "documents/paged_table.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "util/palette.h"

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

void ReceiptDocument::paint(QPagedPaintDevice& device) const
{
    PageCanvas canvas(device);
    if (!canvas.isActive())
        return;
    QPainter& painter = canvas.painter();
    const double width = canvas.width();
    const QFont body = PageCanvas::font(BodyPt);
    const QFont note = PageCanvas::font(NotePt);
    const ReceiptBranding& brand = m_data.branding;

    // Heading block, centred.
    QList<TextLine> heading{{brand.companyName, PageCanvas::font(24, true)}};
    if (!blank(brand.slogan)) {
        QFont italic = PageCanvas::font(11);
        italic.setItalic(true);
        heading.append({brand.slogan, italic});
    }
    for (const QString& text : {brand.address, brand.phoneLine, brand.email, brand.tinLine})
        if (!blank(text))
            heading.append({text, body});
    QSizeF logoSize;
    if (!brand.logo.isNull()) {
        logoSize =
            brand.logo.size().scaled(QSizeF(canvas.pt(160), canvas.pt(64)).toSize(), Qt::KeepAspectRatio);
    }
    const QFont titleFont = PageCanvas::font(18, true);
    const QString title = QStringLiteral("SALES RECEIPT");
    double headingHeight = logoSize.isEmpty() ? 0 : logoSize.height() + canvas.pt(8);
    for (const TextLine& line : heading)
        headingHeight += canvas.textHeight(line.text, line.font, width);
    headingHeight += canvas.pt(20) + canvas.textHeight(title, titleFont, width);

    // The two blocks under the heading share the width; long entries wrap inside their half.
    const double leftWidth = width * 0.58;
    const double rightWidth = width - leftWidth - canvas.pt(12);
    const QStringList left = leftBlockLines();
    const QStringList right = rightBlockLines();
    double leftHeight = 0;
    for (const QString& text : left)
        leftHeight += canvas.textHeight(text, body, leftWidth);
    double rightHeight = 0;
    for (const QString& text : right)
        rightHeight += canvas.textHeight(text, body, rightWidth);
    const double introHeight =
        headingHeight + canvas.pt(20) + std::max(leftHeight, rightHeight) + canvas.pt(20);

    // Item table.
    auto rows = std::make_shared<QList<QStringList>>();
    rows->reserve(m_data.lines.size());
    for (const ReceiptLine& line : m_data.lines)
        rows->append({line.name, QString::number(line.quantity),
                      QStringLiteral("UGX ") + fmt::shortestDouble(line.unitPrice),
                      QStringLiteral("UGX ") + fmt::shortestDouble(line.totalPrice)});
    PagedTable table({{QStringLiteral("Item"), Qt::AlignLeft, 4},
                      {QStringLiteral("Qty"), Qt::AlignRight, 1.2},
                      {QStringLiteral("Unit Price"), Qt::AlignRight, 2.4},
                      {QStringLiteral("Total"), Qt::AlignRight, 2.4}},
                     rows,
                     {PageCanvas::font(BodyPt, true), body, 4, 0.75, QColor::fromRgb(Palette::darkGrey),
                      QColor::fromRgb(Palette::border)});
    table.layout(canvas, width);
    auto sliceHeight = [&](int first, int last) {
        double h = table.headerHeight();
        for (int r = first; r < last; ++r)
            h += table.rowHeight(r);
        return h;
    };

    // Totals, aligned right, and the footer.
    const QFont totalFont = PageCanvas::font(18, true);
    const QList<TextLine> totals{{QStringLiteral("Subtotal: ") + fmt::money2(m_data.subtotal), body},
                                 {QStringLiteral("Discount: ") + fmt::money2(m_data.discount), body},
                                 {QStringLiteral("Total: ") + fmt::money2(m_data.total), totalFont}};
    double totalsWidth = 0;
    for (const TextLine& line : totals)
        totalsWidth = std::max(totalsWidth, canvas.metrics(line.font).horizontalAdvance(line.text));
    totalsWidth = std::min(totalsWidth, width);
    const double ruleSpace = canvas.pt(8);
    double totalsHeight = 2 * ruleSpace;
    for (const TextLine& line : totals)
        totalsHeight += canvas.textHeight(line.text, line.font, totalsWidth);
    const QString poweredBy = QStringLiteral("Powered by Quorvel Pharmacy Management System");
    const double footerHeight = canvas.textHeight(brand.thankYouLine, body, width) + canvas.pt(10) +
                                canvas.textHeight(poweredBy, note, width);
    const double tailHeight = canvas.pt(20) + totalsHeight + canvas.pt(20) + footerHeight;

    const QString continuation = QStringLiteral("%1 (continued)").arg(left.first());
    const double continuationHeight = canvas.textHeight(continuation, note, width) + canvas.pt(10);
    const QFont pageNumberFont = PageCanvas::font(9);
    const double pageBand = canvas.metrics(pageNumberFont).height() + canvas.pt(8);

    auto paginate = [&](double band) {
        QList<PageSlice> pages;
        const int n = table.rowCount();
        double available = canvas.height() - band - introHeight;
        int next = 0;
        while (true) {
            const int last = n == 0 ? 0 : next + table.rowsThatFit(next, available);
            if (last < n) {
                pages.append({next, last, false});
                next = last;
            } else if (sliceHeight(next, last) + tailHeight <= available) {
                pages.append({next, last, true});
                break;
            } else if (last - next > 1) {
                // Keep the last line with the totals rather than leave them alone on a page.
                pages.append({next, last - 1, false});
                next = last - 1;
            } else {
                pages.append({next, last, false});
                pages.append({last, last, true});
                break;
            }
            available = canvas.height() - band - continuationHeight;
        }
        return pages;
    };
    QList<PageSlice> pages = paginate(0);
    if (pages.size() > 1)
        pages = paginate(pageBand);
    const double bottom = canvas.height() - (pages.size() > 1 ? pageBand : 0);

    for (int p = 0; p < pages.size(); ++p) {
        const PageSlice& page = pages[p];
        if (p > 0)
            canvas.newPage();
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
            painter.setPen(QColor::fromRgb(Palette::textSecondary));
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
            painter.setPen(QColor::fromRgb(Palette::textSecondary));
            canvas.drawLine(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size()), pageNumberFont, 0,
                            canvas.height() - canvas.metrics(pageNumberFont).height(), width, Qt::AlignRight);
            painter.setPen(Qt::black);
        }
    }
}
