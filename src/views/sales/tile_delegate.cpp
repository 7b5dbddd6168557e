#include "views/sales/tile_delegate.h"

#include "config/app_theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {
constexpr int padding = 12;
constexpr int iconDiameter = 36;
constexpr int buttonDiameter = 34;
} // namespace

TileDelegate::TileDelegate(Look look, QObject* parent) : QStyledItemDelegate(parent), m_look(std::move(look))
{
}

QRect TileDelegate::buttonRect(const QRect& itemRect)
{
    return {itemRect.right() - padding - buttonDiameter + 1, itemRect.center().y() - buttonDiameter / 2,
            buttonDiameter, buttonDiameter};
}

bool TileDelegate::canPress(const QModelIndex& index) const
{
    return m_look.buttonRole >= 0 && index.flags().testFlag(Qt::ItemIsEnabled) &&
           index.data(m_look.buttonRole).toBool();
}

QList<CellButtons::Button> TileDelegate::cellButtons(const QModelIndex& index, const QRect& cell) const
{
    if (m_look.buttonRole < 0)
        return {};
    return {{m_look.buttonName, buttonRect(cell), canPress(index)}};
}

void TileDelegate::pressCellButton(const QModelIndex& index, int button)
{
    if (button == 0 && canPress(index))
        Q_EMIT buttonClicked(index);
}

QSize TileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The list gives every row its full width; asking for more would only bring a horizontal bar.
    return {1, m_look.rowHeight};
}

void TileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool enabled = index.flags().testFlag(Qt::ItemIsEnabled);
    const QRect rect = option.rect;

    if (option.state.testFlag(QStyle::State_Selected) && enabled)
        painter->fillRect(rect, AppTheme::tint(AppTheme::primary, 0.10));
    else if (option.state.testFlag(QStyle::State_MouseOver) && enabled)
        painter->fillRect(rect, AppTheme::tint(AppTheme::shade, 10 / 255.0));
    if (index.row() + 1 < index.model()->rowCount(index.parent())) {
        painter->setPen(QColor::fromRgb(AppTheme::border));
        painter->drawLine(rect.left() + padding, rect.bottom(), rect.right() - padding, rect.bottom());
    }
    if (!enabled)
        painter->setOpacity(0.45);

    // Leading icon on a tinted circle.
    const QRect iconCircle(rect.left() + padding, rect.center().y() - iconDiameter / 2, iconDiameter,
                           iconDiameter);
    painter->setPen(Qt::NoPen);
    painter->setBrush(AppTheme::tint(m_look.iconColor, 0.12));
    painter->drawEllipse(iconCircle);
    const int glyph = 22;
    painter->drawPixmap(
        QRect(iconCircle.center().x() - glyph / 2 + 1, iconCircle.center().y() - glyph / 2 + 1, glyph, glyph),
        AppTheme::pixmap(m_look.iconName, m_look.iconColor, glyph, painter->device()->devicePixelRatioF()));

    // Trailing part: button or text.
    int right = rect.right() - padding;
    if (m_look.buttonRole >= 0) {
        const QRect button = buttonRect(rect);
        const bool canPress = enabled && index.data(m_look.buttonRole).toBool();
        const QColor color = canPress ? m_look.buttonColor : QColor::fromRgb(AppTheme::textHint);
        painter->setBrush(AppTheme::tint(color, 0.12));
        painter->drawEllipse(button);
        const int g = 22;
        painter->drawPixmap(
            QRect(button.center().x() - g / 2 + 1, button.center().y() - g / 2 + 1, g, g),
            AppTheme::pixmap(m_look.buttonIcon, color, g, painter->device()->devicePixelRatioF()));
        right = button.left() - padding;
    } else if (m_look.trailingRole >= 0) {
        const QString trailing = index.data(m_look.trailingRole).toString();
        const QFont font = AppTheme::font(14, 700);
        painter->setFont(font);
        painter->setPen(QColor::fromRgb(AppTheme::textPrimary));
        const int width = QFontMetrics(font).horizontalAdvance(trailing);
        const QRect textRect(right - width, rect.top(), width, rect.height());
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignRight, trailing);
        right = textRect.left() - padding;
    }

    // Title (with its badge) over the subtitle.
    const int left = iconCircle.right() + padding;
    const QFont titleFont = AppTheme::font(14, 600);
    const QFont subtitleFont = AppTheme::font(12);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    const int blockHeight = titleMetrics.height() + 2 + subtitleMetrics.height();
    const int top = rect.center().y() - blockHeight / 2;
    int titleWidth = right - left;

    // The badge: the role's text, or badgeText when the role holds true; red unless the colour
    // role says otherwise.
    QString badgeText;
    if (m_look.badgeRole >= 0) {
        const QVariant value = index.data(m_look.badgeRole);
        badgeText = value.typeId() == QMetaType::QString ? value.toString()
                    : value.toBool()                     ? m_look.badgeText
                                                         : QString();
    }
    QColor badgeColor = QColor::fromRgb(AppTheme::error);
    if (m_look.badgeColorRole >= 0)
        if (const QColor color = index.data(m_look.badgeColorRole).value<QColor>(); color.isValid())
            badgeColor = color;
    const bool badge = !badgeText.isEmpty();
    const QFont badgeFont = AppTheme::font(11, 600);
    const int badgeWidth = badge ? QFontMetrics(badgeFont).horizontalAdvance(badgeText) + 14 : 0;
    if (badge)
        titleWidth -= badgeWidth + 8;
    const QString title =
        titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, qMax(0, titleWidth));
    painter->setFont(titleFont);
    painter->setPen(QColor::fromRgb(AppTheme::textPrimary));
    painter->drawText(QRect(left, top, qMax(0, titleWidth), titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, title);
    if (badge) {
        const int x = left + titleMetrics.horizontalAdvance(title) + 8;
        const QRect chip(x, top + (titleMetrics.height() - 18) / 2, badgeWidth, 18);
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppTheme::tint(badgeColor.rgba(), 0.12));
        painter->drawRoundedRect(chip, 9, 9);
        painter->setFont(badgeFont);
        painter->setPen(badgeColor);
        painter->drawText(chip, Qt::AlignCenter, badgeText);
    }
    if (m_look.subtitleRole >= 0) {
        painter->setFont(subtitleFont);
        painter->setPen(QColor::fromRgb(AppTheme::textSecondary));
        const QString subtitle = subtitleMetrics.elidedText(index.data(m_look.subtitleRole).toString(),
                                                            Qt::ElideRight, qMax(0, right - left));
        painter->drawText(
            QRect(left, top + titleMetrics.height() + 2, qMax(0, right - left), subtitleMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, subtitle);
    }
    painter->restore();
}

bool TileDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    if (m_look.buttonRole >= 0 && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            buttonRect(option.rect).contains(mouse->position().toPoint())) {
            if (canPress(index))
                Q_EMIT buttonClicked(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool TileDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && m_look.buttonRole >= 0 && !m_look.buttonName.isEmpty() &&
        buttonRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), m_look.buttonName, view, buttonRect(option.rect));
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
