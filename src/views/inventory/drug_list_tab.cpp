/*
 * Draws a table of drugs and keeps the user's place in it while the rows beneath are replaced. The
 * table view turns icon clicks, keys and menu choices into signals carrying a row number, and the
 * tab around it looks the row up in the model and sends the drug itself onwards. Rows have no
 * lasting identity across a model reset, so the tab remembers drug ids: the current one, the
 * chosen ones and one waiting to be revealed. After a reset these are applied in that order, each
 * step able to override the one before. The page on show follows from the model's delivery state
 * and row count.
 */
#include "views/inventory/drug_list_tab.h"

#include "config/app_theme.h"
#include "database/drug_list_row.h"
#include "views/inventory/drug_table_delegate.h"
#include "views/inventory/drug_table_model.h"
#include "widgets/header_sorting.h"
#include "widgets/item_view_accessible.h"
#include "widgets/progress_ring.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Comfortable width of a column: Name stays the widest, Expiry Date holds "Expired 110 days ago"
// under the date, the others by what they hold. Spare room goes to Name and Supplier.
int comfortableWidth(int column)
{
    // The field indexes Drug::table().columns below, so a negative one, a column without a field,
    // has to leave first.
    const int field = DrugTableModel::fieldAt(column);
    if (field < 0)
        return 116; // the actions
    // Three fields have widths of their own and are tested before the kind is looked at; another
    // text field falls through the switch to 100.
    if (field == int(Drug::Column::name))
        return 200;
    if (field == int(Drug::Column::batchNumber))
        return 108;
    if (field == int(Drug::Column::unit))
        return 58;
    switch (Drug::table().columns[field].kind) {
    case ValueKind::Integer:
    case ValueKind::Flag:
        return 80;
    case ValueKind::Money:
        return 100;
    case ValueKind::DateTime:
        return 132;
    case ValueKind::Text:
        break;
    }
    return 100;
}
// What Name gives up, at most, on a narrow window before the table scrolls sideways.
constexpr int nameGivesUp = 30;

} // namespace

DrugTableView::DrugTableView(QWidget* parent) : QTableView(parent)
{
    m_delegate = new DrugTableDelegate(this);
    // The view does not take ownership of a delegate set here; it is freed as a child of this
    // view.
    setItemDelegate(m_delegate);
    // Without tracking, mouse moves arrive only while a button is held, and the hover over the
    // icons could not follow the pointer.
    setMouseTracking(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // No cell editor opens on a double click or on typing; edits start from editRequested instead.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("QTableView { border: none; border-radius: 0; background: palette(base); }"
                                 "QAbstractScrollArea::corner { background: palette(base); border: none; }"));
    verticalHeader()->hide();
    // A fixed row height keeps 100,000 rows cheap: the view never measures a row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFixedHeight(48);
    header->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: %1; color: %2; font-weight: 600; "
                       "border: none; border-bottom: 1px solid %3; padding: 0 6px; }"
                       "QHeaderView::section:first { padding-left: 12px; }")
            .arg(QColor::fromRgb(AppTheme::background).name(), QColor::fromRgb(AppTheme::textPrimary).name(),
                 QColor::fromRgb(AppTheme::border).name()));
    setAccessibleName(QStringLiteral("Drugs"));
    ItemViewAccessible::attach(this);
    HeaderSorting::enable(this, {DrugTableModel::Actions});
    connect(m_delegate, &DrugTableDelegate::actionTriggered, this,
            [this](int row, DrugTableDelegate::Action action) {
                if (action == DrugTableDelegate::Action::Edit)
                    Q_EMIT editRequested(row);
                else if (action == DrugTableDelegate::Action::Delete)
                    Q_EMIT deleteRequested(row);
                else if (action == DrugTableDelegate::Action::StockCard)
                    Q_EMIT stockCardRequested(row);
            });
}

QRect DrugTableView::actionRect(int row, int action) const
{
    // visualRect already accounts for scrolling, so the result is true only until the view scrolls
    // or its columns change.
    const QRect cell = visualRect(model()->index(row, DrugTableModel::Actions));
    return DrugTableDelegate::actionRect(cell, DrugTableDelegate::Action(action));
}

// Enter and Delete are consumed when there is a current row; other keys, and these two without
// one, go on to the table for its own navigation.
void DrugTableView::keyPressEvent(QKeyEvent* event)
{
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    if (row >= 0 && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT editRequested(row);
        return;
    }
    if (row >= 0 && event->key() == Qt::Key_Delete) {
        Q_EMIT deleteRequested(row);
        return;
    }
    QTableView::keyPressEvent(event);
}

void DrugTableView::contextMenuEvent(QContextMenuEvent* event)
{
    // A click's position is the viewport's own (the scroll area hands its viewport's events on);
    // the menu key acts on the current row and opens the menu there.
    const bool byKey = event->reason() == QContextMenuEvent::Keyboard;
    // A click below the last row gives an invalid index, as does the menu key without a current
    // row, and then no menu opens.
    const QModelIndex index = byKey ? currentIndex() : indexAt(event->pos());
    const int row = index.isValid() ? index.row() : -1;
    if (row < 0)
        return;
    // A row that is already part of the selection leaves it untouched, so a menu opened on one of
    // several chosen rows still prints labels for all of them. A row outside it becomes the
    // selection first.
    if (!selectionModel()->isRowSelected(row, QModelIndex()))
        selectRow(row);
    QMenu menu(this);
    QAction* card =
        menu.addAction(AppTheme::icon(QStringLiteral("history"), QColor::fromRgb(AppTheme::primary)),
                       QStringLiteral("Stock Card"));
    QAction* adjust =
        menu.addAction(AppTheme::icon(QStringLiteral("sync"), QColor::fromRgb(AppTheme::warning)),
                       QStringLiteral("Adjust Stock…"));
    QAction* labels =
        menu.addAction(AppTheme::icon(QStringLiteral("print"), QColor::fromRgb(AppTheme::primary)),
                       QStringLiteral("Print Shelf Labels…"));
    menu.addSeparator();
    QAction* edit = menu.addAction(
        AppTheme::icon(QStringLiteral("edit"), QColor::fromRgb(AppTheme::secondary)), QStringLiteral("Edit"));
    QAction* remove = menu.addAction(
        AppTheme::icon(QStringLiteral("delete"), QColor::fromRgb(AppTheme::error)), QStringLiteral("Delete"));
    const QPoint at = byKey ? viewport()->mapToGlobal(visualRect(index).center()) : event->globalPos();
    // exec() waits until the menu closes and returns null when it is dismissed, which matches no
    // action below, so nothing is emitted. Labels carry no row because they are for the whole
    // selection.
    QAction* chosen = menu.exec(at);
    if (chosen == card)
        Q_EMIT stockCardRequested(row);
    else if (chosen == adjust)
        Q_EMIT adjustRequested(row);
    else if (chosen == labels)
        Q_EMIT labelsRequested();
    else if (chosen == edit)
        Q_EMIT editRequested(row);
    else if (chosen == remove)
        Q_EMIT deleteRequested(row);
}

void DrugTableView::resizeEvent(QResizeEvent* event)
{
    // The viewport's size changes also when the vertical scroll bar comes or goes, and the columns
    // are fitted again then.
    QTableView::resizeEvent(event);
    fitColumns();
}

bool DrugTableView::viewportEvent(QEvent* event)
{
    // The pointer leaving the viewport brings no further mouse move, so the last hovered icon
    // would stay lit without this.
    if (event->type() == QEvent::Leave)
        m_delegate->clearHover(this);
    return QTableView::viewportEvent(event);
}

// Fits the columns to the viewport in two steps: first it decides whether Supplier can stay, then
// it shares out the difference between the room and the comfortable widths. With widths adding up
// to 1000, Supplier stays down to 970, where Name has given up its full 30.
void DrugTableView::fitColumns()
{
    int minimum = 0;
    for (int column = 0; column < DrugTableModel::ColumnCount; ++column)
        minimum += comfortableWidth(column);
    const int available = viewport()->width();
    // On a window too narrow for every column (a 1024 px till) the supplier gives way, so that
    // the row actions stay in sight; the drug editor, the stock card and the exports still name it.
    const bool withSupplier = available >= minimum - nameGivesUp;
    setColumnHidden(DrugTableModel::Supplier, !withSupplier);
    // A hidden column frees its width, which Name may then use. With a total of 1000 and a
    // Supplier of 100, a viewport of 960 leaves 60 spare, and Name grows to 260.
    if (!withSupplier)
        minimum -= comfortableWidth(DrugTableModel::Supplier);
    // Spare room goes to the two long texts, half each; missing room comes from Name.
    const int extra = std::max(available - minimum, -nameGivesUp);
    // An extra of 101 gives Name 50 and Supplier the remaining 51, so no pixel is lost to the
    // halving. A negative extra, or a hidden Supplier, puts all of it on Name: -20 makes Name 180
    // and leaves Supplier as it is. Below -30 the clamp holds and the table scrolls sideways.
    const int nameExtra = extra >= 0 && withSupplier ? extra / 2 : extra;
    for (int column = 0; column < DrugTableModel::ColumnCount; ++column) {
        int width = comfortableWidth(column);
        if (column == DrugTableModel::Name)
            width += nameExtra;
        else if (column == DrugTableModel::Supplier)
            width += extra - nameExtra;
        horizontalHeader()->resizeSection(column, width);
    }
}

DrugListTab::DrugListTab(DrugCatalogue* catalogue, DrugCatalogue::Tab tab, const QString& emptyIcon,
                         const QString& emptyText, QWidget* parent)
    : QWidget(parent)
{
    m_model = new DrugTableModel(catalogue, tab, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    m_loadingPage = new QWidget(m_pages);
    auto* loadingLayout = new QVBoxLayout(m_loadingPage);
    m_progress = new ProgressRing(QColor::fromRgb(AppTheme::primary), 36, m_loadingPage);
    m_progress->setObjectName(QStringLiteral("drugListProgress"));
    m_progress->setAccessibleName(QStringLiteral("Loading"));
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(m_progress, 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    m_pages->addWidget(m_loadingPage);

    auto* card = new QFrame(m_pages);
    card->setObjectName(QStringLiteral("drugTableCard"));
    card->setStyleSheet(
        QStringLiteral(
            "#drugTableCard { background: palette(base); border: 1px solid %1; border-radius: 16px; }")
            .arg(QColor::fromRgb(AppTheme::border).name()));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, 8, 1, 8);
    m_table = new DrugTableView(card);
    // setModel() gives the view a new selection model, so the connections to selectionModel()
    // below must come after it. It also hooks the view's own reset handling to the model before
    // the tab's handler is connected.
    m_table->setModel(m_model);
    cardLayout->addWidget(m_table);
    m_tablePage = card;
    m_pages->addWidget(m_tablePage);

    m_emptyPage = new QWidget(m_pages);
    auto* emptyLayout = new QVBoxLayout(m_emptyPage);
    emptyLayout->setSpacing(12);
    auto* icon = new QLabel(m_emptyPage);
    icon->setPixmap(AppTheme::pixmap(emptyIcon, QColor::fromRgb(AppTheme::textHint), 64));
    icon->setAlignment(Qt::AlignCenter);
    m_emptyLabel = new QLabel(emptyText, m_emptyPage);
    m_emptyLabel->setObjectName(QStringLiteral("drugListEmptyText"));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setFont(AppTheme::font(16, 500));
    m_emptyLabel->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textHint).name()));
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(icon);
    emptyLayout->addWidget(m_emptyLabel);
    emptyLayout->addStretch(1);
    m_pages->addWidget(m_emptyPage);

    // While this flag is set, changes of the current row or selection come from the reset and not
    // from the user, and the remembered ids must survive them.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_resetting = true; });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_resetting = false;
        // The copy is needed because restoreCurrent() selects a single row, and the
        // selectionChanged handler then overwrites m_chosenIds with that one drug. reselect()
        // works from the ids as they were before the reset.
        const QSet<qint64> chosen = m_chosenIds;
        restoreCurrent();
        reselect(chosen);
        updatePage();
        // A drug just saved is looked for in the first delivery after the save, not later.
        if (m_revealId && !revealNow())
            m_revealId.reset();
    });
    // Inserted rows may hold the drug being waited for. Unlike after a reset, a failed search here
    // keeps the request pending.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        updatePage();
        if (m_revealId)
            revealNow();
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // The drug's id is stored and not its row, since sorting, filtering or a delivery
                // can move the drug to another row.
                if (!m_resetting)
                    m_currentId =
                        current.isValid() ? std::optional(m_model->drugAt(current.row()).id) : std::nullopt;
            });
    connect(m_table, &DrugTableView::editRequested, this,
            [this](int row) { Q_EMIT editRequested(m_model->drugAt(row)); });
    connect(m_table, &DrugTableView::deleteRequested, this,
            [this](int row) { Q_EMIT deleteRequested(m_model->drugAt(row)); });
    connect(m_table, &DrugTableView::stockCardRequested, this,
            [this](int row) { Q_EMIT stockCardRequested(m_model->drugAt(row)); });
    connect(m_table, &DrugTableView::adjustRequested, this,
            [this](int row) { Q_EMIT adjustRequested(m_model->drugAt(row)); });
    connect(m_table, &DrugTableView::labelsRequested, this, &DrugListTab::labelsRequested);
    // The model reads the new rows already when it announces a reset: remember the chosen rows
    // as they are chosen, not then.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Chosen ids are tracked only while several rows may be selected; for a single row
        // m_currentId is enough.
        if (m_resetting || m_table->selectionMode() != QAbstractItemView::ExtendedSelection)
            return;
        m_chosenIds.clear();
        for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
            m_chosenIds.insert(m_model->drugAt(index.row()).id);
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DrugListTab::selectionChanged);
    // A selection model drops its selection on a reset without emitting selectionChanged, so
    // listeners are told here. This connection comes after the restoring handler and slots run in
    // connection order, so they read the restored selection.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DrugListTab::selectionChanged);
    updatePage();
}

void DrugListTab::setMultiSelection(bool multiple)
{
    m_table->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::SingleSelection);
}

QList<Drug> DrugListTab::selectedDrugs() const
{
    QList<Drug> drugs;
    // selectedRows() follows the order in which ranges were selected; the sort by id below makes
    // the result independent of that and of the table's sorting.
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        drugs.append(m_model->drugAt(index.row()));
    std::sort(drugs.begin(), drugs.end(), [](const Drug& a, const Drug& b) { return a.id < b.id; });
    return drugs;
}

// Selects again those of the given drugs that are still listed. A single id needs no work, since
// restoreCurrent() has selected the current row already.
void DrugListTab::reselect(const QSet<qint64>& drugIds)
{
    // Rows chosen for the write-off stay chosen when a sale elsewhere refreshes the list.
    if (drugIds.size() < 2)
        return;
    QItemSelection selection;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // The range spans every column because selectedRows() and isRowSelected() count a row only
        // when it is selected across its full width.
        if (drugIds.contains(m_model->drugAt(row).id))
            selection.select(m_model->index(row, 0), m_model->index(row, DrugTableModel::ColumnCount - 1));
    }
    // One call applies the whole selection, replacing the row restoreCurrent() selected without
    // moving the current index. If none of the drugs is listed any more, the selection ends up
    // empty.
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void DrugListTab::setFilter(const DrugFilter& filter)
{
    // An unchanged filter is not set again, which spares the work of refiltering. Before the first
    // delivery even an equal filter is passed on.
    if (filter != m_model->filter() || !m_model->hasDelivery())
        m_model->setFilter(filter);
}

void DrugListTab::reveal(qint64 drugId)
{
    // The request outlives a failed first try and waits for inserted rows or the next reset; a
    // newer call replaces it.
    m_revealId = drugId;
    revealNow();
}

// Returns true when the drug was found and shown, which ends the request. On false the request is
// left as it is, and the caller decides whether to drop it.
bool DrugListTab::revealNow()
{
    const int row = m_revealId ? m_model->rowOfDrug(*m_revealId) : -1;
    if (row < 0)
        return false;
    m_revealId.reset();
    const QModelIndex index = m_model->index(row, 0);
    // Making the row current also stores its id through the currentChanged handler, so later
    // resets return to the revealed drug.
    m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    m_table->scrollTo(index, QAbstractItemView::PositionAtCenter);
    return true;
}

// Must run before reselect(), because making a row current here clears the rest of the selection.
void DrugListTab::restoreCurrent()
{
    // A refresh after a sale elsewhere must not lose the row the user is on.
    if (!m_currentId)
        return;
    // A drug that is not listed now keeps its id remembered, so a later reset that lists it again
    // can return to it unless the user has moved on.
    const int row = m_model->rowOfDrug(*m_currentId);
    if (row >= 0)
        m_table->selectionModel()->setCurrentIndex(
            m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The stack itself holds the state, so this cannot disagree with what is on screen; whatever is
// neither loading nor empty is the table.
DrugListTab::Page DrugListTab::page() const
{
    if (m_pages->currentWidget() == m_loadingPage)
        return Page::Loading;
    return m_pages->currentWidget() == m_emptyPage ? Page::Empty : Page::Table;
}

QString DrugListTab::emptyText() const
{
    return m_emptyLabel->text();
}

void DrugListTab::updatePage()
{
    // The delivery is asked about before the count, since a model still waiting for its first rows
    // would otherwise be shown as an empty list.
    if (!m_model->hasDelivery())
        m_pages->setCurrentWidget(m_loadingPage);
    else if (m_model->rowCount() == 0)
        m_pages->setCurrentWidget(m_emptyPage);
    else
        m_pages->setCurrentWidget(m_tablePage);
}
