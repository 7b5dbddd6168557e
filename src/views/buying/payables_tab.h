#pragma once

#include "database/operations_suppliers.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class LiveSubscription;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class ReportTableModel;

// What is owed to the suppliers: the balances by supplier aged by how far past due they are, the
// invoices with what is paid and left, and payments recorded against the chosen invoice.
class PayablesTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PayablesTab)
public:
    explicit PayablesTab(QWidget* parent = nullptr);

    QTableView* ageingTable() const { return m_ageingTable; }
    QTableView* invoicesTable() const { return m_invoicesTable; }
    QCheckBox* showPaidBox() const { return m_showPaid; }
    QPushButton* paymentButton() const { return m_pay; }
    QPushButton* invoiceButton() const { return m_addInvoice; }
    QString summaryText() const;
    const QList<SupplierInvoice>& invoices() const { return m_invoices; }

private:
    void subscribe();
    void present(const QList<SupplierInvoice>& invoices);

    QList<SupplierInvoice> m_invoices;
    QList<Supplier> m_suppliers;
    ReportTableModel* m_ageing = nullptr;
    ReportTableModel* m_invoiceRows = nullptr;
    QTableView* m_ageingTable = nullptr;
    QTableView* m_invoicesTable = nullptr;
    QLabel* m_summary = nullptr;
    QCheckBox* m_showPaid = nullptr;
    QPushButton* m_pay = nullptr;
    QPushButton* m_addInvoice = nullptr;
    QPointer<LiveSubscription> m_subscription;
};
