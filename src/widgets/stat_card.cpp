#include "widgets/stat_card.h"

#include "config/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/entrance_animation.h"
#include "widgets/soft_shadow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

// The round warning badge of an alert tile, with a highlight sweeping across it every 2 seconds a
// few times when it appears or its colour changes, then still: a window left open all day repaints
// nothing while nothing changes.
class AlertBadge final : public QWidget {
public:
    static constexpr int diameter = 30;
    static constexpr int cycleMs = 2000;
    static constexpr int sweeps = 3;

    explicit AlertBadge(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("alertBadge"));
        setAccessibleName(QStringLiteral("Needs attention"));
        setFixedSize(diameter, diameter);
        m_shimmer = new QVariantAnimation(this);
        m_shimmer->setStartValue(0.0);
        m_shimmer->setEndValue(1.0);
        m_shimmer->setDuration(cycleMs);
        m_shimmer->setLoopCount(sweeps);
        QObject::connect(m_shimmer, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_phase = v.toReal();
            update();
        });
    }

    void setColor(const QColor& color)
    {
        if (color == m_color)
            return;
        m_color = color;
        if (isVisible())
            m_shimmer->start();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.setClipPath(clip);
        painter.fillRect(rect(), AppTheme::tint(m_color, 0.15));
        // The shimmer: a soft light band crossing the badge, then a short rest.
        const qreal travel = qMin(1.0, m_phase / 0.6);
        if (travel < 1.0) {
            const qreal w = width();
            const qreal x = -w + 3 * w * travel;
            QLinearGradient band(QPointF(x - w * 0.5, 0), QPointF(x + w * 0.5, w * 0.4));
            band.setColorAt(0, AppTheme::tint(AppTheme::surface, 0));
            band.setColorAt(0.5, AppTheme::tint(AppTheme::surface, 150 / 255.0));
            band.setColorAt(1, AppTheme::tint(AppTheme::surface, 0));
            painter.fillRect(rect(), band);
        }
        painter.setClipping(false);
        const int iconSize = 16;
        painter.drawPixmap(
            QPoint((width() - iconSize) / 2, (height() - iconSize) / 2),
            AppTheme::pixmap(QStringLiteral("warning"), m_color, iconSize, devicePixelRatioF()));
    }

    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        m_shimmer->start();
    }

    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        m_shimmer->stop();
    }

private:
    QColor m_color;
    qreal m_phase = 0;
    QVariantAnimation* m_shimmer = nullptr;
};

namespace {
constexpr int padding = 20;
// Narrow tiles (four in a row beside the sidebar on a small window) get less padding, a smaller
// figure and no trend arrow before anything is cut with an ellipsis.
constexpr int compactPadding = 12;
constexpr int compactBelowWidth = 190;
constexpr int valuePixelSize = 20;
constexpr int smallestValuePixelSize = 12;
} // namespace

StatCard::StatCard(const QString& title, const QString& value, const QString& iconName, const QColor& color,
                   const std::optional<QString>& trend, bool isAlert, QWidget* parent)
    : QWidget(parent), m_title(title), m_value(value), m_iconName(iconName), m_color(color), m_trend(trend),
      m_isAlert(isAlert)
{
    setObjectName(QStringLiteral("statCard"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(shadowMargin + padding, shadowMargin + padding, shadowMargin + padding,
                               shadowMargin + padding);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    m_iconSquare = new QLabel(this);
    m_iconSquare->setObjectName(QStringLiteral("statCardIcon"));
    m_iconSquare->setFixedSize(40, 40);
    m_iconSquare->setAlignment(Qt::AlignCenter);
    top->addWidget(m_iconSquare);
    top->addStretch(1);

    m_trendBadge = new QWidget(this);
    m_trendBadge->setObjectName(QStringLiteral("trendBadge"));
    m_trendBadge->setAttribute(Qt::WA_StyledBackground, true);
    m_trendBadge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* trendRow = new QHBoxLayout(m_trendBadge);
    trendRow->setContentsMargins(8, 4, 8, 4);
    trendRow->setSpacing(4);
    m_trendIcon = new QLabel(m_trendBadge);
    m_trendText = new QLabel(m_trendBadge);
    m_trendText->setObjectName(QStringLiteral("trendText"));
    m_trendText->setFont(AppTheme::font(11, 600));
    trendRow->addWidget(m_trendIcon);
    trendRow->addWidget(m_trendText);
    top->addWidget(m_trendBadge);
    m_alertSpacer = new QWidget(this);
    m_alertSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    top->addWidget(m_alertSpacer, 1);

    m_alertBadge = new AlertBadge(this);
    top->addWidget(m_alertBadge);
    column->addLayout(top);
    column->addSpacing(16);
    // A tile taller than its content keeps the top row at the top and the figure with its caption
    // at the bottom.
    column->addStretch(1);

    m_valueLabel = new ElidedLabel(value, this);
    m_valueLabel->setObjectName(QStringLiteral("statCardValue"));
    m_valueLabel->setFont(AppTheme::font(valuePixelSize, 700));
    m_valueLabel->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textPrimary).name()));
    column->addWidget(m_valueLabel);
    column->addSpacing(2);
    m_titleLabel = new ElidedLabel(title, this);
    m_titleLabel->setObjectName(QStringLiteral("statCardTitle"));
    m_titleLabel->setFont(AppTheme::font(12));
    m_titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textHint).name()));
    column->addWidget(m_titleLabel);

    applyColor();
    setTrend(trend);
    setAlert(isAlert);
    updateAccessibleText();
}

void StatCard::applyColor()
{
    m_iconSquare->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                                    .arg(AppTheme::css(AppTheme::tint(m_color, 0.10))));
    m_iconSquare->setPixmap(AppTheme::pixmap(m_iconName, m_color, 20));
    m_alertBadge->setColor(m_color);
    update();
}

void StatCard::fitToWidth()
{
    // Until laid out, the tile keeps its full padding, so that its size hints are the roomy ones.
    const bool laidOut = testAttribute(Qt::WA_Resized);
    const int pad = laidOut && width() < compactBelowWidth ? compactPadding : padding;
    layout()->setContentsMargins(shadowMargin + pad, shadowMargin + pad, shadowMargin + pad,
                                 shadowMargin + pad);
    const int inner = width() - 2 * (shadowMargin + pad);

    // A pixel to spare: the advance is rounded, and a text a fraction wider than its label is cut.
    int size = valuePixelSize;
    while (laidOut && size > smallestValuePixelSize &&
           QFontMetrics(AppTheme::font(size, 700)).horizontalAdvance(m_value) + 1 > inner)
        --size;
    if (m_valueLabel->font().pixelSize() != size)
        m_valueLabel->setFont(AppTheme::font(size, 700));

    // The top row: icon square, trend badge (margins 16, arrow 14 and 4 apart), alert badge.
    int topRow = m_iconSquare->width();
    if (m_trend)
        topRow += 8 + 16 + m_trendText->sizeHint().width() + 4 + 14;
    if (m_isAlert)
        topRow += 8 + AlertBadge::diameter;
    m_trendIcon->setVisible(!laidOut || topRow <= inner);
}

void StatCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitToWidth();
}

void StatCard::updateAccessibleText()
{
    setAccessibleName(m_title);
    QString description = m_value;
    if (m_trend)
        description += QStringLiteral(", ") + *m_trend;
    if (m_isAlert)
        description += QStringLiteral(", needs attention");
    setAccessibleDescription(description);
}

void StatCard::setTitle(const QString& title)
{
    m_title = title;
    m_titleLabel->setFullText(title);
    updateAccessibleText();
}

void StatCard::setValue(const QString& value)
{
    m_value = value;
    m_valueLabel->setFullText(value);
    fitToWidth();
    updateAccessibleText();
}

void StatCard::setIcon(const QString& iconName)
{
    m_iconName = iconName;
    applyColor();
}

void StatCard::setColor(const QColor& color)
{
    m_color = color;
    applyColor();
}

void StatCard::setTrend(const std::optional<QString>& trend)
{
    m_trend = trend;
    m_trendText->setText(trend.value_or(QString()));
    // A falling figure ("-5%") gets a falling arrow in red; a green rising arrow beside a drop
    // would tell the opposite of the figure.
    const bool falling = trend && trend->startsWith(QLatin1Char('-'));
    const QColor tone = QColor::fromRgb(falling ? AppTheme::error : AppTheme::success);
    m_trendBadge->setStyleSheet(QStringLiteral("#trendBadge { background: %1; border-radius: 8px; }")
                                    .arg(AppTheme::css(AppTheme::tint(tone, 0.10))));
    m_trendIcon->setPixmap(AppTheme::pixmap(
        falling ? QStringLiteral("trending_down") : QStringLiteral("trending_up"), tone, 14));
    m_trendText->setStyleSheet(QStringLiteral("color: %1;").arg(tone.name()));
    m_trendBadge->setVisible(trend.has_value());
    // Items spread to both ends: with a trend and an alert the trend sits in the middle.
    m_alertSpacer->setVisible(trend.has_value() && m_isAlert);
    fitToWidth();
    updateAccessibleText();
}

void StatCard::setAlert(bool isAlert)
{
    m_isAlert = isAlert;
    m_alertBadge->setVisible(isAlert);
    m_alertSpacer->setVisible(m_trend.has_value() && isAlert);
    fitToWidth();
    updateAccessibleText();
    update();
}

bool StatCard::isTrendBadgeShown() const
{
    return !m_trendBadge->isHidden();
}
bool StatCard::isAlertBadgeShown() const
{
    return !m_alertBadge->isHidden();
}

QSize StatCard::sizeHint() const
{
    const QSize base = layout()->sizeHint();
    return {qMax(base.width(), 200), base.height()};
}

QSize StatCard::minimumSizeHint() const
{
    const QSize base = layout()->minimumSize();
    return {qMax(base.width(), 140), base.height()};
}

void StatCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);

    SoftShadow::paint(painter, tile, radius, shadowMargin - 2, 2,
                      AppTheme::tint(AppTheme::shade, 34 / 255.0));
    painter.setPen(Qt::NoPen);

    painter.setBrush(QColor::fromRgb(AppTheme::surface));
    if (m_isAlert) {
        painter.setPen(QPen(AppTheme::tint(m_color, 0.30), 2));
        painter.drawRoundedRect(tile.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    } else {
        painter.drawRoundedRect(tile, radius, radius);
    }
}

void StatCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_entered) {
        m_entered = true;
        Entrance::fadeGrow(this, entranceMs, 0, 0.95);
    }
}

void StatCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}
