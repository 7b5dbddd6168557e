#include "widgets/access_denied_page.h"

#include "config/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

AccessDeniedPage::AccessDeniedPage(const QString& line, const QString& heading, QWidget* parent)
    : QWidget(parent), m_heading(heading), m_line(line)
{
    setObjectName(QStringLiteral("accessDeniedPage"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#accessDeniedPage { background: %1; }").arg(QColor::fromRgb(AppTheme::background).name()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setPixmap(AppTheme::pixmap(QStringLiteral("block"), QColor::fromRgb(AppTheme::error), 80));
    icon->setAlignment(Qt::AlignCenter);
    icon->setAccessibleName(heading);
    auto* title = new QLabel(heading, this);
    title->setObjectName(QStringLiteral("accessDeniedHeading"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(AppTheme::font(24, 700));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textPrimary).name()));
    auto* text = new QLabel(line, this);
    text->setObjectName(QStringLiteral("accessDeniedLine"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFont(AppTheme::font(16));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textSecondary).name()));
    layout->addStretch(1);
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addStretch(1);
}
