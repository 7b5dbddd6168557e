#pragma once

#include "database/operations_suppliers.h"
#include "views/buying/buying_controls.h"

#include <QList>

class QComboBox;
class QLineEdit;

// "Return to Supplier": the chosen batches go back to one supplier, each with the units returned
// (all of its stock proposed), for a reason. The stock leaves at once; the note is printed.
class ReturnDialog final : public BuyingDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReturnDialog)
public:
    ReturnDialog(const QList<NearExpiryBatch>& batches, const QList<Supplier>& suppliers,
                 QWidget* parent = nullptr);

    QComboBox* supplierField() const { return m_supplier; }
    QComboBox* reasonField() const { return m_reason; }
    const QList<QLineEdit*>& quantityFields() const { return m_quantities; }

Q_SIGNALS:
    void made(const SupplierReturn& supplierReturn);

protected:
    void submit() override;

private:
    QList<NearExpiryBatch> m_batches;
    QComboBox* m_supplier = nullptr;
    QComboBox* m_reason = nullptr;
    QList<QLineEdit*> m_quantities;
};

// "Record Credit Note": the supplier's credit note for a return, its number, amount and day.
class CreditDialog final : public BuyingDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CreditDialog)
public:
    explicit CreditDialog(const SupplierReturn& supplierReturn, QWidget* parent = nullptr);

    QLineEdit* numberField() const { return m_number; }
    QLineEdit* amountField() const { return m_amount; }

protected:
    void submit() override;

private:
    qint64 m_returnId = 0;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_day = nullptr;
};
