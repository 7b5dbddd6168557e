#pragma once

#include <QColor>

class QAbstractAxis;
class QChart;
class QChartView;
class QValueAxis;
class QWidget;

// The look that the report charts share: no title, legend, outer border or background of their
// own (they sit on a white card), a light background grid, Poppins labels in grey.
namespace ChartStyle {

// A chart view with a fresh chart styled as above, antialiased.
QChartView* makeView(QWidget* parent);
void styleAxis(QAbstractAxis* axis, int labelPixelSize, bool grid);
// A value axis that shows thousands, "13k" for 12,500: the series carry their values divided by
// 1000 and the labels print them whole with a "k". Its top is a tidy round figure (at least 4k)
// with five ticks, so that every label is a whole number of thousands.
void setThousandsRange(QValueAxis* axis, double largestValue);

} // namespace ChartStyle
