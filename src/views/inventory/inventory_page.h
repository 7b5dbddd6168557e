#pragma once

#include "database/drug_filter.h"
#include "database/records.h"

#include <QList>
#include <QWidget>
#include <optional>

class AppDatabase;
class DrugCatalogue;
class DrugListTab;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class ScreenScaffold;

// The drug catalogue as the inventory screen shows it to a user who may manage it: three live tabs
// (all drugs, low stock, expiring soon) that refresh by themselves after every sale or edit, a
// search over name, batch and generic name, a category drop-down that narrows all three tabs, the
// drug editor and the delete confirmation; each row's stock card and adjustment, the write-off of
// expired batches chosen on the "Expiring Soon" tab, and the import and export of the catalogue as
// a spreadsheet, and shelf labels for the selected rows.
class InventoryPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InventoryPage)
public:
    static inline const QString allCategories = QStringLiteral("All");

    explicit InventoryPage(QWidget* parent = nullptr);

    // The tab of a key: "all", "low_stock" or "expiring".
    DrugListTab* drugsTab(const QString& key) const;
    // Shown on the "Expiring Soon" tab; enabled while expired batches with stock are selected.
    QPushButton* writeOffButton() const { return m_writeOff; }
    // The expired batches with stock among the rows selected on the "Expiring Soon" tab.
    QList<Drug> expiredSelection() const;
    // "Print Shelf Labels…": enabled while rows are selected on the shown tab, for users who
    // manage the inventory.
    QPushButton* labelsButton() const { return m_labels; }
    ScreenScaffold* scaffold() const { return m_scaffold; }

private:
    QWidget* buildInventory();
    QWidget* buildFilterRow();
    // "Import" and "Export" (all drugs or the filtered ones, as a workbook or CSV).
    QWidget* buildTransferButtons();
    DrugListTab* buildDrugsTable(const QString& key);
    void fillCategories(const QList<DrugCategory>& categories);
    void onCategoryChosen(int index);
    void applyFilter();
    // Enter in the search: a scanned pack's batches listed, its own batch the current row.
    void findScannedPack();

    void showAddDrugDialog();
    void showEditDrugDialog(const Drug& drug);
    void showDrugDialog(std::optional<Drug> drug);
    void showDeleteConfirmation(const Drug& drug);
    void showImportDialog();
    void updateWriteOff();
    void showWriteOff();
    DrugListTab* currentTab() const;
    void updateLabels();
    void showShelfLabels();

    ScreenScaffold* m_scaffold = nullptr;
    QTabBar* m_tabBar = nullptr;
    QStackedWidget* m_tabViews = nullptr;
    DrugCatalogue* m_catalogue = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_category = nullptr;
    QPushButton* m_writeOff = nullptr;
    QPushButton* m_labels = nullptr;
    QList<DrugListTab*> m_tabs;
    QList<DrugCategory> m_categories;
    QString m_selectedCategory = allCategories;
    DrugFilter m_filter;
};
