/*
 * Lays out a checkout card with entry fields in a scroll area and a summary of totals and buttons
 * beneath it, and keeps the two in step. The constructor builds the entries first and the summary
 * second, then shows empty totals, which touches widgets of both. Afterwards the owner pushes
 * totals in through showTotals() and reads the raw field texts back through entries(); the panel
 * itself emits signals and neither changes a cart nor stores a sale. A new total, tendered text or
 * payment method leads to showChange(), which works from the totals last stored, unless the change
 * of a finished sale is being held on display. An event filter refits the total and scrolls the
 * tendered field when sizes or focus change.
 */
#include "views/sales/checkout_panel.h"

#include "database/schema.h"

#include "config/app_theme.h"
#include "database/payment_methods.h"
#include "util/formatting.h"
#include "widgets/button_label_fit.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Gives "#rrggbb" for style sheets: 0xff112233 becomes "#112233". The alpha part is dropped, so
// translucent tints go through AppTheme::css instead.
QString hex(QRgb rgb)
{
    return QColor::fromRgb(rgb).name();
}

// The field has to exist before its label, because the label's text also becomes the field's
// accessible name. Callers therefore make the field first and add the label to the layout above
// it.
QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(AppTheme::font(13, 500));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(hex(AppTheme::textSecondary)));
    label->setBuddy(buddy);
    buddy->setAccessibleName(text);
    return label;
}

QLineEdit* field(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setClearButtonEnabled(false);
    return edit;
}

} // namespace

// The returned struct holds plain pointers: the labels belong to the row widget, and the row to
// the given parent. Without a parent the caller has to place or delete the row.
CheckoutPanel::TotalRow CheckoutPanel::buildTotalRow(const QString& label, double amount, bool isDiscount,
                                                     QWidget* parent)
{
    TotalRow row;
    row.row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row.row);
    layout->setContentsMargins(0, 0, 0, 0);
    row.label = new QLabel(label, row.row);
    row.label->setFont(AppTheme::font(14));
    row.label->setStyleSheet(
        QStringLiteral("color: %1;").arg(hex(isDiscount ? AppTheme::warning : AppTheme::textSecondary)));
    row.amount = new QLabel(row.row);
    row.amount->setFont(AppTheme::font(14, 600));
    row.amount->setStyleSheet(
        QStringLiteral("color: %1;").arg(hex(isDiscount ? AppTheme::warning : AppTheme::textPrimary)));
    row.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(row.label);
    layout->addStretch(1);
    layout->addWidget(row.amount);
    // Comes last because the accessible name is put together from the texts of both labels.
    setTotalRowAmount(row, amount);
    return row;
}

// The sign is dropped, so the discount, passed in as -500, reads as 500, and a discount of zero,
// which negates to -0.0, shows no minus. A caller for whom the sign matters must check it
// beforehand, as showChange() does.
void CheckoutPanel::setTotalRowAmount(const TotalRow& row, double amount)
{
    row.amount->setText(Fmt::money2(std::fabs(amount)));
    row.amount->setAccessibleName(row.label->text() + QStringLiteral(": ") + row.amount->text());
}

CheckoutPanel::CheckoutPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("checkoutPanel"));
    AppTheme::makeCard(this, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(8);

    auto* heading = new QLabel(QStringLiteral("Checkout"), this);
    heading->setObjectName(QStringLiteral("checkoutHeading"));
    heading->setFont(AppTheme::font(20, 600));
    heading->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(hex(AppTheme::textPrimary)));
    layout->addWidget(heading);

    // Must be set before buildEntries() runs: that installs the event filter on the tendered
    // field, and eventFilter() dereferences this pointer for the events it sees.
    m_entriesScroll = new QScrollArea(this);
    m_entriesScroll->setObjectName(QStringLiteral("checkoutEntriesScroll"));
    m_entriesScroll->setWidgetResizable(true);
    m_entriesScroll->setFrameShape(QFrame::NoFrame);
    m_entriesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_entriesScroll->setFocusPolicy(Qt::NoFocus);
    m_entriesScroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }"));
    // The entries are built without a parent; the scroll area takes ownership of them here.
    m_entriesScroll->setWidget(buildEntries());
    m_entriesScroll->viewport()->installEventFilter(this);
    // The stretch gives spare height to the entries, and makes them the part that shrinks and
    // scrolls when height is short.
    layout->addWidget(m_entriesScroll, 1);

    m_summary = buildSummary();
    layout->addWidget(m_summary);

    setMinimumWidth(minimumWidth);
    // Needs both halves built: it writes the totals, measures the total box and reads the entry
    // fields to work out the change.
    showTotals({});
    setCartHasLines(false);
}

QWidget* CheckoutPanel::buildEntries()
{
    auto* entries = new QWidget;
    entries->setObjectName(QStringLiteral("checkoutEntries"));
    auto* layout = new QVBoxLayout(entries);
    // Room for the fields' focus borders at the edges of the scroll area.
    layout->setContentsMargins(2, 4, 6, 4);
    layout->setSpacing(4);

    m_customerName = field(QStringLiteral("customerNameField"), entries);
    m_customerName->setPlaceholderText(QStringLiteral("Walk-in Customer"));
    // The limit comes from the schema, so the field takes no more characters than the column
    // declares. The column must exist and declare a maximum length, since both are dereferenced
    // unchecked. The same holds for the phone below.
    m_customerName->setMaxLength(*Sale::table().column(QStringLiteral("customer_name"))->maxLength);
    layout->addWidget(fieldLabel(QStringLiteral("Customer Name (Optional)"), m_customerName, entries));
    layout->addWidget(m_customerName);
    layout->addSpacing(6);

    m_customerPhone = field(QStringLiteral("customerPhoneField"), entries);
    // A hint for on-screen keyboards only; it does not stop letters typed on a real keyboard.
    m_customerPhone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_customerPhone->setMaxLength(*Sale::table().column(QStringLiteral("customer_phone"))->maxLength);
    layout->addWidget(fieldLabel(QStringLiteral("Customer Phone (Optional)"), m_customerPhone, entries));
    layout->addWidget(m_customerPhone);
    layout->addSpacing(6);

    auto* paymentHeading = new QHBoxLayout;
    auto* paymentLabel = new QLabel(QStringLiteral("Payment Method"), entries);
    paymentLabel->setFont(AppTheme::font(13, 500));
    paymentLabel->setStyleSheet(QStringLiteral("color: %1;").arg(hex(AppTheme::textSecondary)));
    auto* paymentKeys = new QLabel(QStringLiteral("F6 · F7 · F8"), entries);
    paymentKeys->setObjectName(QStringLiteral("paymentKeysHint"));
    paymentKeys->setFont(AppTheme::font(12));
    paymentKeys->setStyleSheet(QStringLiteral("color: %1;").arg(hex(AppTheme::textHint)));
    paymentHeading->addWidget(paymentLabel);
    paymentHeading->addStretch(1);
    paymentHeading->addWidget(paymentKeys);
    layout->addLayout(paymentHeading);
    auto* segments = new QFrame(entries);
    segments->setObjectName(QStringLiteral("paymentSegments"));
    segments->setAccessibleName(QStringLiteral("Payment Method"));
    // The selectors name the frame, so these button looks stay within the payment segments. %1 is
    // used twice, for the frame's border and for the checked segment.
    segments->setStyleSheet(
        QStringLiteral(
            "#paymentSegments { border: 1px solid %1; border-radius: 10px; background: palette(base); }"
            "#paymentSegments QPushButton { background: transparent; color: %2; border: none; border-radius: "
            "8px;"
            " padding: 7px 6px; font-weight: 500; }"
            "#paymentSegments QPushButton:hover { background: %3; }"
            "#paymentSegments QPushButton:checked { background: %1; color: white; font-weight: 600; }")
            .arg(hex(AppTheme::primary), hex(AppTheme::textPrimary),
                 AppTheme::css(AppTheme::tint(AppTheme::primary, 0.08))));
    auto* segmentsLayout = new QHBoxLayout(segments);
    segmentsLayout->setContentsMargins(3, 3, 3, 3);
    segmentsLayout->setSpacing(3);
    m_payment = new QButtonGroup(this);
    // Checking one button unchecks the others, so choosePayment() only has to check the wanted
    // one.
    m_payment->setExclusive(true);
    for (const PaymentMethod& method : PaymentMethods::all()) {
        const QString& label = method.label;
        auto* button = new QPushButton(label, segments);
        button->setObjectName(QStringLiteral("payment") + label);
        // The stored value, not the label, identifies the method: entries() reads it back and
        // paymentButton() searches by it. Changing the property name means changing it in all
        // three places.
        button->setProperty("paymentMethod", method.value);
        button->setCheckable(true);
        button->setAccessibleName(label);
        button->setToolTip(QStringLiteral("%1 (%2)").arg(
            label, QKeySequence(method.key).toString(QKeySequence::NativeText)));
        button->setCursor(Qt::PointingHandCursor);
        // Reached with Tab but not focused by a click, so choosing a method with the mouse leaves
        // the cursor in the field being typed in.
        button->setFocusPolicy(Qt::TabFocus);
        m_payment->addButton(button);
        segmentsLayout->addWidget(button, 1);
    }
    // Checked before the signal is connected. The handler calls entries() and shows or hides the
    // tendered box, and neither the discount field nor that box exists yet. At least one payment
    // method is required, as first() needs an element.
    m_payment->buttons().first()->setChecked(true);
    connect(m_payment, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool checked) {
        // A switch toggles two buttons, the old one off and the new one on; reacting to the second
        // alone handles it once.
        if (!checked)
            return;
        // "this->" is needed because the local widget variable "entries" hides the method of that
        // name.
        const bool cash = PaymentMethods::isCash(this->entries().paymentMethod);
        m_tenderedBox->setVisible(cash);
        showChange();
    });
    layout->addWidget(segments);
    layout->addSpacing(6);

    m_discount = field(QStringLiteral("discountField"), entries);
    // Decimal keyboard, no character filter: what cannot be read is refused at the sale, named here.
    m_discount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Set before the connection below, so building the panel does not emit discountEdited.
    m_discount->setText(QStringLiteral("0"));
    layout->addWidget(fieldLabel(QStringLiteral("Discount (UGX)"), m_discount, entries));
    layout->addWidget(m_discount);
    // textChanged also fires when code sets a different text, so setEntries() can emit
    // discountEdited as well as typing.
    connect(m_discount, &QLineEdit::textChanged, this, &CheckoutPanel::discountEdited);

    // Cash only: what the customer handed over, for the change (printed, never stored).
    m_tenderedBox = new QWidget(entries);
    auto* tenderedLayout = new QVBoxLayout(m_tenderedBox);
    // The gap above is a margin inside the box rather than spacing in the outer layout, so it
    // disappears with the box when the method is not cash.
    tenderedLayout->setContentsMargins(0, 6, 0, 0);
    tenderedLayout->setSpacing(4);
    m_tendered = field(QStringLiteral("tenderedField"), m_tenderedBox);
    m_tendered->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_tendered->setPlaceholderText(QStringLiteral("Optional: for the change"));
    m_tendered->setToolTip(QStringLiteral("Amount Tendered (F6); Enter completes the sale"));
    auto* tenderedHeading = new QHBoxLayout;
    tenderedHeading->addWidget(
        fieldLabel(QStringLiteral("Amount Tendered (UGX)"), m_tendered, m_tenderedBox));
    tenderedHeading->addStretch(1);
    auto* tenderedKey = new QLabel(QStringLiteral("F6"), m_tenderedBox);
    tenderedKey->setObjectName(QStringLiteral("tenderedKeyHint"));
    tenderedKey->setFont(AppTheme::font(12));
    tenderedKey->setStyleSheet(QStringLiteral("color: %1;").arg(hex(AppTheme::textHint)));
    tenderedHeading->addWidget(tenderedKey);
    tenderedLayout->addLayout(tenderedHeading);
    tenderedLayout->addWidget(m_tendered);
    // Any change of the text drops an earlier refusal mark, since that was about the old text, and
    // then works out the change anew.
    connect(m_tendered, &QLineEdit::textChanged, this, [this] {
        markTendered(QString());
        showChange();
    });
    // The customer's money typed, Enter finishes the sale, as at a card terminal.
    connect(m_tendered, &QLineEdit::returnPressed, this, &CheckoutPanel::completeRequested);
    // Lets eventFilter() notice the field gaining focus and scroll it into sight.
    m_tendered->installEventFilter(this);
    layout->addWidget(m_tenderedBox);
    // Takes up spare height, keeping the fields together at the top when the card is tall.
    layout->addStretch(1);
    return entries;
}

QWidget* CheckoutPanel::buildSummary()
{
    auto* summary = new QWidget(this);
    summary->setObjectName(QStringLiteral("checkoutSummary"));
    auto* layout = new QVBoxLayout(summary);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    // Divider, subtotal and discount share one widget so that dockSummary() can hide them in a
    // single step.
    m_breakdown = new QWidget(summary);
    auto* breakdown = new QVBoxLayout(m_breakdown);
    breakdown->setContentsMargins(0, 0, 0, 4);
    breakdown->setSpacing(4);
    auto* divider = new QFrame(m_breakdown);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(hex(AppTheme::border)));
    breakdown->addWidget(divider);
    breakdown->addSpacing(4);
    m_subtotal = buildTotalRow(QStringLiteral("Subtotal"), 0, false, m_breakdown);
    m_subtotal.amount->setObjectName(QStringLiteral("subtotalAmount"));
    breakdown->addWidget(m_subtotal.row);
    m_discountRow = buildTotalRow(QStringLiteral("Discount"), 0, true, m_breakdown);
    m_discountRow.amount->setObjectName(QStringLiteral("discountAmount"));
    breakdown->addWidget(m_discountRow.row);
    layout->addWidget(m_breakdown);

    auto* totalBox = new QFrame(summary);
    totalBox->setObjectName(QStringLiteral("totalBox"));
    totalBox->setStyleSheet(
        QStringLiteral("#totalBox { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(AppTheme::css(AppTheme::tint(AppTheme::primary, 0.08)),
                 AppTheme::css(AppTheme::tint(AppTheme::primary, 0.25))));
    auto* totalLayout = new QHBoxLayout(totalBox);
    totalLayout->setContentsMargins(14, 10, 14, 10);
    m_totalBox = totalBox;
    // The panel keeps watching the box even while the summary is docked in another widget, so the
    // total is refitted there too.
    totalBox->installEventFilter(this);
    auto* totalLabel = new QLabel(QStringLiteral("Total Amount"), totalBox);
    m_totalLabel = totalLabel;
    totalLabel->setFont(AppTheme::font(16, 600));
    totalLabel->setStyleSheet(QStringLiteral("color: %1;").arg(hex(AppTheme::textPrimary)));
    m_total = new QLabel(totalBox);
    m_total->setObjectName(QStringLiteral("totalAmount"));
    m_total->setFont(AppTheme::font(22, 700));
    m_total->setStyleSheet(QStringLiteral("color: %1;").arg(hex(AppTheme::primary)));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totalLayout->addWidget(totalLabel);
    totalLayout->addStretch(1);
    totalLayout->addWidget(m_total);
    layout->addWidget(totalBox);

    // The change is what the cashier counts out: large, in the total's colour.
    m_change = buildTotalRow(QStringLiteral("Change"), 0, false, summary);
    m_change.row->setObjectName(QStringLiteral("changeRow"));
    m_change.amount->setObjectName(QStringLiteral("changeAmount"));
    m_change.label->setFont(AppTheme::font(16, 600));
    m_change.amount->setFont(AppTheme::font(22, 700));
    m_change.amount->setStyleSheet(QStringLiteral("color: %1;").arg(hex(AppTheme::primary)));
    // The side margins match those of the total box, so the change lines up under the total.
    m_change.row->layout()->setContentsMargins(14, 2, 14, 0);
    m_change.row->setVisible(false);
    layout->addWidget(m_change.row);
    m_lastSale = new QLabel(summary);
    m_lastSale->setObjectName(QStringLiteral("lastSaleNote"));
    m_lastSale->setFont(AppTheme::font(12));
    m_lastSale->setStyleSheet(
        QStringLiteral("color: %1; padding: 0 14px;").arg(hex(AppTheme::textSecondary)));
    m_lastSale->setVisible(false);
    layout->addWidget(m_lastSale);
    layout->addSpacing(8);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // The keys are part of the labels: a cashier learns them by looking.
    m_complete = new QPushButton(AppTheme::icon(QStringLiteral("check_circle"), Qt::white, 20),
                                 QStringLiteral("Complete Sale  F9"), summary);
    m_complete->setObjectName(QStringLiteral("completeSaleButton"));
    m_complete->setToolTip(QStringLiteral("Complete Sale (F9)"));
    m_complete->setAccessibleName(QStringLiteral("Complete Sale"));
    m_complete->setMinimumHeight(46);
    m_complete->setCursor(Qt::PointingHandCursor);
    m_print = new QPushButton(AppTheme::icon(QStringLiteral("print"), QColor::fromRgb(AppTheme::primary), 20),
                              QStringLiteral("Print  Ctrl+P"), summary);
    m_print->setObjectName(QStringLiteral("printButton"));
    m_print->setProperty("kind", QStringLiteral("outlined"));
    m_print->setToolTip(QStringLiteral("Print a preview receipt of the cart (Ctrl+P)"));
    m_print->setAccessibleName(QStringLiteral("Print"));
    m_print->setMinimumHeight(46);
    m_print->setCursor(Qt::PointingHandCursor);
    for (QPushButton* button : {m_complete, m_print}) {
        // Tighter side padding leaves more width for the label before it has to be shortened.
        button->setStyleSheet(QStringLiteral("QPushButton { padding-left: 10px; padding-right: 10px; }"));
        // As with the payment segments, a click does not take the focus out of a field.
        button->setFocusPolicy(Qt::TabFocus);
    }
    // On a 1024-pixel till the panel is narrow: the labels lose their key hint (still in the
    // tooltip), then their icon, rather than being cut at both ends.
    new ButtonLabelFit(m_complete, {QStringLiteral("Complete Sale  F9"), QStringLiteral("Complete Sale")});
    new ButtonLabelFit(m_print, {QStringLiteral("Print  Ctrl+P"), QStringLiteral("Print")});
    // The buttons share the width 3 to 2, in favour of completing the sale.
    buttons->addWidget(m_complete, 3);
    buttons->addWidget(m_print, 2);
    layout->addLayout(buttons);
    connect(m_complete, &QPushButton::clicked, this, &CheckoutPanel::completeRequested);
    connect(m_print, &QPushButton::clicked, this, &CheckoutPanel::printRequested);
    return summary;
}

// A null layout brings the summary back into the card; calling it again while it is there adds
// nothing twice. The given layout should already belong to a widget, or show() would open the
// summary as a window of its own. While docked, the summary is owned by that other widget, which
// must not be destroyed before the summary is docked back, because the panel keeps pointers to its
// labels and buttons.
void CheckoutPanel::dockSummary(QBoxLayout* elsewhere)
{
    if (elsewhere) {
        // Leaving the old parent also takes the summary out of the old layout.
        m_summary->setParent(nullptr);
        elsewhere->addWidget(m_summary);
    } else if (m_summary->parentWidget() != this) {
        m_summary->setParent(this);
        // Appended at the end, which is its first place, below the entries. The cast holds because
        // the constructor gave the panel a QVBoxLayout.
        static_cast<QBoxLayout*>(layout())->addWidget(m_summary);
    }
    m_breakdown->setVisible(!elsewhere);
    // Changing a widget's parent hides it, so it has to be shown again.
    m_summary->show();
}

// Hands over the texts as typed, without parsing or trimming. The tendered text is included for
// cash only: the hidden field keeps what was typed, so it is back when cash is chosen again, but
// it does not count for another method.
CheckoutEntries CheckoutPanel::entries() const
{
    CheckoutEntries entries;
    entries.discountText = m_discount->text();
    entries.customerName = m_customerName->text();
    entries.customerPhone = m_customerPhone->text();
    if (QAbstractButton* checked = m_payment->checkedButton())
        entries.paymentMethod = checked->property("paymentMethod").toString();
    if (PaymentMethods::isCash(entries.paymentMethod))
        entries.tenderedText = m_tendered->text();
    return entries;
}

// Setting the texts fires the same signals as typing. discountEdited can therefore be emitted
// while the tendered text and the payment method are still the old ones, so a listener should not
// rely on those two at that moment. The method comes last, so the change worked out on a switch
// uses the new texts.
void CheckoutPanel::setEntries(const CheckoutEntries& entries)
{
    m_customerName->setText(entries.customerName);
    m_customerPhone->setText(entries.customerPhone);
    m_discount->setText(entries.discountText);
    m_tendered->setText(entries.tenderedText);
    choosePayment(entries.paymentMethod);
}

// A value that matches no button leaves the current choice as it is.
void CheckoutPanel::choosePayment(const QString& method)
{
    if (QPushButton* button = paymentButton(method))
        button->setChecked(true);
}

void CheckoutPanel::takeCash()
{
    // Cash goes first because the tendered field sits in a box that is hidden for other methods.
    choosePayment(PaymentMethods::cash().value);
    m_tendered->setFocus(Qt::ShortcutFocusReason);
    m_tendered->selectAll();
    // Called directly because a field that already has the focus gets no new focus event, though
    // it may have been scrolled out of sight.
    keepTenderedInSight();
}

void CheckoutPanel::keepTenderedInSight()
{
    // The whole field, not only its cursor (which is all ensureWidgetVisible keeps in sight).
    if (!m_tendered->hasFocus())
        return;
    // The middle is in the coordinates of the scrolled widget, as ensureVisible() expects. Half
    // the height plus 4 as margin covers the field and its focus border: a field 36 high with its
    // middle at y 300 keeps about 278 to 322 in sight.
    const QPoint middle = m_tendered->mapTo(m_entriesScroll->widget(), m_tendered->rect().center());
    m_entriesScroll->ensureVisible(middle.x(), middle.y(), 0, m_tendered->height() / 2 + 4);
}

void CheckoutPanel::fitTotal()
{
    // A large total on a narrow window gives up size before it is cut, then its label's words.
    const QMargins margins = m_totalBox->layout()->contentsMargins();
    // Width for both texts, with 12 to spare: a box 300 wide with side margins of 14 leaves 260.
    const int room = m_totalBox->width() - margins.left() - margins.right() - 12;
    const QString label = QStringLiteral("Total Amount");
    // The full label stays as long as it fits beside the total at size 16. With room for 260, a
    // label of 100 and a total of 140 at that size make 240, so it stays; a total of 170 would
    // shorten it to "Total".
    const bool whole = QFontMetrics(m_totalLabel->font()).horizontalAdvance(label) +
                           QFontMetrics(AppTheme::font(16, 700)).horizontalAdvance(m_total->text()) <=
                       room;
    m_totalLabel->setText(whole ? label : QStringLiteral("Total"));
    const int left = room - QFontMetrics(m_totalLabel->font()).horizontalAdvance(m_totalLabel->text());
    // Starts from 22 each time, so the total grows back when the window widens or the amount gets
    // shorter. In the example 160 is left, and a total 140 wide at 16 is about 158 at 18, so it
    // ends at 18. The loop stops at 12 even if the text is still too wide.
    int size = 22;
    while (size > 12 && QFontMetrics(AppTheme::font(size, 700)).horizontalAdvance(m_total->text()) + 1 > left)
        --size;
    // A new font asks for a new layout; skipping an unchanged size avoids needless work and
    // resizes that lead to further ones.
    if (m_total->font().pixelSize() != size)
        m_total->setFont(AppTheme::font(size, 700));
}

bool CheckoutPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_totalBox && event->type() == QEvent::Resize)
        fitTotal();
    // The change appearing under the total takes height from the entries: the field being typed
    // in stays whole in sight.
    if ((watched == m_tendered && event->type() == QEvent::FocusIn) ||
        (watched == m_entriesScroll->viewport() && event->type() == QEvent::Resize))
        keepTenderedInSight();
    // The events are only observed: the base class lets them go on to the watched widget.
    return QFrame::eventFilter(watched, event);
}

// Holds the finished sale's change on display: 20,000 tendered for 15,500 shows 4,500. The
// tendered amount must not be below the total, because the row drops the sign and would show a
// shortfall as change.
void CheckoutPanel::showLastChange(double tendered, double total)
{
    // While this is set showChange() returns at once, so emptying the cart and the fields after
    // the sale does not hide the row.
    m_showsLastChange = true;
    m_change.label->setText(QStringLiteral("Change"));
    setTotalRowAmount(m_change, tendered - total);
    m_change.row->setVisible(true);
    m_lastSale->setText(
        QStringLiteral("Last sale: %1 tendered for %2").arg(Fmt::money2(tendered), Fmt::money2(total)));
    m_lastSale->setVisible(true);
}

// Does nothing when no finished sale is on display, so it can be called at every start of a sale.
void CheckoutPanel::clearLastChange()
{
    if (!m_showsLastChange)
        return;
    // Reset before showChange(), which would otherwise return early and leave the old change
    // standing.
    m_showsLastChange = false;
    m_lastSale->setVisible(false);
    showChange();
}

// An exact, case-sensitive match on the stored value; null when there is none. The cast holds
// because buildEntries() adds nothing but QPushButtons to the group.
QPushButton* CheckoutPanel::paymentButton(const QString& method) const
{
    for (QAbstractButton* button : m_payment->buttons()) {
        if (button->property("paymentMethod").toString() == method)
            return static_cast<QPushButton*>(button);
    }
    return nullptr;
}

void CheckoutPanel::showTotals(const CartTotals& totals)
{
    // Stored first, because showChange() at the end compares the tendered amount with it.
    m_totals = totals;
    setTotalRowAmount(m_subtotal, totals.subtotal);
    setTotalRowAmount(m_discountRow, -totals.discount);
    m_total->setText(Fmt::money2(totals.total));
    m_total->setAccessibleName(QStringLiteral("Total Amount: ") + m_total->text());
    // Only after the new text is set, since the fit is measured from the label's text.
    fitTotal();
    showChange();
}

void CheckoutPanel::showChange()
{
    if (m_showsLastChange)
        return;
    const CheckoutEntries current = entries();
    const std::optional<double> tendered = Checkout::parseTendered(current.tenderedText);
    // With a total of 15,000, tendering 20,000 shows 5,000 and the exact amount shows 0, while
    // 10,000 or unreadable text hides the row. A total of zero shows no change either, whatever
    // was typed.
    const bool shown = tendered && *tendered >= m_totals.total && m_totals.total > 0;
    m_change.row->setVisible(shown);
    if (shown)
        setTotalRowAmount(m_change, *tendered - m_totals.total);
}

// Disables the two buttons only. Enter in the tendered field still emits completeRequested, so
// whoever handles that signal has to deal with an empty cart itself.
void CheckoutPanel::setCartHasLines(bool hasLines)
{
    m_complete->setEnabled(hasLines);
    m_print->setEnabled(hasLines);
}

// An empty reason clears both the mark and the tooltip. Editing the discount does not clear the
// mark here, unlike the tendered field; it stays until this is called again.
void CheckoutPanel::markDiscount(const QString& refusal)
{
    AppTheme::setError(m_discount, !refusal.isEmpty());
    m_discount->setToolTip(refusal);
}

// Also called with an empty reason on each change of the tendered text, so a refusal lasts until
// the next edit.
void CheckoutPanel::markTendered(const QString& refusal)
{
    AppTheme::setError(m_tendered, !refusal.isEmpty());
    m_tendered->setToolTip(refusal);
}
