#pragma once

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QWidget>

class QAreaSeries;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;

// The daily sales line of the sales overview: one point per day with sales (x = the day's 00:00
// in ms since the epoch, y = its total), joined by a smooth 3 px dark green line without markers
// over the area beneath it in the same green at 10 %, on a grid; thousands with "k" at the left,
// "dd/MM" dates at the bottom.
class SalesTrendChart final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SalesTrendChart)
public:
    explicit SalesTrendChart(QWidget* parent = nullptr);

    // `emptyFrom`/`emptyTo`: the dates the axis spans when there are no points.
    void setPoints(const QList<QPointF>& points, const QDateTime& emptyFrom, const QDateTime& emptyTo);
    const QList<QPointF>& points() const { return m_points; }

    QLineSeries* line() const { return m_line; }
    QAreaSeries* area() const { return m_area; }
    QValueAxis* valueAxis() const { return m_values; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateDateTicks();

    QList<QPointF> m_points;
    QChartView* m_view = nullptr;
    QLineSeries* m_line = nullptr;
    QLineSeries* m_areaUpper = nullptr;
    QAreaSeries* m_area = nullptr;
    QDateTimeAxis* m_dates = nullptr;
    QValueAxis* m_values = nullptr;
};
