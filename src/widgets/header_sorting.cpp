#include "widgets/header_sorting.h"

#include <QHeaderView>
#include <QList>
#include <QTableView>

namespace HeaderSorting {

void enable(QTableView* table, std::initializer_list<int> fixedColumns)
{
    QHeaderView* header = table->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicatorClearable(true);
    // No indicator yet: enabling sorting sorts by the indicator's column, and -1 is the own order.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    table->setSortingEnabled(true);
    if (fixedColumns.size() == 0)
        return;
    const QList<int> fixed(fixedColumns);
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, table,
                     [header, fixed](int column, Qt::SortOrder) {
                         if (fixed.contains(column))
                             header->setSortIndicator(-1, Qt::AscendingOrder);
                     });
}

} // namespace HeaderSorting
