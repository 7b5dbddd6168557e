#pragma once

#include "database/records.h"

#include <QDialog>

class QPushButton;

// "Delete Drug": asks before a drug row is removed, names the drug, batch and quantity, and runs
// the delete itself. It closes only after the delete succeeded; a failure keeps it open.
class DeleteDrugDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeleteDrugDialog)
public:
    explicit DeleteDrugDialog(const Drug& drug, QWidget* parent = nullptr);

    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void deleteDrug();

    Drug m_drug;
    QPushButton* m_delete = nullptr;
    QPushButton* m_cancel = nullptr;
};
