#pragma once

#include "database/drug_filter.h"
#include "database/records.h"

#include <QList>
#include <QWidget>
#include <optional>

class AppDatabase;
class DrugListTab;
class QComboBox;
class QLineEdit;
class QStackedWidget;
class QTabBar;
class ScreenScaffold;

// The drug catalogue as the inventory screen shows it to a user who may manage it: three live tabs
// (all drugs, low stock, expiring soon) that refresh by themselves after every sale or edit, a
// search over name, batch and generic name, a category drop-down that narrows all three tabs, the
// drug editor and the delete confirmation.
class InventoryPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InventoryPage)
public:
    static inline const QString allCategories = QStringLiteral("All");

    explicit InventoryPage(QWidget* parent = nullptr);

    // The tab of a key: "all", "low_stock" or "expiring".
    DrugListTab* drugsTab(const QString& key) const;
    ScreenScaffold* scaffold() const { return m_scaffold; }

private:
    QWidget* buildInventory();
    QWidget* buildFilterRow();
    DrugListTab* buildDrugsTable(AppDatabase& database, const QString& key);
    void fillCategories(const QList<DrugCategory>& categories);
    void onCategoryChosen(int index);
    void applyFilter();

    void showAddDrugDialog();
    void showEditDrugDialog(const Drug& drug);
    void showDrugDialog(std::optional<Drug> drug);
    void showDeleteConfirmation(const Drug& drug);

    ScreenScaffold* m_scaffold = nullptr;
    QTabBar* m_tabBar = nullptr;
    QStackedWidget* m_tabViews = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_category = nullptr;
    QList<DrugListTab*> m_tabs;
    QList<DrugCategory> m_categories;
    QString m_selectedCategory = allCategories;
};
