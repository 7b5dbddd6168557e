#pragma once

#include "database/drug_filter.h"
#include "database/live_query.h"
#include "database/records.h"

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
    static constexpr int minimumTableWidth = 800;

    explicit DrugTableView(QWidget* parent = nullptr);

    // Where a row's action icon sits, in viewport coordinates (tests click there).
    QRect actionRect(int row, int action) const;

Q_SIGNALS:
    void editRequested(int row);
    void deleteRequested(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void fitColumns();

    DrugTableDelegate* m_delegate = nullptr;
};

// One tab of the inventory screen: a progress indicator until its live list first delivers, then
// either the table or, when the filtered rows are empty, a grey icon with the tab's own empty text.
class DrugListTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrugListTab)
public:
    enum class Page { Loading, Table, Empty };

    DrugListTab(const QString& emptyIcon, const QString& emptyText, QWidget* parent = nullptr);

    // Listens to the live list for as long as this tab lives (a new query replaces the old one).
    void listen(const LiveQuery<Drug>& query);
    void setFilter(const DrugFilter& filter);

    Page page() const;
    QString emptyText() const;
    DrugTableModel* model() const { return m_model; }
    DrugTableView* table() const { return m_table; }

Q_SIGNALS:
    void editRequested(const Drug& drug);
    void deleteRequested(const Drug& drug);

private:
    void updatePage();
    std::optional<qint64> currentDrugId() const;
    void restoreCurrent(std::optional<qint64> drugId);

    DrugTableModel* m_model = nullptr;
    DrugTableView* m_table = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_tablePage = nullptr;
    ProgressRing* m_progress = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_emptyPage = nullptr;
    QLabel* m_emptyLabel = nullptr;
    LiveSubscription* m_subscription = nullptr;
};
