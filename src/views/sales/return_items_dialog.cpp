#include "views/sales/return_items_dialog.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/pack_levels.h"
#include "services/app_context.h"
#include "util/formatting.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>

namespace {

// The lines of the sale, as tall as they are up to three and a half of them; more scroll.
class LinesBox final : public QScrollArea {
public:
    LinesBox(QWidget* lines, int count) : m_count(count)
    {
        setObjectName(QStringLiteral("returnLinesScroll"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::NoFocus);
        setStyleSheet(
            QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        setWidget(lines);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QSize whole = widget()->sizeHint();
        if (m_count <= maxLines)
            return whole;
        // The heading row and the lines share the height about equally.
        const int line = whole.height() / (m_count + 1);
        return {whole.width(), line * (maxLines + 1) + line / 2};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry(); // the lines grew (their fonts were set): so does the box
        return QScrollArea::event(event);
    }

private:
    static constexpr int maxLines = 3;
    int m_count;
};

} // namespace

ReturnItemsDialog::ReturnItemsDialog(const SaleDetails& details, QWidget* parent)
    : ApprovedActionDialog(QStringLiteral("Return Items: Receipt #") + details.sale.receiptNumber, 560,
                           QStringLiteral("Return Items"), QStringLiteral("warning"), parent),
      m_details(details)
{
    setObjectName(QStringLiteral("returnItemsDialog"));
    auto* note = new QLabel(QStringLiteral("Choose how many units of each item come back."));
    note->setWordWrap(true);
    addFormWidget(note);

    auto* lines = new QWidget;
    lines->setObjectName(QStringLiteral("returnLines"));
    auto* grid = new QGridLayout(lines);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    const QStringList headings{QStringLiteral("Item"), QStringLiteral("Sold"), QStringLiteral("Unit Price"),
                               QStringLiteral("Return")};
    for (int c = 0; c < headings.size(); ++c) {
        auto* heading = new QLabel(headings[c], lines);
        heading->setFont(AppTheme::font(13, 600));
        grid->addWidget(heading, 0, c, c == 0 ? Qt::AlignLeft : Qt::AlignRight);
    }
    for (int i = 0; i < m_details.items.size(); ++i) {
        const SaleItem& item = m_details.items[i];
        auto* name = new QLabel(QStringLiteral("%1\nBatch: %2").arg(item.drugName, item.batchNumber), lines);
        name->setWordWrap(true);
        grid->addWidget(name, i + 1, 0);
        // A line sold in packs comes back in whole packs, counted and priced as it was sold.
        const qint64 size = Units::soldUnitSize(item);
        grid->addWidget(
            new QLabel(Units::lineQuantity(item.quantity, item.unit, item.packName, item.packSize), lines),
            i + 1, 1, Qt::AlignRight);
        grid->addWidget(new QLabel(Fmt::money(item.unitPrice * double(size)), lines), i + 1, 2,
                        Qt::AlignRight);
        auto* quantity = new QSpinBox(lines);
        quantity->setObjectName(QStringLiteral("returnQuantity%1").arg(i));
        quantity->setRange(0, int(std::min<qint64>(item.quantity / size, std::numeric_limits<int>::max())));
        if (size > 1)
            quantity->setSuffix(QLatin1Char(' ') + Units::plural(*item.packName));
        quantity->setAccessibleName(QStringLiteral("Return quantity of ") + item.drugName);
        quantity->setMinimumHeight(36);
        grid->addWidget(quantity, i + 1, 3, Qt::AlignRight);
        connect(quantity, &QSpinBox::valueChanged, this, &ReturnItemsDialog::updatePreview);
        m_quantities.append(quantity);
    }
    grid->setColumnStretch(0, 1);
    // A long sale's lines scroll in a list of their own, three and a half lines high, so that the
    // refund, the reason and the approval stay in sight in a 1024x768 window.
    addFormWidget(new LinesBox(lines, int(m_details.items.size())));

    m_refund = new QLabel;
    m_refund->setObjectName(QStringLiteral("refundAmount"));
    m_refund->setFont(AppTheme::font(16, 600));
    addFormWidget(m_refund);
    m_kept = new QLabel;
    m_kept->setObjectName(QStringLiteral("keptAmount"));
    m_kept->setWordWrap(true);
    m_kept->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textSecondary).name()));
    addFormWidget(m_kept);
    addReason();
    addApproval();
    if (!m_quantities.isEmpty())
        setFocusProxy(m_quantities.first());
    updatePreview();
}

QList<ReturnedLine> ReturnItemsDialog::returnedLines() const
{
    QList<ReturnedLine> lines;
    for (int i = 0; i < m_quantities.size(); ++i)
        if (m_quantities[i]->value() > 0)
            lines.append(
                {m_details.items[i].id, m_quantities[i]->value() * Units::soldUnitSize(m_details.items[i])});
    return lines;
}

QString ReturnItemsDialog::refundText() const
{
    return m_refund->text();
}

void ReturnItemsDialog::updatePreview()
{
    try {
        const SaleReturnPlan plan = planReturn(m_details.sale, m_details.items, returnedLines());
        m_refund->setText(QStringLiteral("Refund: ") + Fmt::money2(plan.refund));
        m_kept->setText(plan.keepsAnything()
                            ? QStringLiteral("The customer keeps items worth %1 on a new receipt.")
                                  .arg(Fmt::money2(plan.keptTotal))
                            : QStringLiteral("Every item comes back: the whole sale is voided."));
    } catch (const ReturnRefused& refusal) {
        m_refund->setText(QStringLiteral("Refund: ") + Fmt::money2(0));
        m_kept->setText(refusal.text());
    }
}

void ReturnItemsDialog::submit()
{
    if (isRunning())
        return;
    const QList<ReturnedLine> lines = returnedLines();
    try {
        planReturn(m_details.sale, m_details.items, lines);
    } catch (const ReturnRefused& refusal) {
        showError(refusal.text());
        return;
    }
    const bool valid = checkReason();
    const std::optional<Approval> approval = collectApproval();
    if (!valid || !approval)
        return;
    runOperation(SaleCorrections::returnItems(AppContext::instance().database(), m_details.sale.id, lines,
                                              reasonField()->text(), *approval),
                 [this](const ReturnOutcome& outcome) {
                     Q_EMIT returned(outcome);
                     accept();
                 });
}
