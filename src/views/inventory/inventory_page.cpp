#include "views/inventory/inventory_page.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/stock_rules.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "views/inventory/delete_drug_dialog.h"
#include "views/inventory/drug_editor_dialog.h"
#include "views/inventory/drug_list_tab.h"
#include "util/clock.h"
#include "views/routes.h"
#include "widgets/screen_scaffold.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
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
    m_scaffold = new ScreenScaffold(QStringLiteral("Inventory Management"), routes::inventory,
                                    &AppContext::instance().auth());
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
        QStringLiteral("#inventoryTabStrip { background: white; border-bottom: 1px solid %1; }")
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
    stripLayout->addWidget(m_tabBar, 1);
    column->addWidget(tabStrip);

    column->addWidget(buildFilterRow());

    AppDatabase& database = AppContext::instance().database();
    // One list of every drug for the three tabs: the low-stock and expiring tabs are its drugs of
    // 10 units or fewer and those expiring by now + 30 days, the bound fixed here as
    // watchExpiringDrugs fixes it.
    m_catalogue = new DrugCatalogue(content);
    m_catalogue->listen(drugListRows(database.watchAllDrugs()),
                        Clock::now().toSecsSinceEpoch() + qint64(StockRules::expiringSoonDays) * 24 * 3600);
    m_tabViews = new QStackedWidget(content);
    m_tabViews->setObjectName(QStringLiteral("inventoryTabViews"));
    for (const TabSpec& spec : tabSpecs)
        m_tabViews->addWidget(buildDrugsTable(database, QString::fromLatin1(spec.key)));
    auto* viewsBox = new QWidget(content);
    auto* viewsLayout = new QVBoxLayout(viewsBox);
    viewsLayout->setContentsMargins(ScreenScaffold::contentPadding, 0, ScreenScaffold::contentPadding,
                                    ScreenScaffold::contentPadding);
    viewsLayout->addWidget(m_tabViews);
    column->addWidget(viewsBox, 1);
    connect(m_tabBar, &QTabBar::currentChanged, m_tabViews, &QStackedWidget::setCurrentIndex);

    // Categories for the drop-down; only "All" is offered until they arrive.
    database.watchAllCategories().listen(
        content, [this](const QList<DrugCategory>& categories) { fillCategories(categories); });

    m_scaffold->setContent(content);
    return m_scaffold;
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

    m_category = new QComboBox(row);
    m_category->setObjectName(QStringLiteral("inventoryCategory"));
    m_category->setAccessibleName(QStringLiteral("Category"));
    m_category->setToolTip(QStringLiteral("Category"));
    m_category->addItem(allCategories);
    connect(m_category, &QComboBox::currentIndexChanged, this, &InventoryPage::onCategoryChosen);

    layout->addWidget(m_search, 2);
    layout->addWidget(m_category, 1);
    return row;
}

DrugListTab* InventoryPage::buildDrugsTable(AppDatabase& database, const QString& key)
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
    for (DrugListTab* tab : std::as_const(m_tabs))
        tab->setFilter(filter);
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
    dialog->open();
}

void InventoryPage::showDeleteConfirmation(const Drug& drug)
{
    auto* dialog = new DeleteDrugDialog(drug, m_scaffold);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
