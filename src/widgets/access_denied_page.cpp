#include "widgets/access_denied_page.h"

#include "config/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

AccessDeniedPage::AccessDeniedPage(const DeniedText& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setObjectName(QStringLiteral("accessDeniedPage"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#accessDeniedPage { background: %1; }")
                      .arg(QColor::fromRgb(AppTheme::background).name()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setPixmap(AppTheme::pixmap(text.icon, QColor::fromRgb(AppTheme::error), 80));
    icon->setAlignment(Qt::AlignCenter);
    icon->setAccessibleName(text.heading);
    auto* title = new QLabel(text.heading, this);
    title->setObjectName(QStringLiteral("accessDeniedHeading"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(AppTheme::font(24, 700));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textPrimary).name()));
    auto* line = new QLabel(text.line, this);
    line->setObjectName(QStringLiteral("accessDeniedLine"));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    line->setFont(AppTheme::font(16));
    line->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textSecondary).name()));
    layout->addStretch(1);
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addWidget(line);
    layout->addStretch(1);
}
