#include "views/dashboard/stat_card_grid.h"

#include "widgets/stat_card.h"

#include <QResizeEvent>
#include <algorithm>
#include <cmath>

// Cards carry their shadow inside their own rectangle, so neighbouring cards overlap by nothing
// and stand gap - 2 x shadowMargin apart to leave `gap` between the visible tiles; the grid's own
// edges are the outer edges of the shadows.
namespace {
constexpr int spacing = StatCardGrid::gap - 2 * StatCard::shadowMargin;
}

StatCardGrid::StatCardGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statCardGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void StatCardGrid::addCard(StatCard* card)
{
    card->setParent(this);
    m_cards.append(card);
    placeCards();
    updateGeometry();
}

void StatCardGrid::setArrangement(int columns, double ratio)
{
    columns = std::max(1, columns);
    if (columns == m_columns && ratio == m_ratio)
        return;
    m_columns = columns;
    m_ratio = ratio;
    placeCards();
    updateGeometry();
}

int StatCardGrid::cellWidth(int width) const
{
    return std::max(1, (width - spacing * (m_columns - 1)) / m_columns);
}

int StatCardGrid::cellHeight(int width) const
{
    const int visibleWidth = cellWidth(width) - 2 * StatCard::shadowMargin;
    int height = int(std::lround(visibleWidth / m_ratio)) + 2 * StatCard::shadowMargin;
    for (const StatCard* card : m_cards)
        height = std::max(height, card->minimumSizeHint().height());
    return height;
}

int StatCardGrid::heightForWidth(int width) const
{
    const int rows = (int(m_cards.size()) + m_columns - 1) / m_columns;
    return rows == 0 ? 0 : rows * cellHeight(width) + (rows - 1) * spacing;
}

QSize StatCardGrid::sizeHint() const
{
    const int width = m_columns * 220;
    return {width, heightForWidth(width)};
}

QSize StatCardGrid::minimumSizeHint() const
{
    // Narrow tiles cut their texts with an ellipsis rather than push the page wider than the window.
    const int width = m_columns * 2 * (StatCard::shadowMargin + StatCard::radius) + spacing * (m_columns - 1);
    return {width, heightForWidth(width)};
}

void StatCardGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCards();
}

void StatCardGrid::placeCards()
{
    const int w = cellWidth(width());
    const int h = cellHeight(width());
    for (int i = 0; i < m_cards.size(); ++i) {
        const int row = i / m_columns, column = i % m_columns;
        // The last column takes the pixels left over by the division.
        const int x = column * (w + spacing);
        const int cardWidth = column == m_columns - 1 ? width() - x : w;
        m_cards[i]->setGeometry(x, row * (h + spacing), cardWidth, h);
    }
}
