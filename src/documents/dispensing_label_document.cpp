#include "documents/dispensing_label_document.h"

#include "documents/page_canvas.h"
#include "util/formatting.h"

#include <QPageSize>
#include <array>

namespace {

struct PaperStyle {
    LabelPaper paper;
    const char* key;
    const char* label;
    double widthMm;
    double heightMm;
    double paddingMm;
    double textScale; // the texts' sizes against the 50 x 30 mm label's
};

// The A4 sheet is the common 2 x 7 layout of 99.1 x 38.1 mm labels (15.1 mm from the top, 4.7 mm
// from the left, 2.5 mm between the columns).
constexpr double sheetTopMm = 15.1;
constexpr double sheetLeftMm = 4.7;
constexpr double sheetGapMm = 2.5;

const std::array<PaperStyle, 4> styles{{
    {LabelPaper::Label50x30, "label50x30", "Label 50 \u00d7 30 mm", 50, 30, 1.8, 1.0},
    {LabelPaper::Roll58, "roll58", "58 mm roll", 58, 40, 2.5, 1.15},
    {LabelPaper::Roll80, "roll80", "80 mm roll", 80, 50, 3, 1.4},
    {LabelPaper::A4Sheet, "a4sheet", "A4 sheet (2 \u00d7 7 labels)", 99.1, 38.1, 2.5, 1.25},
}};

const PaperStyle& styleOf(LabelPaper paper)
{
    for (const PaperStyle& style : styles)
        if (style.paper == paper)
            return style;
    return styles[0];
}

double mmToPt(double mm)
{
    return mm * 72.0 / 25.4;
}

QString drugLine(const DispensingLabel& label)
{
    QStringList parts{label.drugName};
    // A name that already says its strength ("Paracetamol 500mg") is not told it twice.
    const QString compactName = QString(label.drugName).remove(QLatin1Char(' ')).toLower();
    const QString compactStrength = QString(label.strength).remove(QLatin1Char(' ')).toLower();
    if (!label.strength.trimmed().isEmpty() && !compactName.contains(compactStrength))
        parts << label.strength.trimmed();
    if (!label.doseForm.trimmed().isEmpty())
        parts << label.doseForm.trimmed();
    return parts.join(QLatin1Char(' '));
}

QString quantityLine(const DispensingLabel& label)
{
    QString text = QStringLiteral("Qty: ") + Fmt::grouped(double(label.quantity));
    const QString unit = label.unit.trimmed();
    if (!unit.isEmpty() && unit.compare(QLatin1String("piece"), Qt::CaseInsensitive) != 0)
        text += QLatin1Char(' ') + unit;
    return text;
}

// Lays one label out in the box at the scale; paints it when `paint` is set. Gives the height it
// takes.
double layOutLabel(PageCanvas& canvas, const DispensingLabel& label, QRectF box, double scale, bool paint)
{
    const auto font = [scale](double size, bool bold) { return PageCanvas::font(size * scale, bold); };
    const double width = box.width();
    const double x = box.left();
    double y = box.top();
    const auto text = [&](const QString& value, const QFont& f, Qt::Alignment alignment = Qt::AlignLeft) {
        const double used =
            paint ? canvas.drawText(value, f, x, y, width, alignment) : canvas.textHeight(value, f, width);
        y += used;
    };

    // The pharmacy above a rule.
    QString pharmacy = label.pharmacyName.trimmed();
    if (!label.pharmacyPhone.trimmed().isEmpty())
        // The number wraps as a whole, never between its groups of digits.
        pharmacy += QStringLiteral("  Tel:\u00a0") +
                    label.pharmacyPhone.trimmed().replace(QLatin1Char(' '), QChar::Nbsp);
    text(pharmacy, font(5.5, true), Qt::AlignHCenter);
    if (paint) {
        QPen pen(Qt::black);
        pen.setWidthF(canvas.pt(0.5));
        canvas.painter().setPen(pen);
        canvas.painter().drawLine(QPointF(x, y + canvas.pt(0.5)), QPointF(x + width, y + canvas.pt(0.5)));
    }
    y += canvas.pt(1.5 * scale);

    // The patient, and the date at the right.
    const QFont patientFont = font(7, true);
    const QFont smallFont = font(6, false);
    const QFontMetricsF patient = canvas.metrics(patientFont);
    const QFontMetricsF small = canvas.metrics(smallFont);
    const QString date = Fmt::date(label.date, Fmt::Pattern::Date);
    const double dateWidth = small.horizontalAdvance(date);
    if (paint) {
        canvas.drawLine(
            patient.elidedText(label.patientName, Qt::ElideRight, width - dateWidth - canvas.pt(3)),
            patientFont, x, y, width);
        canvas.drawLine(date, smallFont, x, y + patient.ascent() - small.ascent(), width, Qt::AlignRight);
    }
    y += patient.height();

    // The drug and its quantity.
    text(drugLine(label), font(7.5, true));
    text(quantityLine(label), smallFont);
    y += canvas.pt(1 * scale);
    // The directions: the reason for the label.
    text(label.directions, font(8, true));
    if (!label.warning.trimmed().isEmpty()) {
        y += canvas.pt(0.5 * scale);
        QFont warningFont = font(6, true);
        warningFont.setItalic(true);
        text(label.warning.trimmed(), warningFont);
    }
    // "Keep out of reach of children" stands at the foot of the label.
    const QFont childFont = font(6, true);
    const double childHeight = canvas.metrics(childFont).height();
    const double needed = y - box.top() + canvas.pt(1 * scale) + childHeight;
    if (paint)
        canvas.drawLine(DispensingLabelDocument::childWarning, childFont, x,
                        std::max(y + canvas.pt(1 * scale), box.bottom() - childHeight), width,
                        Qt::AlignHCenter);
    return needed;
}

void paintLabel(PageCanvas& canvas, const DispensingLabel& label, const PaperStyle& style, double left,
                double top)
{
    const double pad = canvas.pt(mmToPt(style.paddingMm));
    const QRectF box(left + pad, top + pad, canvas.pt(mmToPt(style.widthMm)) - 2 * pad,
                     canvas.pt(mmToPt(style.heightMm)) - 2 * pad);
    // The largest text that fits, down to a least that a label printer still prints legibly.
    double scale = style.textScale;
    const double least = style.textScale * 0.6;
    while (scale > least && layOutLabel(canvas, label, box, scale, false) > box.height())
        scale -= 0.05 * style.textScale;
    layOutLabel(canvas, label, box, std::max(scale, least), true);
}

} // namespace

namespace LabelPapers {

QList<LabelPaper> all()
{
    QList<LabelPaper> out;
    for (const PaperStyle& style : styles)
        out << style.paper;
    return out;
}

QString label(LabelPaper paper)
{
    return QString::fromUtf8(styleOf(paper).label);
}

QString key(LabelPaper paper)
{
    return QString::fromLatin1(styleOf(paper).key);
}

std::optional<LabelPaper> fromKey(const QString& key)
{
    for (const PaperStyle& style : styles)
        if (key == QLatin1String(style.key))
            return style.paper;
    return std::nullopt;
}

} // namespace LabelPapers

DispensingLabelDocument::DispensingLabelDocument(QList<DispensingLabel> labels, LabelPaper paper)
    : m_labels(std::move(labels)), m_paper(paper)
{
}

QPageLayout DispensingLabelDocument::pageLayout() const
{
    if (m_paper == LabelPaper::A4Sheet) {
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                           QMarginsF(sheetLeftMm, sheetTopMm, 0, 0), QPageLayout::Millimeter);
    }
    const PaperStyle& style = styleOf(m_paper);
    const QPageSize size(QSizeF(style.widthMm, style.heightMm), QPageSize::Millimeter,
                         QString::fromUtf8(style.label), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

namespace {

class LabelPages final : public DocumentPages {
public:
    explicit LabelPages(const DispensingLabelDocument& document) : m_document(document) {}
    int pageCount() const override { return m_document.pageCount(); }
    void paintPage(PageCanvas& canvas, int index) const override { m_document.paintPage(canvas, index); }

private:
    const DispensingLabelDocument m_document; // a copy: the pages may outlive the caller's document
};

} // namespace

std::unique_ptr<DocumentPages> DispensingLabelDocument::layOut(const PageMetrics&, WorkProgress*) const
{
    return std::make_unique<LabelPages>(*this);
}

int DispensingLabelDocument::pageCount() const
{
    const int perPage = m_paper == LabelPaper::A4Sheet ? sheetColumns * sheetRows : 1;
    return std::max(1, int((m_labels.size() + perPage - 1) / perPage));
}

void DispensingLabelDocument::paintPage(PageCanvas& canvas, int index) const
{
    const PaperStyle& style = styleOf(m_paper);
    const bool sheet = m_paper == LabelPaper::A4Sheet;
    const int perPage = sheet ? sheetColumns * sheetRows : 1;
    const double pitchX = canvas.pt(mmToPt(style.widthMm + sheetGapMm));
    const double pitchY = canvas.pt(mmToPt(style.heightMm));
    const qsizetype first = qsizetype(index) * perPage;
    const qsizetype last = std::min<qsizetype>(first + perPage, m_labels.size());
    for (qsizetype n = first; n < last; ++n) {
        const qsizetype slot = n - first;
        const double left = sheet ? double(slot % sheetColumns) * pitchX : 0;
        const double top = sheet ? double(slot / sheetColumns) * pitchY : 0;
        paintLabel(canvas, m_labels[n], style, left, top);
    }
}
