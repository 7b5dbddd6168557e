#include "widgets/item_view_accessible.h"

#include "widgets/cell_buttons.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QListView>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <QWindow>
#include <utility>

namespace {

enum class Kind : quint64 { Cell = 1, ColumnHeader = 2, RowHeader = 3, Corner = 4 };

quint64 keyOf(Kind kind, int row, int column)
{
    return (quint64(kind) << 56) | (quint64(quint32(row + 1)) << 24) |
           quint64(quint32(column + 1) & 0xFFFFFF);
}

QSet<const QObject*>& attachedViews()
{
    static QSet<const QObject*> views;
    return views;
}

QAccessibleInterface* itemViewFactory(const QString&, QObject* object)
{
    // A view being destroyed is asked for again from ~QWidget (focus cleared) after its own
    // destructor ran: qobject_cast sees the plain widget it has become and leaves it to Qt.
    auto* view = qobject_cast<QAbstractItemView*>(object);
    if (view && attachedViews().contains(object))
        return new ItemViewAccessible(view);
    return nullptr;
}

QRect toGlobal(const QWidget* widget, const QRect& rect)
{
    return rect.isNull() ? QRect() : QRect(widget->mapToGlobal(rect.topLeft()), rect.size());
}

QWindow* windowOf(const QWidget* widget)
{
    return widget ? widget->window()->windowHandle() : nullptr;
}

// The pressable buttons in a cell: those of its index widget, else those its delegate paints.
QList<CellButtons::Button> buttonsIn(const QAbstractItemView* view, const QModelIndex& index,
                                     QList<QAbstractButton*>* widgets = nullptr)
{
    QList<CellButtons::Button> out;
    if (QWidget* cellWidget = view->indexWidget(index)) {
        const auto children = cellWidget->findChildren<QAbstractButton*>();
        for (QAbstractButton* button : children) {
            if (!button->isVisibleTo(cellWidget))
                continue;
            QString name = button->accessibleName();
            if (name.isEmpty())
                name = button->toolTip();
            if (name.isEmpty())
                name = button->text();
            out.append({name, QRect(button->mapTo(view->viewport(), QPoint()), button->size()),
                        button->isEnabled()});
            if (widgets)
                widgets->append(button);
        }
        return out;
    }
    if (const auto* painted = dynamic_cast<const CellButtons*>(view->itemDelegateForIndex(index)))
        out = painted->cellButtons(index, view->visualRect(index));
    return out;
}

class ItemCellAccessible;

// One button inside a cell.
class CellButtonAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CellButtonAccessible(ItemCellAccessible* cell, int number) : m_cell(cell), m_number(number) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? button().name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        return button().enabled ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int number() const { return m_number; }

private:
    CellButtons::Button button() const;

    ItemCellAccessible* m_cell;
    int m_number;
};

// One item of the view, with the buttons inside it as children.
class ItemCellAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    ItemCellAccessible(QAbstractItemView* view, const QModelIndex& index) : m_view(view), m_index(index) {}
    ~ItemCellAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_buttons))
            QAccessible::deleteAccessibleInterface(id);
    }
    Q_DISABLE_COPY_MOVE(ItemCellAccessible)

    QModelIndex index() const { return m_index; }
    QAbstractItemView* view() const { return m_view; }
    bool isAt(const QAbstractItemView* view, int row, int column) const
    {
        return isValid() && m_view == view && m_index.row() == row && m_index.column() == column;
    }

    QList<CellButtons::Button> buttons() const
    {
        return isValid() ? buttonsIn(m_view, m_index) : QList<CellButtons::Button>{};
    }
    void press(int number)
    {
        if (!isValid())
            return;
        QList<QAbstractButton*> widgets;
        const auto all = buttonsIn(m_view, m_index, &widgets);
        if (number < 0 || number >= all.size() || !all[number].enabled)
            return;
        if (number < widgets.size())
            widgets[number]->click();
        else if (auto* painted = dynamic_cast<CellButtons*>(m_view->itemDelegateForIndex(m_index)))
            painted->pressCellButton(m_index, number);
    }

    bool isValid() const override
    {
        return m_view && m_index.isValid() && m_index.model() == m_view->model();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return windowOf(m_view); }
    QAccessibleInterface* parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    int childCount() const override { return int(buttons().size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        QAccessible::Id& id = m_buttons[index];
        if (!id)
            id = QAccessible::registerAccessibleInterface(
                new CellButtonAccessible(const_cast<ItemCellAccessible*>(this), index));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* button = dynamic_cast<const CellButtonAccessible*>(child);
        return button && button->parent() == this ? button->number() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const auto all = buttons();
        for (int i = 0; i < all.size(); ++i) {
            if (toGlobal(m_view->viewport(), all[i].rect).contains(x, y))
                return child(i);
        }
        return nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            const QString spoken = m_index.data(Qt::AccessibleTextRole).toString();
            return spoken.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : spoken;
        }
        if (t == QAccessible::Description)
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        return isValid() ? toGlobal(m_view->viewport(), m_view->visualRect(m_index)) : QRect();
    }
    QAccessible::Role role() const override
    {
        return qobject_cast<const QListView*>(m_view.data()) ? QAccessible::ListItem : QAccessible::Cell;
    }
    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid()) {
            st.invalid = true;
            return st;
        }
        const Qt::ItemFlags flags = m_index.flags();
        st.disabled = !flags.testFlag(Qt::ItemIsEnabled);
        if (m_view->selectionMode() != QAbstractItemView::NoSelection &&
            flags.testFlag(Qt::ItemIsSelectable)) {
            st.selectable = true;
            st.focusable = true;
            if (m_view->selectionMode() == QAbstractItemView::MultiSelection ||
                m_view->selectionMode() == QAbstractItemView::ExtendedSelection)
                st.multiSelectable = true;
        }
        st.selected = isSelected();
        st.focused = m_view->hasFocus() && m_view->currentIndex() == m_index;
        const QRect shown = m_view->visualRect(m_index);
        st.offscreen = !m_view->isVisible() || !m_view->viewport()->rect().intersects(shown);
        st.invisible = !m_view->isVisible();
        if (flags.testFlag(Qt::ItemIsUserCheckable)) {
            st.checkable = true;
            st.checked = m_index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        }
        return st;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this)
                                                       : nullptr;
    }

    bool isSelected() const override
    {
        return isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        return headers(Qt::Horizontal, m_index.column());
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override
    {
        return headers(Qt::Vertical, m_index.row());
    }
    int columnIndex() const override { return m_index.column(); }
    int rowIndex() const override { return m_index.row(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QList<QAccessibleInterface*> headers(Qt::Orientation orientation, int section) const
    {
        auto* owner = dynamic_cast<ItemViewAccessible*>(parent());
        QAccessibleInterface* header = owner ? owner->headerCell(orientation, section) : nullptr;
        return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
    }

    QPointer<QAbstractItemView> m_view;
    QPersistentModelIndex m_index;
    mutable QHash<int, QAccessible::Id> m_buttons;
};

bool CellButtonAccessible::isValid() const
{
    return m_cell->isValid() && m_number < m_cell->buttons().size();
}

QWindow* CellButtonAccessible::window() const
{
    return m_cell->window();
}

QAccessibleInterface* CellButtonAccessible::parent() const
{
    return m_cell;
}

CellButtons::Button CellButtonAccessible::button() const
{
    const auto all = m_cell->buttons();
    return m_number < all.size() ? all[m_number] : CellButtons::Button{};
}

QRect CellButtonAccessible::rect() const
{
    return m_cell->isValid() ? toGlobal(m_cell->view()->viewport(), button().rect) : QRect();
}

QAccessible::State CellButtonAccessible::state() const
{
    QAccessible::State st;
    if (!isValid()) {
        st.invalid = true;
        return st;
    }
    const QAccessible::State cell = m_cell->state();
    st.disabled = cell.disabled || !button().enabled;
    st.offscreen = cell.offscreen;
    st.invisible = cell.invisible;
    return st;
}

void CellButtonAccessible::doAction(const QString& name)
{
    if (name == pressAction())
        m_cell->press(m_number);
}

// A column or row header, or the corner where the two meet (section -1).
class HeaderCellAccessible final : public QAccessibleInterface {
public:
    HeaderCellAccessible(QAbstractItemView* view, Qt::Orientation orientation, int section)
        : m_view(view), m_orientation(orientation), m_section(section)
    {
    }

    QHeaderView* header() const
    {
        const auto* table = qobject_cast<const QTableView*>(m_view.data());
        if (!table)
            return nullptr;
        return m_orientation == Qt::Horizontal ? table->horizontalHeader() : table->verticalHeader();
    }
    bool matches(Qt::Orientation orientation, int section) const
    {
        return m_orientation == orientation && m_section == section;
    }

    bool isValid() const override
    {
        if (!m_view || !m_view->model())
            return false;
        if (m_section < 0)
            return true;
        const int count =
            m_orientation == Qt::Horizontal ? m_view->model()->columnCount() : m_view->model()->rowCount();
        return m_section < count;
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return windowOf(m_view); }
    QAccessibleInterface* parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || m_section < 0 || !isValid())
            return {};
        return m_view->model()->headerData(m_section, m_orientation).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        QHeaderView* bar = header();
        if (!bar || m_section < 0 || !isValid())
            return {};
        const int start = bar->sectionViewportPosition(m_section);
        const int size = bar->sectionSize(m_section);
        const QRect local = m_orientation == Qt::Horizontal ? QRect(start, 0, size, bar->height())
                                                            : QRect(0, start, bar->width(), size);
        return toGlobal(bar->viewport(), local);
    }
    QAccessible::Role role() const override
    {
        if (m_section < 0)
            return QAccessible::Pane;
        return m_orientation == Qt::Horizontal ? QAccessible::ColumnHeader : QAccessible::RowHeader;
    }
    QAccessible::State state() const override
    {
        QAccessible::State st;
        QHeaderView* bar = header();
        st.invisible = !bar || !bar->isVisible() || m_section < 0 || bar->isSectionHidden(m_section);
        return st;
    }

private:
    QPointer<QAbstractItemView> m_view;
    Qt::Orientation m_orientation;
    int m_section;
};

} // namespace

void ItemViewAccessible::attach(QAbstractItemView* view)
{
    static const bool installed = [] {
        QAccessible::installFactory(&itemViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
    attachedViews().insert(view);
    QObject::connect(view, &QObject::destroyed, [](QObject* gone) { attachedViews().remove(gone); });
    // An interface asked for before this call (Qt's own) would stay in the cache: drop it.
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(view);
    if (existing && !dynamic_cast<ItemViewAccessible*>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

ItemViewAccessible::ItemViewAccessible(QAbstractItemView* view)
    : QAccessibleWidget(view, qobject_cast<QListView*>(view) ? QAccessible::List : QAccessible::Table)
{
}

ItemViewAccessible::~ItemViewAccessible()
{
    dropChildren();
}

QAbstractItemView* ItemViewAccessible::view() const
{
    return static_cast<QAbstractItemView*>(widget());
}

QHeaderView* ItemViewAccessible::header(Qt::Orientation orientation) const
{
    const auto* table = qobject_cast<const QTableView*>(view());
    if (!table)
        return nullptr;
    return orientation == Qt::Horizontal ? table->horizontalHeader() : table->verticalHeader();
}

bool ItemViewAccessible::isValid() const
{
    return QAccessibleWidget::isValid() && view()->model();
}

QAccessible::Role ItemViewAccessible::role() const
{
    return qobject_cast<const QListView*>(view()) ? QAccessible::List : QAccessible::Table;
}

QAccessible::State ItemViewAccessible::state() const
{
    QAccessible::State st = QAccessibleWidget::state();
    const auto mode = view()->selectionMode();
    st.multiSelectable =
        mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection;
    return st;
}

QAccessibleInterface* ItemViewAccessible::cached(quint64 key,
                                                 const std::function<QAccessibleInterface*()>& make) const
{
    if (const QAccessible::Id id = m_children.value(key)) {
        if (QAccessibleInterface* iface = QAccessible::accessibleInterface(id))
            return iface;
    }
    QAccessibleInterface* made = make();
    m_children.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

void ItemViewAccessible::dropChildren()
{
    const auto ids = std::exchange(m_children, {});
    for (QAccessible::Id id : ids)
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* ItemViewAccessible::cellAt(int row, int column) const
{
    const QAbstractItemModel* model = view()->model();
    if (!model || row < 0 || column < 0 || row >= model->rowCount(view()->rootIndex()) ||
        column >= model->columnCount(view()->rootIndex()))
        return nullptr;
    const quint64 key = keyOf(Kind::Cell, row, column);
    // A cell made before rows moved may stand for another item now: make it again.
    if (const QAccessible::Id id = m_children.value(key)) {
        auto* cell = dynamic_cast<ItemCellAccessible*>(QAccessible::accessibleInterface(id));
        if (!cell || !cell->isAt(view(), row, column)) {
            QAccessible::deleteAccessibleInterface(id);
            m_children.remove(key);
        }
    }
    return cached(
        key, [&] { return new ItemCellAccessible(view(), model->index(row, column, view()->rootIndex())); });
}

QAccessibleInterface* ItemViewAccessible::headerCell(Qt::Orientation orientation, int section) const
{
    if (!header(orientation))
        return nullptr;
    const quint64 key =
        section < 0
            ? keyOf(Kind::Corner, 0, 0)
            : keyOf(orientation == Qt::Horizontal ? Kind::ColumnHeader : Kind::RowHeader,
                    orientation == Qt::Horizontal ? 0 : section, orientation == Qt::Horizontal ? section : 0);
    return cached(key, [&] { return new HeaderCellAccessible(view(), orientation, section); });
}

int ItemViewAccessible::childCount() const
{
    if (!isValid())
        return 0;
    const int rows = rowCount() + (header(Qt::Horizontal) ? 1 : 0);
    const int columns = columnCount() + (header(Qt::Vertical) ? 1 : 0);
    return role() == QAccessible::List ? rowCount() : rows * columns;
}

QAccessibleInterface* ItemViewAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    if (role() == QAccessible::List)
        return cellAt(index, qobject_cast<const QListView*>(view())->modelColumn());
    const int rowHeader = header(Qt::Vertical) ? 1 : 0;
    const int columnHeader = header(Qt::Horizontal) ? 1 : 0;
    const int columns = columnCount() + rowHeader;
    int row = index / columns;
    int column = index % columns;
    if (columnHeader && row == 0)
        return rowHeader && column == 0 ? headerCell(Qt::Vertical, -1)
                                        : headerCell(Qt::Horizontal, column - rowHeader);
    row -= columnHeader;
    if (rowHeader && column == 0)
        return headerCell(Qt::Vertical, row);
    return cellAt(row, column - rowHeader);
}

int ItemViewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    const int rowHeader = header(Qt::Vertical) ? 1 : 0;
    const int columnHeader = header(Qt::Horizontal) ? 1 : 0;
    const int columns = columnCount() + rowHeader;
    if (const auto* cell = dynamic_cast<const ItemCellAccessible*>(child)) {
        if (cell->view() != view() || !cell->isValid())
            return -1;
        if (role() == QAccessible::List)
            return cell->index().row();
        return (cell->index().row() + columnHeader) * columns + cell->index().column() + rowHeader;
    }
    if (const auto* bar = dynamic_cast<const HeaderCellAccessible*>(child)) {
        if (bar->parent() != this)
            return -1;
        if (bar->matches(Qt::Vertical, -1))
            return 0;
        for (int column = 0; column < columnCount(); ++column) {
            if (bar->matches(Qt::Horizontal, column))
                return column + rowHeader;
        }
        for (int row = 0; row < rowCount(); ++row) {
            if (bar->matches(Qt::Vertical, row))
                return (row + columnHeader) * columns;
        }
    }
    return -1;
}

QAccessibleInterface* ItemViewAccessible::childAt(int x, int y) const
{
    if (QHeaderView* bar = header(Qt::Horizontal); bar && bar->isVisible()) {
        const QPoint at = bar->viewport()->mapFromGlobal(QPoint(x, y));
        if (bar->viewport()->rect().contains(at)) {
            const int section = bar->logicalIndexAt(at);
            return section < 0 ? nullptr : headerCell(Qt::Horizontal, section);
        }
    }
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
}

QAccessibleInterface* ItemViewAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    return current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
}

void* ItemViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int ItemViewAccessible::selectedCellCount() const
{
    return view()->selectionModel() ? int(view()->selectionModel()->selectedIndexes().size()) : 0;
}

QList<QAccessibleInterface*> ItemViewAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> out;
    if (!view()->selectionModel())
        return out;
    const auto indexes = view()->selectionModel()->selectedIndexes();
    for (const QModelIndex& index : indexes) {
        if (QAccessibleInterface* cell = cellAt(index.row(), index.column()))
            out.append(cell);
    }
    return out;
}

QString ItemViewAccessible::columnDescription(int column) const
{
    return view()->model() ? view()->model()->headerData(column, Qt::Horizontal).toString() : QString();
}

QString ItemViewAccessible::rowDescription(int row) const
{
    return view()->model() ? view()->model()->headerData(row, Qt::Vertical).toString() : QString();
}

int ItemViewAccessible::columnCount() const
{
    if (!view()->model())
        return 0;
    return role() == QAccessible::List ? 1 : view()->model()->columnCount(view()->rootIndex());
}

int ItemViewAccessible::rowCount() const
{
    return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0;
}

int ItemViewAccessible::selectedColumnCount() const
{
    return int(selectedColumns().size());
}

QList<int> ItemViewAccessible::selectedColumns() const
{
    QList<int> out;
    if (!view()->selectionModel())
        return out;
    const auto columns = view()->selectionModel()->selectedColumns();
    for (const QModelIndex& index : columns)
        out.append(index.column());
    return out;
}

int ItemViewAccessible::selectedRowCount() const
{
    return int(selectedRows().size());
}

QList<int> ItemViewAccessible::selectedRows() const
{
    QList<int> out;
    if (!view()->selectionModel())
        return out;
    const auto rows = view()->selectionModel()->selectedRows();
    for (const QModelIndex& index : rows)
        out.append(index.row());
    return out;
}

bool ItemViewAccessible::isColumnSelected(int column) const
{
    return view()->selectionModel() &&
           view()->selectionModel()->isColumnSelected(column, view()->rootIndex());
}

bool ItemViewAccessible::isRowSelected(int row) const
{
    return view()->selectionModel() && view()->selectionModel()->isRowSelected(row, view()->rootIndex());
}

bool ItemViewAccessible::selectRow(int row)
{
    QItemSelectionModel* selection = view()->selectionModel();
    if (!selection || row < 0 || row >= rowCount() ||
        view()->selectionMode() == QAbstractItemView::NoSelection)
        return false;
    const QModelIndex index = view()->model()->index(row, 0, view()->rootIndex());
    auto flags = QItemSelectionModel::Rows | QItemSelectionModel::Select;
    if (view()->selectionMode() == QAbstractItemView::SingleSelection)
        flags |= QItemSelectionModel::Clear;
    selection->select(index, flags);
    return true;
}

bool ItemViewAccessible::selectColumn(int column)
{
    QItemSelectionModel* selection = view()->selectionModel();
    if (!selection || column < 0 || column >= columnCount() ||
        view()->selectionMode() == QAbstractItemView::NoSelection ||
        view()->selectionBehavior() == QAbstractItemView::SelectRows)
        return false;
    const QModelIndex index = view()->model()->index(0, column, view()->rootIndex());
    auto flags = QItemSelectionModel::Columns | QItemSelectionModel::Select;
    if (view()->selectionMode() == QAbstractItemView::SingleSelection)
        flags |= QItemSelectionModel::Clear;
    selection->select(index, flags);
    return true;
}

bool ItemViewAccessible::unselectRow(int row)
{
    QItemSelectionModel* selection = view()->selectionModel();
    if (!selection || row < 0 || row >= rowCount())
        return false;
    selection->select(view()->model()->index(row, 0, view()->rootIndex()),
                      QItemSelectionModel::Rows | QItemSelectionModel::Deselect);
    return true;
}

bool ItemViewAccessible::unselectColumn(int column)
{
    QItemSelectionModel* selection = view()->selectionModel();
    if (!selection || column < 0 || column >= columnCount())
        return false;
    selection->select(view()->model()->index(0, column, view()->rootIndex()),
                      QItemSelectionModel::Columns | QItemSelectionModel::Deselect);
    return true;
}

void ItemViewAccessible::modelChange(QAccessibleTableModelChangeEvent*)
{
    // Rows came or went: the children are made again, for their new places, when next asked for.
    dropChildren();
}
