#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QVariantAnimation;
class AlertBadge;
class ElidedLabel;

// The summary tile of the dashboard: an icon square in the accent colour, an optional trend badge
// (green and rising; red and falling when the trend text starts with "-"), an optional shimmering
// alert badge, then the figure and its caption.
//
//     auto* card = new StatCard(QStringLiteral("Today's Sales"), Fmt::money(total),
//                               QStringLiteral("attach_money"), QColor(AppTheme::primary));
//     card->setValue(Fmt::money(newTotal)); // live update
//     card->setAlert(lowStock > 0);
//
// The tile is white with rounded corners (16) and a soft shadow painted inside the widget: the
// visible tile is inset by shadowMargin on every side, so lay cards out with that in mind.
// It fades in while growing from 95 % to full size the first time it is shown.
class StatCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatCard)
public:
    static constexpr int shadowMargin = 8;
    static constexpr int radius = 16;
    static constexpr int entranceMs = 450;

    // iconName: a Material icon name (see AppTheme::icon).
    StatCard(const QString& title, const QString& value, const QString& iconName, const QColor& color,
             const std::optional<QString>& trend = std::nullopt, bool isAlert = false,
             QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString value() const { return m_value; }
    QColor color() const { return m_color; }
    std::optional<QString> trend() const { return m_trend; }
    bool isAlert() const { return m_isAlert; }

    void setTitle(const QString& title);
    void setValue(const QString& value);
    void setIcon(const QString& iconName);
    void setColor(const QColor& color);
    void setTrend(const std::optional<QString>& trend);
    void setAlert(bool isAlert);

    // What the top row shows (tests): the trend badge and the alert badge are present only when
    // a trend is given / the tile is an alert; the alert border likewise.
    bool isTrendBadgeShown() const;
    bool isTrendFalling() const { return m_trend && m_trend->startsWith(QLatin1Char('-')); }
    bool isAlertBadgeShown() const;
    bool hasAlertBorder() const { return m_isAlert; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyColor();
    void fitToWidth();
    void updateAccessibleText();

    QString m_title;
    QString m_value;
    QString m_iconName;
    QColor m_color;
    std::optional<QString> m_trend;
    bool m_isAlert = false;
    bool m_entered = false;

    QLabel* m_iconSquare = nullptr;
    QWidget* m_trendBadge = nullptr;
    QLabel* m_trendIcon = nullptr;
    QLabel* m_trendText = nullptr;
    QWidget* m_alertSpacer = nullptr;
    AlertBadge* m_alertBadge = nullptr;
    ElidedLabel* m_valueLabel = nullptr;
    ElidedLabel* m_titleLabel = nullptr;
};
