#include "views/users/role_card.h"

#include "config/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QLabel* iconLabel(const QString& name, QRgb color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(AppTheme::pixmap(name, QColor::fromRgb(color), size));
    label->setFixedSize(size, size);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

RoleCardHeader::RoleCardHeader(const Users::RoleDescription& role, QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setText(role.role);
    setAccessibleName(role.role);
    const QString subtitle = QString::number(role.permissions.size()) + QStringLiteral(" permissions");
    setAccessibleDescription(subtitle);

    const QRgb color = Users::roleColor(role.role);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(16);

    auto* symbol = new QLabel(this);
    symbol->setFixedSize(48, 48);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(AppTheme::pixmap(role.iconName, QColor::fromRgb(color), 26));
    symbol->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                              .arg(AppTheme::css(AppTheme::tint(color, 0.10))));
    symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(symbol);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(role.role, this);
    title->setObjectName(QStringLiteral("roleTitle"));
    title->setFont(AppTheme::font(17, 600));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textPrimary).name()));
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* caption = new QLabel(subtitle, this);
    caption->setObjectName(QStringLiteral("roleSubtitle"));
    caption->setFont(AppTheme::font(13));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textSecondary).name()));
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(title);
    texts->addWidget(caption);
    row->addLayout(texts, 1);

    m_arrow = iconLabel(QStringLiteral("expand_more"), AppTheme::textSecondary, 24, this);
    row->addWidget(m_arrow);
    connect(this, &QAbstractButton::toggled, this, [this](bool open) {
        m_arrow->setPixmap(
            AppTheme::pixmap(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                             QColor::fromRgb(AppTheme::textSecondary), 24));
    });
}

QSize RoleCardHeader::sizeHint() const
{
    return layout()->sizeHint();
}

void RoleCardHeader::paintEvent(QPaintEvent*)
{
    if (!underMouse() && !hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::tint(AppTheme::shade, hasFocus() ? 0.05 : 0.03));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 15, 15);
}

RoleCard::RoleCard(const Users::RoleDescription& role, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("roleCard"));
    AppTheme::makeCard(this, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new RoleCardHeader(role, this);
    m_header->setObjectName(QStringLiteral("roleCardHeader"));
    column->addWidget(m_header);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("rolePermissions"));
    auto* list = new QVBoxLayout(m_body);
    list->setContentsMargins(84, 0, 20, 18);
    list->setSpacing(10);
    for (const QString& permission : role.permissions) {
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        line->addWidget(iconLabel(QStringLiteral("check_circle"), AppTheme::primary, 20, m_body));
        auto* text = new QLabel(permission, m_body);
        text->setObjectName(QStringLiteral("permissionText"));
        text->setFont(AppTheme::font(14));
        text->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textPrimary).name()));
        line->addWidget(text, 1);
        list->addLayout(line);
    }
    m_body->hide();
    column->addWidget(m_body);

    connect(m_header, &QAbstractButton::toggled, m_body, &QWidget::setVisible);
}

bool RoleCard::isExpanded() const
{
    return m_header->isChecked();
}

void RoleCard::setExpanded(bool expanded)
{
    m_header->setChecked(expanded);
}

QStringList RoleCard::shownPermissions() const
{
    QStringList out;
    if (!isExpanded())
        return out;
    const auto labels = m_body->findChildren<QLabel*>(QStringLiteral("permissionText"));
    for (const QLabel* label : labels)
        out << label->text();
    return out;
}
