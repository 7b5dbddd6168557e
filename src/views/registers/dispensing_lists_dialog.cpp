/*
 * Fills two tables and two combo boxes from one asynchronous read, and turns them back into one
 * value to save. The constructor builds the widgets with Save disabled and starts the read; show()
 * fills them and enables Save; entries() gathers the edited widgets for save(). Each record's id
 * travels hidden in column 0 of its table row, with 0 marking a row added here. A failed read and
 * a failed save both end in the error label at the foot of the dialog.
 */
#include "views/registers/dispensing_lists_dialog.h"

#include "config/app_theme.h"
#include "platform/print_service.h"
#include "services/app_context.h"
#include "services/dispensing_labels.h"
#include "util/futures.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The table starts without rows and without a parent; listWithButtons() puts it into a layout that
// adopts it. The object name has to be set by then, because the buttons' names are built from it.
QTableWidget* listTable(const QStringList& header, const QString& objectName, const QString& name)
{
    auto* table = new QTableWidget(0, int(header.size()));
    table->setObjectName(objectName);
    table->setAccessibleName(name);
    table->setHorizontalHeaderLabels(header);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    return table;
}

// Adding is left to the caller's addRow because the two tables need different cells, while
// deleting is the same for both. Both buttons change the widget alone; the database sees nothing
// until Save.
QWidget* listWithButtons(const QString& title, QTableWidget* table, const std::function<void()>& addRow)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(title, box);
    caption->setFont(AppTheme::font(14, 600));
    layout->addWidget(caption);
    layout->addWidget(table, 1);
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add Row"), box);
    // For "shorthandTable" this gives "shorthandTableAddButton", so the two lists in one dialog
    // have buttons with distinct names.
    add->setObjectName(table->objectName() + QStringLiteral("AddButton"));
    add->setAccessibleName(QStringLiteral("Add Row"));
    auto* remove = new QPushButton(QStringLiteral("Delete Row"), box);
    remove->setObjectName(table->objectName() + QStringLiteral("DeleteButton"));
    remove->setAccessibleName(QStringLiteral("Delete Row"));
    QObject::connect(add, &QPushButton::clicked, box, addRow);
    QObject::connect(remove, &QPushButton::clicked, box, [table] {
        // currentRow() is -1 when no cell is current, as in an empty table; the click then does
        // nothing.
        if (table->currentRow() >= 0)
            table->removeRow(table->currentRow());
    });
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch(1);
    layout->addLayout(row);
    return box;
}

// The id sits under Qt::UserRole on the name cell, so a renamed class keeps its id and entries()
// passes it on. insertRow() has to come before setItem(), which needs an existing row.
void addClassRow(QTableWidget* table, const QString& name, bool prescriptionOnly, qint64 id)
{
    const int row = table->rowCount();
    table->insertRow(row);
    auto* nameItem = new QTableWidgetItem(name);
    nameItem->setData(Qt::UserRole, id);
    table->setItem(row, 0, nameItem);
    auto* flag = new QTableWidgetItem;
    // Qt::ItemIsEditable is left out, so the cell can be ticked but not typed into.
    flag->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    flag->setCheckState(prescriptionOnly ? Qt::Checked : Qt::Unchecked);
    table->setItem(row, 1, flag);
}

// Works like addClassRow(), but with two text cells; the id rides on the code cell, so editing
// either text leaves it intact.
void addShorthandRow(QTableWidget* table, const QString& code, const QString& meaning, qint64 id)
{
    const int row = table->rowCount();
    table->insertRow(row);
    auto* codeItem = new QTableWidgetItem(code);
    codeItem->setData(Qt::UserRole, id);
    table->setItem(row, 0, codeItem);
    table->setItem(row, 1, new QTableWidgetItem(meaning));
}

// Surrounding spaces are dropped, and a cell without an item reads as empty, so callers need no
// null check.
QString cellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}

} // namespace

DispensingListsDialog::DispensingListsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dispensingListsDialog"));
    setWindowTitle(QStringLiteral("Classes, Shorthand and Labels"));
    setAccessibleName(windowTitle());
    resize(860, 600);
    auto* layout = new QVBoxLayout(this);
    m_classes = listTable({"Legal class", "Prescription only"}, QStringLiteral("legalClassesTable"),
                          QStringLiteral("Legal classes"));
    m_shorthand = listTable({"Shorthand", "In full words"}, QStringLiteral("shorthandTable"),
                            QStringLiteral("Shorthand of directions"));
    auto* lists = new QHBoxLayout;
    lists->addWidget(listWithButtons(QStringLiteral("Legal classes"), m_classes,
                                     [this] { addClassRow(m_classes, QString(), false, 0); }),
                     1);
    lists->addWidget(listWithButtons(QStringLiteral("Shorthand of directions"), m_shorthand,
                                     [this] { addShorthandRow(m_shorthand, QString(), QString(), 0); }),
                     1);
    layout->addLayout(lists, 1);

    auto* form = new QFormLayout;
    m_paper = new QComboBox;
    m_paper->setObjectName(QStringLiteral("labelPaperChoice"));
    m_paper->setAccessibleName(QStringLiteral("Label paper"));
    // The label is what the user sees, the key in the item's data is what is stored; show() and
    // entries() work with the key alone.
    for (LabelPaper paper : LabelPapers::all())
        m_paper->addItem(LabelPapers::label(paper), LabelPapers::key(paper));
    m_printer = new QComboBox;
    m_printer->setObjectName(QStringLiteral("labelPrinterChoice"));
    m_printer->setAccessibleName(QStringLiteral("Label printer"));
    // This entry has to stay first: show() falls back to index 0 when it finds no match for the
    // saved printer.
    m_printer->addItem(QStringLiteral("The system's default printer"), QString());
    for (const QString& name : AppContext::instance().printService().printerNames())
        m_printer->addItem(name, name);
    form->addRow(QStringLiteral("Label paper"), m_paper);
    form->addRow(QStringLiteral("Label printer"), m_printer);
    layout->addLayout(form);

    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("dialogError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::error).name()));
    m_error->hide();
    layout->addWidget(m_error);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_save = new QPushButton(QStringLiteral("Save"));
    m_save->setObjectName(QStringLiteral("saveListsButton"));
    m_save->setAccessibleName(QStringLiteral("Save"));
    // Only show() enables Save for the first time. After a failed read it stays disabled, so
    // tables that were never filled cannot be saved over the stored lists.
    m_save->setEnabled(false);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &DispensingListsDialog::save);

    Futures::observe(
        readDispensingLists(AppContext::instance().database(),
                            {DispensingLabels::paperSetting, DispensingLabels::printerSetting}),
        this, [this](const DispensingLists& read) { show(read); },
        [this](const QString& error) {
            m_error->setText(error);
            m_error->show();
        });
}

// Appends to the tables without clearing them, so it is meant to run once, on the empty tables the
// constructor made. The name hides QWidget::show() for this class, which is why the dialog is
// opened with open().
void DispensingListsDialog::show(const DispensingLists& lists)
{
    for (const LegalClass& legalClass : lists.classes)
        addClassRow(m_classes, legalClass.name, legalClass.prescriptionOnly, legalClass.id);
    for (const ShorthandEntry& entry : lists.shorthand)
        addShorthandRow(m_shorthand, entry.code, entry.meaning, entry.id);
    m_classes->resizeColumnsToContents();
    m_shorthand->resizeColumnsToContents();
    const int paper = m_paper->findData(lists.settings.value(DispensingLabels::paperSetting));
    // findData() returns -1 for a missing or unknown key, which becomes 0 here: the first paper is
    // chosen rather than none.
    m_paper->setCurrentIndex(std::max(paper, 0));
    const QString printer = lists.settings.value(DispensingLabels::printerSetting);
    if (!printer.isEmpty() && m_printer->findData(printer) < 0)
        m_printer->addItem(printer, printer); // chosen once, gone from the system since: kept as it was
    m_printer->setCurrentIndex(std::max(m_printer->findData(printer), 0));
    m_loaded = true;
    m_save->setEnabled(true);
}

// Reads the widgets as they stand, in row order, so the order of the tables is the order of the
// returned lists. Nothing is validated here.
DispensingLists DispensingListsDialog::entries() const
{
    DispensingLists lists;
    for (int row = 0; row < m_classes->rowCount(); ++row) {
        LegalClass legalClass;
        legalClass.id =
            m_classes->item(row, 0) ? m_classes->item(row, 0)->data(Qt::UserRole).toLongLong() : 0;
        legalClass.name = cellText(m_classes, row, 0);
        legalClass.prescriptionOnly =
            m_classes->item(row, 1) && m_classes->item(row, 1)->checkState() == Qt::Checked;
        lists.classes << legalClass;
    }
    for (int row = 0; row < m_shorthand->rowCount(); ++row) {
        // Both cells must be blank for the row to be dropped; one with a code but no meaning still
        // goes to the save.
        if (cellText(m_shorthand, row, 0).isEmpty() && cellText(m_shorthand, row, 1).isEmpty())
            continue; // a row added and left empty
        ShorthandEntry entry;
        entry.id = m_shorthand->item(row, 0) ? m_shorthand->item(row, 0)->data(Qt::UserRole).toLongLong() : 0;
        entry.code = cellText(m_shorthand, row, 0);
        entry.meaning = cellText(m_shorthand, row, 1);
        lists.shorthand << entry;
    }
    lists.settings.insert(DispensingLabels::paperSetting, m_paper->currentData().toString());
    lists.settings.insert(DispensingLabels::printerSetting, m_printer->currentData().toString());
    return lists;
}

// entries() is called before the save starts, so later edits are not part of it. Save is disabled
// meanwhile to keep a second click from starting another one; after a failure it is enabled again,
// with the user's input still in place.
void DispensingListsDialog::save()
{
    m_save->setEnabled(false);
    m_error->hide();
    Futures::observe(
        saveDispensingLists(AppContext::instance().database(), entries()), this,
        [this] {
            // Listeners are told while the dialog is still open; accept() closes it, and the
            // registers page has it deleted on close.
            Q_EMIT saved();
            accept();
        },
        [this](const QString& error) {
            m_save->setEnabled(true);
            m_error->setText(error);
            m_error->show();
        });
}
