#pragma once

#include "database/operations_history.h"
#include "views/sales/approved_action_dialog.h"

// "Void Sale": the whole sale is cancelled and its items go back on the shelf. A reason is
// required; the void is stored only when the approval holds.
class VoidSaleDialog final : public ApprovedActionDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VoidSaleDialog)
public:
    explicit VoidSaleDialog(const SaleDetails& details, QWidget* parent = nullptr);

Q_SIGNALS:
    // The void is stored; the dialog closes after this.
    void voided(const VoidOutcome& outcome);

protected:
    void submit() override;

private:
    qint64 m_saleId;
};
