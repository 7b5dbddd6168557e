#pragma once

#include "logic/report_figures.h"

#include <QList>
#include <QWidget>

class QChartView;
class QPieSeries;
class FlowLayout;

// Drugs per category as a ring: one section per category that has drugs, in the category's colour,
// labelled inside with its share in white bold; 100 px radius around an empty centre of 40, 2 px
// apart. Under it a wrapping legend of every category, a dot of its colour and its name.
class CategoryPieChart final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryPieChart)
public:
    static constexpr int radius = 100;
    static constexpr int holeRadius = 40;

    explicit CategoryPieChart(QWidget* parent = nullptr);

    void setSlices(const QList<Figures::CategorySlice>& slices);
    const QList<Figures::CategorySlice>& slices() const { return m_slices; }
    QPieSeries* series() const { return m_series; }
    // The legend's entries as shown (every category, in list order).
    QStringList legendEntries() const;

private:
    void fitPie();

    QList<Figures::CategorySlice> m_slices;
    QChartView* m_view = nullptr;
    QPieSeries* m_series = nullptr;
    QWidget* m_legend = nullptr;
    FlowLayout* m_legendLayout = nullptr;
};
