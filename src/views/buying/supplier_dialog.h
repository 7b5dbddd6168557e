#pragma once

#include "database/operations_suppliers.h"
#include "views/buying/buying_controls.h"

class QCheckBox;
class QLineEdit;

// "Add Supplier" or "Edit Supplier": the supplier's name, contact person, phone, e-mail, address,
// TIN, payment terms and usual lead time (and, for a stored one, whether it is still active).
class SupplierDialog final : public BuyingDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupplierDialog)
public:
    explicit SupplierDialog(const Supplier& supplier, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* termsField() const { return m_terms; }
    QLineEdit* leadTimeField() const { return m_leadTime; }

Q_SIGNALS:
    void saved(qint64 supplierId);

protected:
    void submit() override;

private:
    Supplier m_supplier;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_contact = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_tin = nullptr;
    QLineEdit* m_terms = nullptr;
    QLineEdit* m_leadTime = nullptr;
    QCheckBox* m_active = nullptr;
};
