#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class QBarCategoryAxis;
class QBarSet;
class QChartView;
class QStackedBarSeries;
class QValueAxis;

// The profit-and-loss bars: "Revenue" in green, "Cost" in orange and "Profit" (its magnitude) in
// dark green, or in red for a loss; bars 60 px wide, thousands with "k" at the left.
//
// Qt Charts colours a bar series by set, not by bar, so each bar is its own set in a stacked
// series that holds a value only at the set's own position.
class ProfitBarsChart final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfitBarsChart)
public:
    static constexpr int barWidth = 60;

    explicit ProfitBarsChart(QWidget* parent = nullptr);

    // Heights in currency units; `loss` paints the third bar red.
    void setBars(const QList<double>& heights, bool loss);
    QList<double> heights() const { return m_heights; }
    QColor barColor(int position) const;
    QStringList labels() const;
    QValueAxis* valueAxis() const { return m_values; }

private:
    void fitBarWidth();

    QList<double> m_heights{0, 0, 0};
    QChartView* m_view = nullptr;
    QStackedBarSeries* m_series = nullptr;
    QList<QBarSet*> m_sets;
    QBarCategoryAxis* m_positions = nullptr;
    QValueAxis* m_values = nullptr;
};
