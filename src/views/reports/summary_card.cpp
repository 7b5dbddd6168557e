#include "views/reports/summary_card.h"

#include "config/app_theme.h"
#include "widgets/elided_label.h"

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
constexpr int cardPadding = 20;
constexpr int iconSquare = 44;
constexpr int iconSize = 24;
} // namespace

SummaryCard::SummaryCard(const QString& caption, const QString& iconName, const QColor& accent,
                         QWidget* parent)
    : QWidget(parent), m_caption(caption), m_iconName(iconName), m_accent(accent)
{
    setObjectName(QStringLiteral("summaryCard"));
    AppTheme::makeCard(this, 0);
    // The row shares its width equally, whatever each card's text would ask for.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    column->setSpacing(0);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("summaryCardIcon"));
    m_icon->setFixedSize(iconSquare, iconSquare);
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon, 0, Qt::AlignLeft);
    column->addSpacing(14);

    m_value = new ElidedLabel(QString(), this);
    m_value->setObjectName(QStringLiteral("summaryCardValue"));
    m_value->setFont(AppTheme::font(valuePixelSize, 700));
    m_value->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textPrimary).name()));
    // The line keeps its full height when the value shrinks, so that the cards of a row align.
    m_value->setFixedHeight(QFontMetrics(m_value->font()).height());
    m_value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(m_value);
    column->addSpacing(2);

    m_captionLabel = new ElidedLabel(caption, this);
    m_captionLabel->setObjectName(QStringLiteral("summaryCardCaption"));
    m_captionLabel->setFont(AppTheme::font(14));
    m_captionLabel->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textHint).name()));
    column->addWidget(m_captionLabel);

    refreshIcon();
    refreshAccessibleText();
}

QString SummaryCard::value() const
{
    return m_value->fullText();
}

void SummaryCard::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    m_captionLabel->setFullText(caption);
    refreshAccessibleText();
    updateGeometry();
}

void SummaryCard::setValue(const QString& value)
{
    if (value == m_value->fullText())
        return;
    m_value->setFullText(value);
    refreshAccessibleText();
    if (auto* row = qobject_cast<SummaryCardRow*>(parentWidget()))
        row->refold();
}

void SummaryCard::setAccent(const QColor& accent)
{
    if (accent == m_accent)
        return;
    m_accent = accent;
    refreshIcon();
}

void SummaryCard::setIcon(const QString& iconName)
{
    m_iconName = iconName;
    refreshIcon();
}

int SummaryCard::widthFor(int pixelSize) const
{
    const int text = qMax(QFontMetrics(AppTheme::font(pixelSize, 700)).horizontalAdvance(m_value->fullText()),
                          QFontMetrics(m_captionLabel->font()).horizontalAdvance(m_caption));
    return text + 2 * cardPadding + 4;
}

int SummaryCard::valueFontPixelSize() const
{
    return m_value->font().pixelSize();
}

int SummaryCard::fittingPixelSize(int width) const
{
    int size = valuePixelSize;
    while (size > smallestValuePixelSize && widthFor(size) > width)
        --size;
    return size;
}

void SummaryCard::setValuePixelSize(int pixelSize)
{
    if (pixelSize != m_value->font().pixelSize())
        m_value->setFont(AppTheme::font(pixelSize, 700));
}

void SummaryCard::refreshIcon()
{
    m_icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                              .arg(AppTheme::css(AppTheme::tint(m_accent, 0.10))));
    m_icon->setPixmap(AppTheme::pixmap(m_iconName, m_accent, iconSize));
}

void SummaryCard::refreshAccessibleText()
{
    setAccessibleName(m_caption);
    setAccessibleDescription(m_value->fullText());
}

SummaryCardRow::SummaryCardRow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("summaryCardRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(spacing);
    m_grid->setVerticalSpacing(spacing);
}

void SummaryCardRow::addCard(SummaryCard* card)
{
    card->setParent(this);
    m_cards.append(card);
    arrange(int(m_cards.size()));
}

void SummaryCardRow::refold()
{
    if (width() <= 0 || m_cards.isEmpty())
        return;
    const int n = int(m_cards.size());
    int widest = 0;
    for (const SummaryCard* card : std::as_const(m_cards))
        widest = qMax(widest, card->widthFor(SummaryCard::smallestValuePixelSize));
    const int share = (width() - (n - 1) * spacing) / n;
    arrange(share >= widest || n <= 2 ? n : 2);
    fitValues();
}

void SummaryCardRow::fitValues()
{
    const int share = (width() - (m_columns - 1) * spacing) / qMax(1, m_columns);
    int size = SummaryCard::valuePixelSize;
    for (const SummaryCard* card : std::as_const(m_cards))
        size = qMin(size, card->fittingPixelSize(share));
    for (SummaryCard* card : std::as_const(m_cards))
        card->setValuePixelSize(size);
}

void SummaryCardRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        refold();
}

void SummaryCardRow::arrange(int columns)
{
    columns = qMax(1, columns);
    if (columns == m_columns && m_grid->count() == m_cards.size())
        return;
    m_columns = columns;
    for (SummaryCard* card : std::as_const(m_cards))
        m_grid->removeWidget(card);
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnStretch(c, 0);
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards[i], i / columns, i % columns);
    for (int c = 0; c < columns; ++c)
        m_grid->setColumnStretch(c, 1);
}
