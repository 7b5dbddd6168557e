/*
 * Places two labels over a painted background: the layout positions the greeting and the date, and
 * paintEvent draws the gradient and the icon behind them. The setters keep each label's visible
 * text and accessible name equal, and the getters read the text back from the labels.
 */
#include "views/dashboard/welcome_banner.h"

#include "config/app_theme.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int radius = 16;
constexpr int iconSize = 96;
} // namespace

WelcomeBanner::WelcomeBanner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("welcomeBanner"));
    // As tall as the greeting needs at the banner's width: a long name on a small window wraps.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto* column = new QVBoxLayout(this);
    // The right margin of 28 + 96 = 124 keeps the text off the icon, whose left edge is painted 24
    // + 96 = 120 pixels from the right; a change to one has to be matched in the other.
    column->setContentsMargins(28, 24, 28 + iconSize, 24);
    column->setSpacing(6);
    m_greeting = new QLabel(this);
    m_greeting->setObjectName(QStringLiteral("welcomeText"));
    m_greeting->setFont(AppTheme::font(26, 700));
    m_greeting->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_greeting->setWordWrap(true);
    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("welcomeDate"));
    m_date->setFont(AppTheme::font(15));
    m_date->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 0.85); background: transparent;"));
    column->addWidget(m_greeting);
    column->addWidget(m_date);
}

void WelcomeBanner::setUserName(const QString& name)
{
    m_greeting->setText(QStringLiteral("Welcome back, ") + name + QStringLiteral("!"));
    m_greeting->setAccessibleName(m_greeting->text());
}

void WelcomeBanner::setDate(const QString& date)
{
    m_date->setText(date);
    m_date->setAccessibleName(date);
}

QString WelcomeBanner::greeting() const
{
    return m_greeting->text();
}

QString WelcomeBanner::date() const
{
    return m_date->text();
}

void WelcomeBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QColor::fromRgb(AppTheme::primary));
    gradient.setColorAt(1, QColor::fromRgb(AppTheme::primaryLight));
    painter.fillPath(shape, gradient);

    // The opacity is lowered only after the gradient is filled, so that it fades the icon alone,
    // and the clip holds the icon within the rounded corners.
    painter.setClipPath(shape);
    painter.setOpacity(0.18);
    // Centred in height: on a banner 120 pixels high the icon starts at 12.
    const QPoint iconAt(width() - iconSize - 24, (height() - iconSize) / 2);
    painter.drawPixmap(
        iconAt, AppTheme::pixmap(QStringLiteral("local_pharmacy"), Qt::white, iconSize, devicePixelRatioF()));
}
