#include "views/reports/category_pie_chart.h"

#include "config/app_theme.h"
#include "views/reports/chart_style.h"
#include "widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <algorithm>

namespace {

QWidget* legendEntry(const Figures::CategorySlice& slice, QWidget* parent)
{
    auto* entry = new QWidget(parent);
    entry->setObjectName(QStringLiteral("legendEntry"));
    entry->setAccessibleName(slice.name);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* dot = new QLabel(entry);
    dot->setFixedSize(12, 12);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(slice.color.name()));
    auto* name = new QLabel(slice.name, entry);
    name->setObjectName(QStringLiteral("legendName"));
    name->setFont(AppTheme::font(13));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textSecondary).name()));
    row->addWidget(dot);
    row->addWidget(name);
    return entry;
}

} // namespace

CategoryPieChart::CategoryPieChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("categoryPieChart"));
    setAccessibleName(QStringLiteral("Stock by Category"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_view = ChartStyle::makeView(this);
    m_view->chart()->setMargins(QMargins(0, 0, 0, 0));
    m_series = new QPieSeries;
    m_view->chart()->addSeries(m_series);
    column->addWidget(m_view, 1);

    m_legend = new QWidget(this);
    m_legend->setObjectName(QStringLiteral("pieLegend"));
    m_legendLayout = new FlowLayout(m_legend, 16, 8);
    column->addWidget(m_legend);

    connect(m_view->chart(), &QChart::plotAreaChanged, this, [this] { fitPie(); });
    connect(m_series, &QPieSeries::hovered, this, [this](QPieSlice* slice, bool state) {
        slice->setExploded(state);
        if (state)
            QToolTip::showText(QCursor::pos(),
                               slice->property("category").toString() + QStringLiteral(": ") +
                                   QString::number(qint64(slice->value())),
                               this);
        else
            QToolTip::hideText();
    });
}

void CategoryPieChart::setSlices(const QList<Figures::CategorySlice>& slices)
{
    m_slices = slices;
    m_series->clear();
    for (const Figures::CategorySlice& slice : slices) {
        if (slice.count <= 0)
            continue; // a category without drugs has no section, only its legend entry
        auto* section = new QPieSlice(slice.label, double(slice.count));
        section->setProperty("category", slice.name);
        section->setColor(slice.color);
        section->setBorderColor(Qt::white);
        section->setBorderWidth(2);
        section->setLabelVisible(true);
        section->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        section->setLabelColor(Qt::white);
        QFont font = AppTheme::font(12, 700);
        section->setLabelFont(font);
        section->setExplodeDistanceFactor(0.04);
        m_series->append(section);
    }

    while (QLayoutItem* item = m_legendLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Figures::CategorySlice& slice : slices)
        m_legendLayout->addWidget(legendEntry(slice, m_legend));
    fitPie();
}

QStringList CategoryPieChart::legendEntries() const
{
    QStringList names;
    for (int i = 0; i < m_legendLayout->count(); ++i) {
        if (QWidget* entry = m_legendLayout->itemAt(i)->widget())
            names.append(entry->accessibleName());
    }
    return names;
}

void CategoryPieChart::fitPie()
{
    const QRectF area = m_view->chart()->plotArea();
    const qreal side = std::min(area.width(), area.height());
    if (side <= 0)
        return;
    const qreal size = std::min<qreal>(1.0, 2.0 * radius / side);
    m_series->setPieSize(size);
    m_series->setHoleSize(size * holeRadius / radius);
}
