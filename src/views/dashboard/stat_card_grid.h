#pragma once

#include <QList>
#include <QWidget>

class StatCard;

// Lays the dashboard's summary tiles out in rows of `columns`, every tile as wide as the space
// allows and as high as its width divided by the ratio (the visible tile, inside the card's shadow
// margin), never lower than the tile's own content needs.
class StatCardGrid final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatCardGrid)
public:
    static constexpr int gap = 16; // between the visible tiles

    explicit StatCardGrid(QWidget* parent = nullptr);

    void addCard(StatCard* card);
    const QList<StatCard*>& cards() const { return m_cards; }

    void setArrangement(int columns, double ratio);
    int columns() const { return m_columns; }
    double ratio() const { return m_ratio; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int cellWidth(int width) const;
    int cellHeight(int width) const;
    void placeCards();

    QList<StatCard*> m_cards;
    int m_columns = 4;
    double m_ratio = 1.5;
};
