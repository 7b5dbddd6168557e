#include "views/sales/cart_line_tile.h"

#include "config/app_theme.h"
#include "util/formatting.h"
#include "widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* roundButton(const QString& icon, const QColor& color, const QString& tip, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(AppTheme::icon(icon, color, 20));
    button->setIconSize({20, 20});
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(34, 34);
    // The cashier steps quantities with the mouse while the keyboard stays in the search field.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

CartLineTile::CartLineTile(const CartItem& item, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("cartLineTile"));
    setStyleSheet(QStringLiteral("#cartLineTile { background: white; border: 1px solid %1; border-radius: 12px; }")
                      .arg(QColor::fromRgb(AppTheme::border).name()));
    setAccessibleName(item.drugName);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 10, 10);
    row->setSpacing(10);

    auto* icon = new QLabel(this);
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(AppTheme::pixmap(QStringLiteral("medication"), QColor::fromRgb(AppTheme::secondary), 22));
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;").arg(AppTheme::css(AppTheme::tint(AppTheme::secondary, 0.12))));
    row->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ElidedLabel(item.drugName, this);
    name->setObjectName(QStringLiteral("cartLineName"));
    name->setFont(AppTheme::font(14, 600));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textPrimary).name()));
    auto* prices = new ElidedLabel(QStringLiteral("Unit Price: %1 | Total: %2").arg(fmt::money(item.unitPrice), fmt::money(item.totalPrice)), this);
    prices->setObjectName(QStringLiteral("cartLinePrices"));
    prices->setFont(AppTheme::font(12));
    prices->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textSecondary).name()));
    texts->addWidget(name);
    texts->addWidget(prices);
    row->addLayout(texts, 1);

    m_minus = roundButton(QStringLiteral("remove"), QColor::fromRgb(AppTheme::textSecondary), QStringLiteral("Decrease quantity"),
                          QStringLiteral("cartLineMinus"), this);
    m_quantity = new QLabel(QString::number(item.quantity), this);
    m_quantity->setObjectName(QStringLiteral("cartLineQuantity"));
    m_quantity->setAlignment(Qt::AlignCenter);
    m_quantity->setMinimumWidth(40);
    m_quantity->setFont(AppTheme::font(14, 700));
    m_quantity->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 4px 8px;")
                                  .arg(QColor::fromRgb(AppTheme::chip).name(), QColor::fromRgb(AppTheme::textPrimary).name()));
    m_quantity->setAccessibleName(QStringLiteral("Quantity"));
    m_quantity->setAccessibleDescription(QString::number(item.quantity));
    m_plus = roundButton(QStringLiteral("add"), QColor::fromRgb(AppTheme::primary), QStringLiteral("Increase quantity"),
                         QStringLiteral("cartLinePlus"), this);
    m_plus->setEnabled(item.quantity < item.availableStock);
    m_delete = roundButton(QStringLiteral("delete_outline"), QColor::fromRgb(AppTheme::error), QStringLiteral("Remove from cart"),
                           QStringLiteral("cartLineDelete"), this);
    row->addWidget(m_minus);
    row->addWidget(m_quantity);
    row->addWidget(m_plus);
    row->addSpacing(4);
    row->addWidget(m_delete);

    connect(m_minus, &QToolButton::clicked, this, &CartLineTile::decreaseRequested);
    connect(m_plus, &QToolButton::clicked, this, &CartLineTile::increaseRequested);
    connect(m_delete, &QToolButton::clicked, this, &CartLineTile::removeRequested);
}
