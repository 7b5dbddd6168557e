#include "widgets/elastic_column.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

void ElasticColumn::apply(QTableView* table, int column, int minimumWidth)
{
    new ElasticColumn(table, column, minimumWidth);
}

ElasticColumn::ElasticColumn(QTableView* table, int column, int minimumWidth)
    : QObject(table), m_table(table), m_column(column), m_minimumWidth(minimumWidth)
{
    QHeaderView* header = table->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(column, QHeaderView::Interactive);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->viewport()->installEventFilter(this);
    // Columns sized to their contents change width as rows come and go.
    connect(header, &QHeaderView::sectionResized, this, [this](int logical) {
        if (logical != m_column)
            fit();
    });
    connect(header, &QHeaderView::sectionCountChanged, this, &ElasticColumn::fit);
    fit();
}

bool ElasticColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}

void ElasticColumn::fit()
{
    const QHeaderView* header = m_table->horizontalHeader();
    if (m_column >= header->count())
        return;
    int others = 0;
    for (int c = 0; c < header->count(); ++c)
        if (c != m_column && !header->isSectionHidden(c))
            others += header->sectionSize(c);
    const int width = qMax(m_minimumWidth, m_table->viewport()->width() - others);
    if (header->sectionSize(m_column) != width)
        m_table->horizontalHeader()->resizeSection(m_column, width);
}
