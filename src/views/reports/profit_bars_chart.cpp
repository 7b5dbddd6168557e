/*
 * Shows revenue, cost and profit as three bars, each with its own colour, on an axis in thousands.
 * The constructor builds the series and axes with zero heights; setBars then replaces the values,
 * the profit colour and the axis range. m_heights keeps the undivided amounts for the tooltip, and
 * fitBarWidth runs whenever the plot area changes.
 */
#include "views/reports/profit_bars_chart.h"

#include "util/formatting.h"
#include "util/palette.h"
#include "views/reports/chart_style.h"

#include <QToolTip>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

namespace {
constexpr QRgb revenueGreen = Palette::success;
constexpr QRgb costOrange = Palette::warning;
constexpr QRgb profitGreen = Palette::primary;
constexpr QRgb lossRed = Palette::error;
} // namespace

ProfitBarsChart::ProfitBarsChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("profitBarsChart"));
    setAccessibleName(QStringLiteral("Profit & Loss Analysis"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = ChartStyle::makeView(this);
    layout->addWidget(m_view);
    QChart* chart = m_view->chart();

    m_series = new QStackedBarSeries;
    const QStringList names{QStringLiteral("Revenue"), QStringLiteral("Cost"), QStringLiteral("Profit")};
    for (int i = 0; i < 3; ++i) {
        // A bar set has one colour for all categories, so each bar gets its own set, with a value
        // only in its own category: set 0 holds (r, 0, 0), set 1 (0, c, 0) and set 2 (0, 0, p).
        // Stacking them puts one visible bar in the middle of each category. The zeros are the
        // entries that setBars later replaces.
        auto* set = new QBarSet(names[i]);
        *set << 0 << 0 << 0;
        set->setBorderColor(Qt::transparent);
        m_sets.append(set);
        m_series->append(set);
    }
    m_sets[0]->setColor(QColor::fromRgba(revenueGreen));
    m_sets[1]->setColor(QColor::fromRgba(costOrange));
    m_sets[2]->setColor(QColor::fromRgba(profitGreen));
    chart->addSeries(m_series);

    m_positions = new QBarCategoryAxis;
    m_positions->append(names);
    ChartStyle::styleAxis(m_positions, 12, false);
    m_values = new QValueAxis;
    ChartStyle::styleAxis(m_values, 12, true);
    ChartStyle::setThousandsRange(m_values, 0);
    chart->addAxis(m_positions, Qt::AlignBottom);
    chart->addAxis(m_values, Qt::AlignLeft);
    // Attaching works only once both the series and the axis belong to the chart, so this comes
    // after addSeries and addAxis.
    m_series->attachAxis(m_positions);
    m_series->attachAxis(m_values);

    connect(chart, &QChart::plotAreaChanged, this, [this] { fitBarWidth(); });
    connect(m_series, &QStackedBarSeries::hovered, this, [this](bool status, int index, QBarSet* set) {
        // `index` is the category, and the bar visible there belongs to the set with the same
        // number. The bounds check also protects the read of m_heights below.
        if (!status || index < 0 || index >= m_heights.size() || set != m_sets.value(index)) {
            QToolTip::hideText();
            return;
        }
        QToolTip::showText(QCursor::pos(),
                           m_positions->at(index) + QStringLiteral(": ") + Fmt::money(m_heights[index]),
                           this);
    });
}

void ProfitBarsChart::setBars(const QList<double>& heights, bool loss)
{
    // Extra heights are dropped and absent ones count as 0, so the loop can rely on three. A
    // height of 12500 is drawn as 12.5, while `largest` stays undivided because setThousandsRange
    // divides it itself. `loss` affects only the colour of the third bar.
    m_heights = heights.mid(0, 3);
    while (m_heights.size() < 3)
        m_heights.append(0);
    double largest = 0;
    for (int i = 0; i < 3; ++i) {
        m_sets[i]->replace(i, m_heights[i] / 1000.0);
        largest = std::max(largest, m_heights[i]);
    }
    m_sets[2]->setColor(QColor::fromRgba(loss ? lossRed : profitGreen));
    ChartStyle::setThousandsRange(m_values, largest);
}

QColor ProfitBarsChart::barColor(int position) const
{
    return position >= 0 && position < m_sets.size() ? m_sets[position]->color() : QColor();
}

QStringList ProfitBarsChart::labels() const
{
    return m_positions->categories();
}

// The series takes its bar width as a share of the category, so a constant width has to be
// recomputed from the plot's size. A plot 300 wide has slots of 100. The share stops at 1 when a
// slot is narrower than the bar, and an empty plot area is skipped to avoid dividing by zero.
void ProfitBarsChart::fitBarWidth()
{
    const qreal slot = m_view->chart()->plotArea().width() / 3.0;
    if (slot > 0)
        m_series->setBarWidth(std::min<qreal>(1.0, barWidth / slot));
}
