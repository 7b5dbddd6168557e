#include "views/sales/checkout_panel.h"

#include "config/app_theme.h"
#include "util/formatting.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

struct PaymentSegment {
    const char* value;
    const char* label;
};
constexpr PaymentSegment paymentSegments[] = {{"Cash", "Cash"}, {"Mobile Money", "Mobile"}, {"Card", "Card"}};

QString hex(QRgb rgb) { return QColor::fromRgb(rgb).name(); }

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

CheckoutPanel::TotalRow CheckoutPanel::buildTotalRow(const QString& label, double amount, bool isDiscount, QWidget* parent)
{
    TotalRow row;
    row.row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row.row);
    layout->setContentsMargins(0, 0, 0, 0);
    row.label = new QLabel(label, row.row);
    row.label->setFont(AppTheme::font(14));
    row.label->setStyleSheet(QStringLiteral("color: %1;").arg(hex(isDiscount ? AppTheme::warning : AppTheme::textSecondary)));
    row.amount = new QLabel(row.row);
    row.amount->setFont(AppTheme::font(14, 600));
    row.amount->setStyleSheet(QStringLiteral("color: %1;").arg(hex(isDiscount ? AppTheme::warning : AppTheme::textPrimary)));
    row.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(row.label);
    layout->addStretch(1);
    layout->addWidget(row.amount);
    setTotalRowAmount(row, amount);
    return row;
}

void CheckoutPanel::setTotalRowAmount(const TotalRow& row, double amount)
{
    row.amount->setText(fmt::money2(std::fabs(amount)));
    row.amount->setAccessibleName(row.label->text() + QStringLiteral(": ") + row.amount->text());
}

CheckoutPanel::CheckoutPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("checkoutPanel"));
    AppTheme::makeCard(this, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(6);

    auto* heading = new QLabel(QStringLiteral("Checkout"), this);
    heading->setObjectName(QStringLiteral("checkoutHeading"));
    heading->setFont(AppTheme::font(20, 600));
    heading->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(hex(AppTheme::textPrimary)));
    layout->addWidget(heading);
    layout->addSpacing(12);

    m_customerName = field(QStringLiteral("customerNameField"), this);
    m_customerName->setPlaceholderText(QStringLiteral("Walk-in Customer"));
    layout->addWidget(fieldLabel(QStringLiteral("Customer Name (Optional)"), m_customerName, this));
    layout->addWidget(m_customerName);
    layout->addSpacing(8);

    m_customerPhone = field(QStringLiteral("customerPhoneField"), this);
    m_customerPhone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    layout->addWidget(fieldLabel(QStringLiteral("Customer Phone (Optional)"), m_customerPhone, this));
    layout->addWidget(m_customerPhone);
    layout->addSpacing(8);

    auto* paymentLabel = new QLabel(QStringLiteral("Payment Method"), this);
    paymentLabel->setFont(AppTheme::font(13, 500));
    paymentLabel->setStyleSheet(QStringLiteral("color: %1;").arg(hex(AppTheme::textSecondary)));
    layout->addWidget(paymentLabel);
    auto* segments = new QFrame(this);
    segments->setObjectName(QStringLiteral("paymentSegments"));
    segments->setAccessibleName(QStringLiteral("Payment Method"));
    segments->setStyleSheet(
        QStringLiteral("#paymentSegments { border: 1px solid %1; border-radius: 10px; background: white; }"
                       "#paymentSegments QPushButton { background: transparent; color: %2; border: none; border-radius: 8px;"
                       " padding: 7px 8px; font-weight: 500; }"
                       "#paymentSegments QPushButton:hover { background: %3; }"
                       "#paymentSegments QPushButton:checked { background: %1; color: white; font-weight: 600; }")
            .arg(hex(AppTheme::primary), hex(AppTheme::textPrimary), AppTheme::css(AppTheme::tint(AppTheme::primary, 0.08))));
    auto* segmentsLayout = new QHBoxLayout(segments);
    segmentsLayout->setContentsMargins(3, 3, 3, 3);
    segmentsLayout->setSpacing(3);
    m_payment = new QButtonGroup(this);
    m_payment->setExclusive(true);
    for (const PaymentSegment& segment : paymentSegments) {
        auto* button = new QPushButton(QString::fromLatin1(segment.label), segments);
        button->setObjectName(QStringLiteral("payment") + QString::fromLatin1(segment.label));
        button->setProperty("paymentMethod", QString::fromLatin1(segment.value));
        button->setCheckable(true);
        button->setAccessibleName(QString::fromLatin1(segment.label));
        button->setCursor(Qt::PointingHandCursor);
        m_payment->addButton(button);
        segmentsLayout->addWidget(button, 1);
    }
    m_payment->buttons().first()->setChecked(true);
    layout->addWidget(segments);
    layout->addSpacing(8);

    m_discount = field(QStringLiteral("discountField"), this);
    // Decimal keyboard, no character filter: whatever cannot be read counts as no discount.
    m_discount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_discount->setText(QStringLiteral("0"));
    layout->addWidget(fieldLabel(QStringLiteral("Discount (UGX)"), m_discount, this));
    layout->addWidget(m_discount);
    connect(m_discount, &QLineEdit::textChanged, this, &CheckoutPanel::discountEdited);
    layout->addSpacing(12);

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(hex(AppTheme::border)));
    layout->addWidget(divider);
    layout->addSpacing(10);

    m_subtotal = buildTotalRow(QStringLiteral("Subtotal"), 0, false, this);
    m_subtotal.amount->setObjectName(QStringLiteral("subtotalAmount"));
    layout->addWidget(m_subtotal.row);
    m_discountRow = buildTotalRow(QStringLiteral("Discount"), 0, true, this);
    m_discountRow.amount->setObjectName(QStringLiteral("discountAmount"));
    layout->addWidget(m_discountRow.row);
    layout->addSpacing(10);

    auto* totalBox = new QFrame(this);
    totalBox->setObjectName(QStringLiteral("totalBox"));
    totalBox->setStyleSheet(QStringLiteral("#totalBox { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                .arg(AppTheme::css(AppTheme::tint(AppTheme::primary, 0.08)),
                                     AppTheme::css(AppTheme::tint(AppTheme::primary, 0.25))));
    auto* totalLayout = new QHBoxLayout(totalBox);
    totalLayout->setContentsMargins(16, 14, 16, 14);
    auto* totalLabel = new QLabel(QStringLiteral("Total Amount"), totalBox);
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

    layout->addStretch(1);
    layout->addSpacing(16);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_complete = new QPushButton(AppTheme::icon(QStringLiteral("check_circle"), Qt::white, 20), QStringLiteral("Complete Sale"), this);
    m_complete->setObjectName(QStringLiteral("completeSaleButton"));
    m_complete->setToolTip(QStringLiteral("Complete Sale (F9)"));
    m_complete->setAccessibleName(QStringLiteral("Complete Sale"));
    m_complete->setMinimumHeight(46);
    m_complete->setCursor(Qt::PointingHandCursor);
    m_print = new QPushButton(AppTheme::icon(QStringLiteral("print"), QColor::fromRgb(AppTheme::primary), 20), QStringLiteral("Print"), this);
    m_print->setObjectName(QStringLiteral("printButton"));
    m_print->setProperty("kind", QStringLiteral("outlined"));
    m_print->setToolTip(QStringLiteral("Print a preview receipt of the cart (Ctrl+P)"));
    m_print->setAccessibleName(QStringLiteral("Print"));
    m_print->setMinimumHeight(46);
    m_print->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_complete, 2);
    buttons->addWidget(m_print, 1);
    layout->addLayout(buttons);
    connect(m_complete, &QPushButton::clicked, this, &CheckoutPanel::completeRequested);
    connect(m_print, &QPushButton::clicked, this, &CheckoutPanel::printRequested);

    setFixedWidth(panelWidth);
    showTotals({});
    setCartHasLines(false);
}

CheckoutEntries CheckoutPanel::entries() const
{
    CheckoutEntries entries;
    entries.discountText = m_discount->text();
    entries.customerName = m_customerName->text();
    entries.customerPhone = m_customerPhone->text();
    if (QAbstractButton* checked = m_payment->checkedButton())
        entries.paymentMethod = checked->property("paymentMethod").toString();
    return entries;
}

void CheckoutPanel::setEntries(const CheckoutEntries& entries)
{
    m_customerName->setText(entries.customerName);
    m_customerPhone->setText(entries.customerPhone);
    m_discount->setText(entries.discountText);
    if (QPushButton* button = paymentButton(entries.paymentMethod))
        button->setChecked(true);
}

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
    setTotalRowAmount(m_subtotal, totals.subtotal);
    setTotalRowAmount(m_discountRow, -totals.discount);
    m_total->setText(fmt::money2(totals.total));
    m_total->setAccessibleName(QStringLiteral("Total Amount: ") + m_total->text());
}

void CheckoutPanel::setCartHasLines(bool hasLines)
{
    m_complete->setEnabled(hasLines);
    m_print->setEnabled(hasLines);
}

void CheckoutPanel::markDiscount(const QString& refusal)
{
    AppTheme::setError(m_discount, !refusal.isEmpty());
    m_discount->setToolTip(refusal);
}
