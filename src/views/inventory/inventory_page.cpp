#include "views/inventory/inventory_page.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/operations_orders.h"
#include "database/stock_rules.h"
#include "logic/pack_lookup.h"
#include "platform/file_dialogs.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "util/clock.h"
#include "views/inventory/catalogue_export_flow.h"
#include "views/inventory/catalogue_import_dialog.h"
#include "views/inventory/delete_drug_dialog.h"
#include "views/inventory/drug_editor_dialog.h"
#include "views/inventory/drug_list_tab.h"
#include "views/inventory/drug_table_model.h"
#include "views/inventory/shelf_labels_dialog.h"
#include "views/routes.h"
#include "views/stock/adjust_stock_dialog.h"
#include "views/stock/stock_card_dialog.h"
#include "views/stock/write_off_dialog.h"
#include "widgets/message_bar.h"
#include "widgets/screen_scaffold.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

struct TabSpec {
    const char* key;
    const char* label;
    const char* emptyIcon;
    const char* emptyText;
    DrugCatalogue::Tab tab;
};

constexpr TabSpec tabSpecs[] = {
    {"all", "All Drugs", "inventory_2", "No drugs found", DrugCatalogue::Tab::All},
    {"low_stock", "Low Stock", "warning_amber", "No low stock items", DrugCatalogue::Tab::LowStock},
    {"expiring", "Expiring Soon", "event_busy", "No expiring drugs", DrugCatalogue::Tab::Expiring},
};

} // namespace

InventoryPage::InventoryPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("inventoryPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildInventory());
}

QWidget* InventoryPage::buildInventory()
{
    m_scaffold = new ScreenScaffold(Routes::inventory, &AppContext::instance().auth());
    m_scaffold->addHeaderWidget(buildTransferButtons());
    auto* add =
        new QPushButton(AppTheme::icon(QStringLiteral("add"), Qt::white, 20), QStringLiteral("Add Drug"));
    add->setObjectName(QStringLiteral("addDrugButton"));
    add->setAccessibleName(QStringLiteral("Add Drug"));
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, &InventoryPage::showAddDrugDialog);
    m_scaffold->addHeaderWidget(add);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* tabStrip = new QWidget(content);
    tabStrip->setObjectName(QStringLiteral("inventoryTabStrip"));
    tabStrip->setAttribute(Qt::WA_StyledBackground, true);
    tabStrip->setStyleSheet(
        QStringLiteral("#inventoryTabStrip { background: palette(base); border-bottom: 1px solid %1; }")
            .arg(QColor::fromRgb(AppTheme::border).name()));
    auto* stripLayout = new QHBoxLayout(tabStrip);
    stripLayout->setContentsMargins(ScreenScaffold::contentPadding, 0, ScreenScaffold::contentPadding, 0);
    m_tabBar = new QTabBar(tabStrip);
    m_tabBar->setObjectName(QStringLiteral("inventoryTabs"));
    m_tabBar->setExpanding(true);
    m_tabBar->setDrawBase(false);
    m_tabBar->setUsesScrollButtons(false);
    m_tabBar->setAccessibleName(QStringLiteral("Inventory tabs"));
    for (const TabSpec& spec : tabSpecs)
        m_tabBar->addTab(QString::fromLatin1(spec.label));
    m_tabBar->setTabToolTip(1, StockRules::lowStockMeaning);
    stripLayout->addWidget(m_tabBar, 1);
    column->addWidget(tabStrip);

    column->addWidget(buildFilterRow());

    AppDatabase& database = AppContext::instance().database();
    // One list of every drug for the three tabs: the low-stock and expiring tabs are its drugs at
    // or below their reorder level and those expiring by now + 30 days, the bound fixed here as
    // watchExpiringDrugs fixes it.
    m_catalogue = new DrugCatalogue(content);
    m_catalogue->listen(drugListRows(database.watchAllDrugs()),
                        Clock::now().toSecsSinceEpoch() + qint64(StockRules::expiringSoonDays) * 24 * 3600);
    watchOnOrder(database).listen(m_catalogue, [this](const QList<QHash<QString, qint64>>& units) {
        m_catalogue->setOnOrder(units.value(0));
    });
    m_tabViews = new QStackedWidget(content);
    m_tabViews->setObjectName(QStringLiteral("inventoryTabViews"));
    for (const TabSpec& spec : tabSpecs)
        m_tabViews->addWidget(buildDrugsTable(QString::fromLatin1(spec.key)));
    // What leaves the shelf first stands at the top; a heading's click sorts otherwise.
    drugsTab(QStringLiteral("expiring"))
        ->table()
        ->horizontalHeader()
        ->setSortIndicator(DrugTableModel::ExpiryDate, Qt::AscendingOrder);
    auto* viewsBox = new QWidget(content);
    auto* viewsLayout = new QVBoxLayout(viewsBox);
    viewsLayout->setContentsMargins(ScreenScaffold::contentPadding, 0, ScreenScaffold::contentPadding,
                                    ScreenScaffold::contentPadding);
    viewsLayout->addWidget(m_tabViews);
    column->addWidget(viewsBox, 1);
    connect(m_tabBar, &QTabBar::currentChanged, m_tabViews, &QStackedWidget::setCurrentIndex);
    connect(m_tabBar, &QTabBar::currentChanged, this, &InventoryPage::updateWriteOff);
    connect(m_tabBar, &QTabBar::currentChanged, this, &InventoryPage::updateLabels);

    // Categories for the drop-down; only "All" is offered until they arrive.
    database.watchAllCategories().listen(
        content, [this](const QList<DrugCategory>& categories) { fillCategories(categories); });

    m_scaffold->setContent(content);
    return m_scaffold;
}

QWidget* InventoryPage::buildTransferButtons()
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QColor green = QColor::fromRgb(AppTheme::primary);
    auto* import =
        new QPushButton(AppTheme::icon(QStringLiteral("upload"), green, 20), QStringLiteral("Import"), box);
    import->setObjectName(QStringLiteral("importDrugsButton"));
    import->setProperty("kind", QStringLiteral("outlined"));
    import->setAccessibleName(QStringLiteral("Import"));
    import->setToolTip(QStringLiteral("Import drugs from a CSV file or an Excel workbook"));
    connect(import, &QPushButton::clicked, this, &InventoryPage::showImportDialog);
    row->addWidget(import);

    auto* exportButton =
        new QPushButton(AppTheme::icon(QStringLiteral("download"), green, 20), QStringLiteral("Export"), box);
    exportButton->setObjectName(QStringLiteral("exportDrugsButton"));
    exportButton->setProperty("kind", QStringLiteral("outlined"));
    exportButton->setAccessibleName(QStringLiteral("Export"));
    auto* menu = new QMenu(exportButton);
    menu->setObjectName(QStringLiteral("exportDrugsMenu"));
    using CatalogueExportFlow::Format;
    auto addExport = [this, menu](const QString& text, const char* name, Format format, bool filtered) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, format, filtered] {
            CatalogueExportFlow::start(m_scaffold, format, filtered ? std::optional(m_filter) : std::nullopt);
        });
        return action;
    };
    addExport(QStringLiteral("All Drugs as Excel (.xlsx)"), "exportAllXlsx", Format::Xlsx, false);
    addExport(QStringLiteral("All Drugs as CSV"), "exportAllCsv", Format::Csv, false);
    menu->addSeparator();
    QAction* filteredXlsx = addExport(QStringLiteral("Filtered Drugs as Excel (.xlsx)"), "exportFilteredXlsx",
                                      Format::Xlsx, true);
    QAction* filteredCsv =
        addExport(QStringLiteral("Filtered Drugs as CSV"), "exportFilteredCsv", Format::Csv, true);
    // The filtered entries mean something only while a search or a category narrows the rows.
    connect(menu, &QMenu::aboutToShow, this, [this, filteredXlsx, filteredCsv] {
        filteredXlsx->setEnabled(!m_filter.isEmpty());
        filteredCsv->setEnabled(!m_filter.isEmpty());
    });
    exportButton->setMenu(menu);
    row->addWidget(exportButton);
    return box;
}

QWidget* InventoryPage::buildFilterRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(ScreenScaffold::contentPadding, 16, ScreenScaffold::contentPadding, 16);
    layout->setSpacing(12);

    const QString hint = QStringLiteral("Search drugs by name, batch number...");
    m_search = new QLineEdit(row);
    m_search->setObjectName(QStringLiteral("inventorySearch"));
    m_search->setPlaceholderText(hint);
    m_search->setAccessibleName(hint);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(AppTheme::icon(QStringLiteral("search"), QColor::fromRgb(AppTheme::textHint), 20),
                        QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, &InventoryPage::applyFilter);
    connect(m_search, &QLineEdit::returnPressed, this, &InventoryPage::findScannedPack);

    m_category = new QComboBox(row);
    m_category->setObjectName(QStringLiteral("inventoryCategory"));
    m_category->setAccessibleName(QStringLiteral("Category"));
    m_category->setToolTip(QStringLiteral("Category"));
    m_category->addItem(allCategories);
    connect(m_category, &QComboBox::currentIndexChanged, this, &InventoryPage::onCategoryChosen);

    // Expired batches chosen on the "Expiring Soon" tab leave the shelf in one step.
    m_writeOff = new QPushButton(AppTheme::icon(QStringLiteral("delete_outline"), Qt::white, 18),
                                 QStringLiteral("Write Off Expired"), row);
    m_writeOff->setObjectName(QStringLiteral("writeOffButton"));
    m_writeOff->setAccessibleName(QStringLiteral("Write Off Expired"));
    m_writeOff->setToolTip(QStringLiteral("Select expired batches in the list (Ctrl or Shift for several)"));
    m_writeOff->setProperty("kind", QStringLiteral("danger"));
    m_writeOff->hide();
    connect(m_writeOff, &QPushButton::clicked, this, &InventoryPage::showWriteOff);

    m_labels =
        new QPushButton(AppTheme::icon(QStringLiteral("print"), QColor::fromRgb(AppTheme::primary), 18),
                        QStringLiteral("Print Shelf Labels…"), row);
    m_labels->setObjectName(QStringLiteral("shelfLabelsButton"));
    m_labels->setAccessibleName(QStringLiteral("Print Shelf Labels…"));
    m_labels->setToolTip(QStringLiteral("Select drugs in the list (Ctrl or Shift for several)"));
    m_labels->setProperty("kind", QStringLiteral("outlined"));
    m_labels->setEnabled(false);
    connect(m_labels, &QPushButton::clicked, this, &InventoryPage::showShelfLabels);

    layout->addWidget(m_search, 2);
    layout->addWidget(m_category, 1);
    layout->addWidget(m_labels);
    layout->addWidget(m_writeOff);
    return row;
}

DrugListTab* InventoryPage::buildDrugsTable(const QString& key)
{
    const TabSpec* spec = &tabSpecs[0];
    for (const TabSpec& candidate : tabSpecs) {
        if (key == QLatin1String(candidate.key))
            spec = &candidate;
    }
    auto* tab = new DrugListTab(m_catalogue, spec->tab, QString::fromLatin1(spec->emptyIcon),
                                QString::fromLatin1(spec->emptyText));
    tab->setObjectName(QStringLiteral("drugsTab_") + key);
    connect(tab, &DrugListTab::editRequested, this, &InventoryPage::showEditDrugDialog);
    connect(tab, &DrugListTab::deleteRequested, this, &InventoryPage::showDeleteConfirmation);
    connect(tab, &DrugListTab::stockCardRequested, this,
            [this](const Drug& drug) { StockCardDialog::open(drug.id, m_scaffold); });
    connect(tab, &DrugListTab::adjustRequested, this, [this](const Drug& drug) {
        auto* dialog = new AdjustStockDialog(drug, m_scaffold);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    // Several rows at once on every tab: shelf labels for a shelf, the write-off of expired batches.
    tab->setMultiSelection(true);
    connect(tab, &DrugListTab::selectionChanged, this, &InventoryPage::updateLabels);
    connect(tab, &DrugListTab::labelsRequested, this, &InventoryPage::showShelfLabels);
    if (key == QLatin1String("expiring"))
        connect(tab, &DrugListTab::selectionChanged, this, &InventoryPage::updateWriteOff);
    m_tabs.append(tab);
    return tab;
}

DrugListTab* InventoryPage::drugsTab(const QString& key) const
{
    for (DrugListTab* tab : m_tabs) {
        if (tab->objectName() == QStringLiteral("drugsTab_") + key)
            return tab;
    }
    return nullptr;
}

void InventoryPage::fillCategories(const QList<DrugCategory>& categories)
{
    m_categories = categories;
    const QString keep = m_selectedCategory;
    {
        const QSignalBlocker blocker(m_category);
        m_category->clear();
        m_category->addItem(allCategories);
        for (const DrugCategory& category : categories)
            m_category->addItem(category.name, category.id);
        const int index = m_category->findText(keep, Qt::MatchExactly);
        m_category->setCurrentIndex(qMax(0, index));
    }
    // A chosen category that no longer exists falls back to "All".
    onCategoryChosen(m_category->currentIndex());
}

void InventoryPage::onCategoryChosen(int index)
{
    m_selectedCategory = index > 0 ? m_category->itemText(index) : allCategories;
    applyFilter();
}

void InventoryPage::applyFilter()
{
    DrugFilter filter;
    filter.search = m_search->text();
    for (const DrugCategory& category : std::as_const(m_categories)) {
        if (category.name == m_selectedCategory)
            filter.categoryId = category.id;
    }
    m_filter = filter;
    for (DrugListTab* tab : std::as_const(m_tabs))
        tab->setFilter(filter);
}

void InventoryPage::findScannedPack()
{
    const PackLookup::Found found = PackLookup::lookUp(
        m_search->text(),
        [this](const std::function<bool(const Drug&)>& test) {
            QList<Drug> batches;
            for (qsizetype i = 0; i < m_catalogue->size(); ++i)
                if (test(m_catalogue->row(i).drug))
                    batches.append(m_catalogue->row(i).drug);
            return batches;
        },
        Clock::today());
    using Kind = PackLookup::Found::Kind;
    if (found.kind == Kind::NotACode &&
        !(PackLookup::looksLikeCode(m_search->text()) && m_catalogue->hasDelivery() &&
          m_catalogue->visible(DrugCatalogue::Tab::All).empty()))
        return;
    if (found.kind != Kind::Batches) {
        // Named, and left selected: the next scan replaces it.
        MessageBar::show(this,
                         found.kind == Kind::Refused ? found.message
                                                     : PackLookup::notInCatalogue(m_search->text().trimmed()),
                         MessageBar::Kind::Error);
        m_search->selectAll();
        return;
    }
    // The drug's batches, by its barcode; the pack's own batch (or the first) the current row.
    m_search->setText(found.barcode);
    std::optional<qint64> chosen;
    for (const size_t position : m_catalogue->visible(DrugCatalogue::Tab::All)) {
        const Drug& drug = m_catalogue->row(qsizetype(position)).drug;
        if (!chosen || (!found.batch.isEmpty() && drug.batchNumber == found.batch))
            chosen = drug.id;
    }
    if (!chosen)
        return;
    DrugListTab* tab = currentTab();
    if (tab->model()->rowOfDrug(*chosen) < 0) {
        m_tabBar->setCurrentIndex(0);
        tab = currentTab();
    }
    tab->reveal(*chosen);
    tab->table()->setFocus(Qt::OtherFocusReason);
}

void InventoryPage::showAddDrugDialog()
{
    showDrugDialog(std::nullopt);
}

void InventoryPage::showEditDrugDialog(const Drug& drug)
{
    showDrugDialog(drug);
}

void InventoryPage::showDrugDialog(std::optional<Drug> drug)
{
    auto* dialog = new DrugEditorDialog(std::move(drug), m_scaffold);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &DrugEditorDialog::drugSaved, this, [this](qint64 drugId) {
        if (DrugListTab* tab = currentTab())
            tab->reveal(drugId);
    });
    dialog->open();
}

void InventoryPage::showImportDialog()
{
    const auto path = AppContext::instance().fileDialogs().openFile(
        QStringLiteral("Import Drugs"), QStringLiteral("Spreadsheets (*.csv *.xlsx *.txt);;All Files (*)"));
    if (!path)
        return;
    auto* dialog = new CatalogueImportDialog(*path, m_scaffold);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void InventoryPage::showDeleteConfirmation(const Drug& drug)
{
    auto* dialog = new DeleteDrugDialog(drug, m_scaffold);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

QList<Drug> InventoryPage::expiredSelection() const
{
    const DrugListTab* tab = drugsTab(QStringLiteral("expiring"));
    return tab ? WriteOffDialog::writableOff(tab->selectedDrugs(), Clock::now()) : QList<Drug>{};
}

void InventoryPage::updateWriteOff()
{
    const bool expiringShown = m_tabViews->currentWidget() == drugsTab(QStringLiteral("expiring"));
    m_writeOff->setVisible(expiringShown);
    m_writeOff->setEnabled(!expiredSelection().isEmpty());
}

void InventoryPage::showWriteOff()
{
    const QList<Drug> batches = expiredSelection();
    if (batches.isEmpty())
        return;
    auto* dialog = new WriteOffDialog(batches, m_scaffold);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

DrugListTab* InventoryPage::currentTab() const
{
    return m_tabViews ? qobject_cast<DrugListTab*>(m_tabViews->currentWidget()) : nullptr;
}

void InventoryPage::updateLabels()
{
    const DrugListTab* tab = currentTab();
    m_labels->setEnabled(tab && !tab->selectedDrugs().isEmpty() &&
                         AppContext::instance().auth().hasPermission(Permission::Inventory));
}

void InventoryPage::showShelfLabels()
{
    const DrugListTab* tab = currentTab();
    if (!tab || !AppContext::instance().auth().hasPermission(Permission::Inventory))
        return;
    const QList<Drug> drugs = tab->selectedDrugs();
    if (drugs.isEmpty())
        return;
    auto* dialog = new ShelfLabelsDialog(drugs, m_scaffold);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
