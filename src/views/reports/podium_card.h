#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class ElidedLabel;
class QLabel;

// One card of the best sellers' podium: the place's title ("🥇 Top Seller"), the drug name (16 px
// bold, at most two lines, cut with an ellipsis) and its revenue (18 px semi-bold in the card
// colour), on white with a 2 px border of the card colour at 30 %.
//
// The medal is painted rather than written as an emoji, so that it shows on machines without an
// emoji font; the title text keeps the emoji for the accessible name.
class PodiumCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PodiumCard)
public:
    PodiumCard(int place, const QString& title, const QColor& color, QWidget* parent = nullptr);

    void setEntry(const QString& drugName, const QString& revenue);

    int place() const { return m_place; }
    QString title() const { return m_title; }
    QString drugName() const { return m_drugName; }
    QString revenue() const;
    QColor color() const { return m_color; }
    // The name as drawn at the current width.

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshName();

    int m_place;
    QString m_title;
    QColor m_color;
    QString m_drugName;
    QLabel* m_medal = nullptr;
    ElidedLabel* m_titleLabel = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_revenue = nullptr;
};
