#include "views/stock_take/stock_take_table.h"

#include "config/app_theme.h"
#include "views/stock_take/stock_take_model.h"

#include <QHeaderView>
#include <QKeyEvent>

StockTakeTable::StockTakeTable(QWidget* parent) : QTableView(parent)
{
    AppTheme::setupTable(this);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(40);
    setAccessibleName(QStringLiteral("Stock take"));
}

void StockTakeTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // Enter inside the editor arrives as SubmitModelCache: the count is stored, go on to the next.
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        moveDown();
}

void StockTakeTable::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        moveDown();
        return;
    }
    QTableView::keyPressEvent(event);
}

void StockTakeTable::moveDown()
{
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() + 1 : 0;
    if (row >= model()->rowCount())
        return;
    const QModelIndex next = model()->index(row, StockTakeModel::Counted);
    setCurrentIndex(next);
    scrollTo(next);
}
