#pragma once

#include "database/operations_suppliers.h"
#include "views/buying/buying_controls.h"

#include <QList>

class QComboBox;
class QLineEdit;

// "Record Payment": an amount paid against one invoice (its balance proposed), the day, how and
// the payment's reference.
class PaymentDialog final : public BuyingDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentDialog)
public:
    explicit PaymentDialog(const SupplierInvoice& invoice, QWidget* parent = nullptr);

    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* dayField() const { return m_day; }
    QComboBox* methodField() const { return m_method; }

protected:
    void submit() override;

private:
    SupplierInvoice m_invoice;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_day = nullptr;
    QComboBox* m_method = nullptr;
    QLineEdit* m_reference = nullptr;
};

// "Add Invoice": a supplier's invoice that came without a delivery recorded here; the due date,
// left empty, is the invoice date plus the supplier's payment terms.
class InvoiceDialog final : public BuyingDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceDialog)
public:
    InvoiceDialog(const QList<Supplier>& suppliers, QWidget* parent = nullptr);

    QComboBox* supplierField() const { return m_supplier; }
    QLineEdit* numberField() const { return m_number; }
    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* dueField() const { return m_due; }

protected:
    void submit() override;

private:
    QList<Supplier> m_suppliers;
    QComboBox* m_supplier = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_date = nullptr;
    QLineEdit* m_due = nullptr;
};
