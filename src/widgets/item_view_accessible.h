#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPersistentModelIndex>
#include <functional>

class QAbstractItemView;
class QHeaderView;

// What a screen reader sees of a table or list view: the stock tree (header cells, one cell per
// item, with its text, selection and focus) plus what the stock one leaves out: the buttons inside
// cells, whether painted by the delegate (see CellButtons) or set as index widgets, each a
// pressable child of its cell named by its tooltip, and items that are not enabled reported as
// disabled. Qt keeps its own item view interfaces private, so this one is complete on its own.
//
// Children are numbered as QTableView and QListView number them in their focus and selection
// events: for a table the header row and header column come first whenever the view has them.
class ItemViewAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // Gives `view` this interface from now on (call once, after the view is made).
    static void attach(QAbstractItemView* view);

    explicit ItemViewAccessible(QAbstractItemView* view);
    ~ItemViewAccessible() override;
    Q_DISABLE_COPY_MOVE(ItemViewAccessible)

    QAbstractItemView* view() const;

    // QAccessibleInterface
    bool isValid() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    int columnCount() const override;
    int selectedColumnCount() const override;
    QList<int> selectedColumns() const override;
    QString rowDescription(int row) const override;
    int rowCount() const override;
    int selectedRowCount() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // The header cell of a column (Qt::Horizontal) or row; null when the view shows no such header.
    QAccessibleInterface* headerCell(Qt::Orientation orientation, int section) const;
    QHeaderView* header(Qt::Orientation orientation) const;

private:
    // Children made on demand and kept in Qt's accessibility cache by id, keyed by kind and position.
    QAccessibleInterface* cached(quint64 key, const std::function<QAccessibleInterface*()>& make) const;
    void dropChildren();

    mutable QHash<quint64, QAccessible::Id> m_children;
};
