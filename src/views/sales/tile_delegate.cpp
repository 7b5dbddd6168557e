#include "views/sales/tile_delegate.h"

#include "config/app_theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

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

namespace {
QFont titleFont()
{
    return AppTheme::font(14, 600);
}
QFont lineFont()
{
    return AppTheme::font(12);
}
QFont trailingFont()
{
    return AppTheme::font(14, 700);
}
QFont badgeFont()
{
    return AppTheme::font(11, 600);
}
} // namespace

TileDelegate::Parts TileDelegate::partsOf(const QRect& rect, const QModelIndex& index) const
{
    Parts parts;
    parts.icon =
        QRect(rect.left() + padding, rect.center().y() - iconDiameter / 2, iconDiameter, iconDiameter);
    int right = rect.right() - padding;
    if (m_look.buttonRole >= 0) {
        parts.button = buttonRect(rect);
        right = parts.button.left() - padding;
    }
    const int left = parts.icon.right() + padding;
    const QFontMetrics title(titleFont());
    const QFontMetrics line(lineFont());
    const bool detail = m_look.detailRole >= 0;
    const int blockHeight = title.height() + 2 + line.height() + (detail ? 2 + line.height() : 0);
    const int top = rect.center().y() - blockHeight / 2;

    int titleRight = right;
    if (m_look.trailingRole >= 0) {
        const QString trailing = index.data(m_look.trailingRole).toString();
        const int width = QFontMetrics(trailingFont()).horizontalAdvance(trailing) + 1;
        parts.trailing = QRect(right - width, top, width, title.height());
        titleRight = parts.trailing.left() - padding;
    }
    // The badge: the role's text, or badgeText when the role holds true.
    if (m_look.badgeRole >= 0) {
        const QVariant value = index.data(m_look.badgeRole);
        parts.badgeText = value.typeId() == QMetaType::QString ? value.toString()
                          : value.toBool()                     ? m_look.badgeText
                                                               : QString();
    }
    if (!parts.badgeText.isEmpty()) {
        const int width = QFontMetrics(badgeFont()).horizontalAdvance(parts.badgeText) + 14;
        const int titleWidth = std::min(title.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 1,
                                        std::max(0, titleRight - left - width - 8));
        parts.badge = QRect(left + titleWidth + 8, top + (title.height() - 18) / 2, width, 18);
        titleRight = left + titleWidth;
    }
    parts.title = QRect(left, top, std::max(0, titleRight - left), title.height());
    parts.subtitle = QRect(left, top + title.height() + 2, std::max(0, right - left), line.height());
    if (detail)
        parts.detail = parts.subtitle.translated(0, line.height() + 2);
    return parts;
}

QStringList TileDelegate::cutTexts(const QRect& itemRect, const QModelIndex& index) const
{
    const Parts parts = partsOf(itemRect, index);
    QStringList cut;
    auto check = [&](const QString& text, const QFont& font, const QRect& area) {
        if (!text.isEmpty() && QFontMetrics(font).horizontalAdvance(text) > area.width())
            cut << text;
    };
    check(index.data(Qt::DisplayRole).toString(), titleFont(), parts.title);
    if (m_look.subtitleRole >= 0)
        check(index.data(m_look.subtitleRole).toString(), lineFont(), parts.subtitle);
    if (m_look.detailRole >= 0)
        check(index.data(m_look.detailRole).toString(), lineFont(), parts.detail);
    if (m_look.trailingRole >= 0 && parts.trailing.left() < parts.icon.right() + padding)
        cut << index.data(m_look.trailingRole).toString();
    return cut;
}

void TileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool enabled = index.flags().testFlag(Qt::ItemIsEnabled);
    const QRect rect = option.rect;
    const Parts parts = partsOf(rect, index);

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
    const qreal ratio = painter->device()->devicePixelRatioF();

    // Leading icon on a tinted circle.
    painter->setPen(Qt::NoPen);
    painter->setBrush(AppTheme::tint(m_look.iconColor, 0.12));
    painter->drawEllipse(parts.icon);
    const int glyph = 22;
    painter->drawPixmap(
        QRect(parts.icon.center().x() - glyph / 2 + 1, parts.icon.center().y() - glyph / 2 + 1, glyph, glyph),
        AppTheme::pixmap(m_look.iconName, m_look.iconColor, glyph, ratio));

    if (m_look.buttonRole >= 0) {
        const bool canPress = enabled && index.data(m_look.buttonRole).toBool();
        const QColor color = canPress ? m_look.buttonColor : QColor::fromRgb(AppTheme::textHint);
        painter->setBrush(AppTheme::tint(color, 0.12));
        painter->drawEllipse(parts.button);
        painter->drawPixmap(QRect(parts.button.center().x() - glyph / 2 + 1,
                                  parts.button.center().y() - glyph / 2 + 1, glyph, glyph),
                            AppTheme::pixmap(m_look.buttonIcon, color, glyph, ratio));
    }

    auto drawLine = [&](const QString& text, const QFont& font, QRgb color, const QRect& area,
                        Qt::Alignment align = Qt::AlignLeft) {
        painter->setFont(font);
        painter->setPen(QColor::fromRgb(color));
        painter->drawText(area, align | Qt::AlignVCenter,
                          QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width()));
    };
    drawLine(index.data(Qt::DisplayRole).toString(), titleFont(), AppTheme::textPrimary, parts.title);
    if (m_look.trailingRole >= 0)
        drawLine(index.data(m_look.trailingRole).toString(), trailingFont(), AppTheme::textPrimary,
                 parts.trailing, Qt::AlignRight);
    if (!parts.badgeText.isEmpty()) {
        QColor badgeColor = QColor::fromRgb(AppTheme::error);
        if (m_look.badgeColorRole >= 0)
            if (const QColor color = index.data(m_look.badgeColorRole).value<QColor>(); color.isValid())
                badgeColor = color;
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppTheme::tint(badgeColor.rgba(), 0.12));
        painter->drawRoundedRect(parts.badge, 9, 9);
        painter->setFont(badgeFont());
        painter->setPen(badgeColor);
        painter->drawText(parts.badge, Qt::AlignCenter, parts.badgeText);
    }
    if (m_look.subtitleRole >= 0)
        drawLine(index.data(m_look.subtitleRole).toString(), lineFont(), AppTheme::textSecondary,
                 parts.subtitle);
    if (m_look.detailRole >= 0)
        drawLine(index.data(m_look.detailRole).toString(), lineFont(), AppTheme::textSecondary, parts.detail);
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
