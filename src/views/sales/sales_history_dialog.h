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
    SaleDetailsPanel* detailsPanel() const { return m_details; }
    QPushButton* cashUpButton() const { return m_cashUp; }
    QLabel* summaryLabel() const { return m_summary; }
    // "loading", "empty", "list" or "error"
    QString state() const;
    // Chooses the sale in that row of the table and opens it.
    void selectRow(int row);

    QSize sizeHint() const override;

private:
    void applyFilter();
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
    QPushButton* m_cashUp = nullptr;
    std::optional<qint64> m_selectedSaleId;
    quint64 m_detailsRequest = 0;
};
