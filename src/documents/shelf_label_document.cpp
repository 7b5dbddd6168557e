#include "documents/shelf_label_document.h"

#include "database/pack_levels.h"
#include "documents/code128.h"
#include "documents/page_canvas.h"
#include "util/formatting.h"

#include <QPageSize>
#include <QPagedPaintDevice>

namespace {

// Sizes of a label and its texts, in millimetres and points.
struct LabelStyle {
    double widthMm;
    double heightMm;
    double paddingMm;
    double nameSize;
    double priceSize;
    double smallSize;
    double maxModuleMm; // the narrowest bar at most this wide, so short codes stay compact
};

// 3 x 70 mm fill the A4 width; 8 x 37 mm leave half a millimetre above and below.
constexpr LabelStyle sheetStyle{70, 37, 4, 10, 11, 7, 0.5};
constexpr double sheetTopMm = 0.5;
constexpr LabelStyle printerStyle{50, 30, 2, 8, 9, 6, 0.4};

const LabelStyle& styleOf(LabelLayout layout)
{
    return layout == LabelLayout::A4Sheet ? sheetStyle : printerStyle;
}

double mmToPt(double mm)
{
    return mm * 72.0 / 25.4;
}

void paintLabel(PageCanvas& canvas, const ShelfLabel& label, const LabelStyle& style, double left, double top)
{
    const double pad = canvas.pt(mmToPt(style.paddingMm));
    const double x = left + pad;
    const double width = canvas.pt(mmToPt(style.widthMm)) - 2 * pad;
    const double bottom = top + canvas.pt(mmToPt(style.heightMm)) - pad;
    double y = top + pad;

    const QFont nameFont = PageCanvas::font(style.nameSize, true);
    const QFontMetricsF nameMetrics = canvas.metrics(nameFont);
    canvas.drawLine(nameMetrics.elidedText(label.name, Qt::ElideRight, width), nameFont, x, y, width);
    y += nameMetrics.height();

    const QFont priceFont = PageCanvas::font(style.priceSize, true);
    const QFont smallFont = PageCanvas::font(style.smallSize);
    const QFontMetricsF priceMetrics = canvas.metrics(priceFont);
    const QFontMetricsF smallMetrics = canvas.metrics(smallFont);
    const QString price = Fmt::money(label.price);
    const double priceWidth = priceMetrics.horizontalAdvance(price);
    canvas.drawLine(price, priceFont, x, y, width, Qt::AlignRight);
    canvas.drawLine(smallMetrics.elidedText(label.unit, Qt::ElideRight, width - priceWidth - pad), smallFont,
                    x, y + priceMetrics.ascent() - smallMetrics.ascent(), width);
    y += priceMetrics.height();

    const QString expiry = QStringLiteral("Exp ") + Fmt::date(label.expiryDate, Fmt::Pattern::Date);
    const double expiryWidth = smallMetrics.horizontalAdvance(expiry);
    canvas.drawLine(smallMetrics.elidedText(QStringLiteral("Batch ") + label.batchNumber, Qt::ElideRight,
                                            width - expiryWidth - pad),
                    smallFont, x, y, width);
    canvas.drawLine(expiry, smallFont, x, y, width, Qt::AlignRight);
    y += smallMetrics.height() + canvas.pt(1);

    if (label.barcode.isEmpty())
        return;
    const double textTop = bottom - smallMetrics.height();
    canvas.drawLine(label.barcode, smallFont, x, textTop, width, Qt::AlignHCenter);
    const double barsHeight = textTop - y;
    if (barsHeight <= 0)
        return;
    try {
        const Code128 symbol(label.barcode);
        const double barsWidth = std::min(width, canvas.pt(mmToPt(symbol.modules() * style.maxModuleMm)));
        symbol.paint(canvas.painter(), QRectF(x + (width - barsWidth) / 2, y, barsWidth, barsHeight));
    } catch (const BarcodeError&) {
        // A maker's barcode Code 128 cannot carry: the label keeps the code as text only.
    }
}

} // namespace

ShelfLabel ShelfLabel::fromDrug(const Drug& drug, int level)
{
    ShelfLabel label{.name = drug.name,
                     .unit = drug.unit,
                     .price = drug.sellingPrice,
                     .batchNumber = drug.batchNumber,
                     .expiryDate = drug.expiryDate,
                     .barcode = drug.barcode.value_or(QString()).trimmed()};
    const PackLevels units = PackLevels::of(drug);
    if (const PackLevel* pack = units.level(level); pack && level > 0) {
        label.unit = QStringLiteral("%1 of %2 %3")
                         .arg(pack->name)
                         .arg(pack->size)
                         .arg(Units::shortName(units.base().name));
        label.price = pack->price;
        label.barcode = pack->barcode.value_or(QString());
    }
    return label;
}

ShelfLabelDocument::ShelfLabelDocument(QList<ShelfLabel> labels, LabelLayout layout, int copies)
    : m_labels(std::move(labels)), m_layout(layout), m_copies(std::max(1, copies))
{
}

QPageLayout ShelfLabelDocument::pageLayout() const
{
    if (m_layout == LabelLayout::A4Sheet) {
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, sheetTopMm, 0, 0),
                           QPageLayout::Millimeter);
    }
    const QPageSize size(QSizeF(printerStyle.widthMm, printerStyle.heightMm), QPageSize::Millimeter,
                         QStringLiteral("Label 50 x 30 mm"), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

namespace {

// Pages are painted straight from the labels: nothing to measure ahead.
class ShelfLabelPages final : public DocumentPages {
public:
    explicit ShelfLabelPages(const ShelfLabelDocument& document) : m_document(document) {}
    int pageCount() const override { return m_document.pageCount(); }
    void paintPage(PageCanvas& canvas, int index) const override { m_document.paintPage(canvas, index); }

private:
    const ShelfLabelDocument m_document; // a copy: the pages may outlive the caller's document
};

} // namespace

std::unique_ptr<DocumentPages> ShelfLabelDocument::layOut(const PageMetrics&, WorkProgress*) const
{
    return std::make_unique<ShelfLabelPages>(*this);
}

int ShelfLabelDocument::pageCount() const
{
    const int perPage = m_layout == LabelLayout::A4Sheet ? sheetColumns * sheetRows : 1;
    return std::max(1, (labelCount() + perPage - 1) / perPage);
}

void ShelfLabelDocument::paintPage(PageCanvas& canvas, int index) const
{
    const LabelStyle& style = styleOf(m_layout);
    const int perPage = m_layout == LabelLayout::A4Sheet ? sheetColumns * sheetRows : 1;
    const double labelWidth = canvas.pt(mmToPt(style.widthMm));
    const double labelHeight = canvas.pt(mmToPt(style.heightMm));
    const int first = index * perPage;
    const int last = std::min(first + perPage, labelCount());
    for (int n = first; n < last; ++n) {
        // Each label is repeated `copies` times in a row.
        const ShelfLabel& label = m_labels[n / m_copies];
        const int slot = n - first;
        const int column = slot % sheetColumns;
        const int row = slot / sheetColumns;
        const double left = m_layout == LabelLayout::A4Sheet ? column * labelWidth : 0;
        const double top = m_layout == LabelLayout::A4Sheet ? row * labelHeight : 0;
        paintLabel(canvas, label, style, left, top);
    }
}
