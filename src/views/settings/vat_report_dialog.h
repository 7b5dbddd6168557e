#pragma once

#include "database/operations_tax.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

// The VAT of a period: the sales by category and rate (VAT-inclusive after their discounts, their
// net and VAT), the input VAT of the suppliers' invoices received, and what remains payable;
// exported to Excel.
class VatReportDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VatReportDialog)
public:
    explicit VatReportDialog(QWidget* parent = nullptr);

    QDateEdit* from() const { return m_from; }
    QDateEdit* to() const { return m_to; }
    QTableWidget* table() const { return m_table; }
    QLabel* totals() const { return m_totals; }
    QPushButton* exportButton() const { return m_export; }

private:
    void watch();
    void showReport(const VatReport& report);
    void exportWorkbook();

    VatReport m_report;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_totals = nullptr;
    QPushButton* m_export = nullptr;
    QObject* m_listener = nullptr;
};
