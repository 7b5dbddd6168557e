#pragma once

#include "logic/report_period.h"

#include <QDialog>

class AppDatabase;
class PeriodChip;
class PeriodSelector;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QSplitter;
class QTableView;
class QTimer;
class SaleDetailsPanel;
class SaleHistoryModel;
struct SaleDetails;

// "Sales History": the sales of any period, newest first, searchable by receipt number, customer
// name or phone and sortable by any column; fast over years of sales because the table reads a
// page at a time. A chosen sale opens beside the table with its lines, cashier, payment and status,
// and can be printed again, voided or partly returned. It follows every change to the sales while
// open. "Cash Up" closes the day.
class SalesHistoryDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SalesHistoryDialog)
public:
    SalesHistoryDialog(AppDatabase& database, const ReportPeriod& period, QWidget* parent = nullptr);

    SaleHistoryModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    QLineEdit* searchField() const { return m_search; }
    PeriodChip* periodChip() const { return m_chip; }
    PeriodSelector* periodSelector() const { return m_selector; }
    SaleDetailsPanel* detailsPanel() const { return m_details; }
    QPushButton* cashUpButton() const { return m_cashUp; }
    QLabel* summaryLabel() const { return m_summary; }
    // "loading", "empty", "list" or "error"
    QString state() const;
    // Chooses the sale in that row of the table and opens it.
    void selectRow(int row);
    // The sale opened beside the table, if any.
    std::optional<qint64> selectedSaleId() const { return m_selectedSaleId; }
    // A receipt number (as its barcode is scanned, or typed): the day of that receipt, searched
    // for it, its sale opened with the cursor on it.
    void findReceipt(const QString& receiptNumber);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What happens once the list of a new search or period is there.
    enum class Follow { Nothing, KeepOpenSale, OpenFirst };

    void applyFilter(Follow follow = Follow::KeepOpenSale);
    void searchEntered();
    // The open sale stays open while the list shows it; otherwise the first listed sale opens, or
    // none when the list is empty.
    void followList();
    void closeSale();
    // What each column needs to show its widest text whole, in the order they give way.
    struct ColumnRoom {
        int column;
        int width;
    };
    QList<ColumnRoom> columnRooms() const;
    void fitColumns();
    void showTotals();
    void openSale(qint64 saleId);
    void reloadSale();
    void printCopy(const SaleDetails& details);
    void voidSale(const SaleDetails& details);
    void returnItems(const SaleDetails& details);
    void cashUp();

    AppDatabase& m_database;
    SaleHistoryModel* m_model = nullptr;
    PeriodChip* m_chip = nullptr;
    PeriodSelector* m_selector = nullptr;
    QLineEdit* m_search = nullptr;
    QTimer* m_searchDelay = nullptr;
    QLabel* m_summary = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_errorLabel = nullptr;
    QTableView* m_table = nullptr;
    SaleDetailsPanel* m_details = nullptr;
    QSplitter* m_splitter = nullptr;
    bool m_splitterMoved = false; // once the user has moved it, the split stays theirs
    QPushButton* m_cashUp = nullptr;
    std::optional<qint64> m_selectedSaleId;
    quint64 m_detailsRequest = 0;
    Follow m_follow = Follow::Nothing;
    int m_rowToOpen = -1; // the current row, chosen before its page was read
    bool m_focusListWhenFound = false;
    bool m_focused = false;
};
