#pragma once

#include "database/drug_filter.h"
#include "database/records.h"
#include "views/inventory/drug_catalogue.h"

#include <QSet>
#include <QTableView>
#include <QWidget>
#include <optional>

class DrugTableDelegate;
class DrugTableModel;
class QLabel;
class QStackedWidget;
class ProgressRing;

// The inventory table: a QTableView over a DrugTableModel that opens the row actions from the
// painted icons, from Enter / Delete on the current row, and from a context menu.
class DrugTableView final : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrugTableView)
public:
    static constexpr int rowHeight = 56;

    explicit DrugTableView(QWidget* parent = nullptr);

    // Where a row's action icon sits, in viewport coordinates (tests click there).
    QRect actionRect(int row, int action) const;

Q_SIGNALS:
    void editRequested(int row);
    void deleteRequested(int row);
    void stockCardRequested(int row);
    void adjustRequested(int row);
    void labelsRequested(); // for the selected rows

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void fitColumns();

    DrugTableDelegate* m_delegate = nullptr;
};

// One tab of the inventory screen: a progress indicator until the catalogue first delivers, then
// either the table or, when the tab's filtered rows are empty, a grey icon with its own empty text.
class DrugListTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrugListTab)
public:
    enum class Page { Loading, Table, Empty };

    DrugListTab(DrugCatalogue* catalogue, DrugCatalogue::Tab tab, const QString& emptyIcon,
                const QString& emptyText, QWidget* parent = nullptr);

    // Sets the catalogue's filter, which every tab sharing it follows.
    void setFilter(const DrugFilter& filter);
    // Several rows may be chosen at once (the expiry write-off); otherwise one.
    void setMultiSelection(bool multiple);
    QList<Drug> selectedDrugs() const;
    // Scrolls to the drug's row and selects it, now or when the list next delivers it (a drug
    // just added arrives with the next delivery); a drug the tab does not list is left alone.
    void reveal(qint64 drugId);

    Page page() const;
    QString emptyText() const;
    DrugTableModel* model() const { return m_model; }
    DrugTableView* table() const { return m_table; }

Q_SIGNALS:
    void editRequested(const Drug& drug);
    void deleteRequested(const Drug& drug);
    void stockCardRequested(const Drug& drug);
    void adjustRequested(const Drug& drug);
    void labelsRequested(); // for selectedDrugs()
    void selectionChanged();

private:
    void updatePage();
    void restoreCurrent();
    void reselect(const QSet<qint64>& drugIds);
    bool revealNow();

    DrugTableModel* m_model = nullptr;
    DrugTableView* m_table = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_tablePage = nullptr;
    ProgressRing* m_progress = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_emptyPage = nullptr;
    QLabel* m_emptyLabel = nullptr;
    // The drug of the current row, followed as the user moves, so that a refresh after a sale
    // elsewhere keeps the user on it.
    std::optional<qint64> m_currentId;
    QSet<qint64> m_chosenIds; // the rows chosen when several may be
    std::optional<qint64> m_revealId;
    bool m_resetting = false;
};
