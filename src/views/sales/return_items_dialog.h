#pragma once

#include "database/operations_history.h"
#include "views/sales/approved_action_dialog.h"

#include <QList>

class QLabel;
class QSpinBox;

// "Return Items": how many units of each line come back (never more than were sold), with the
// refund worked out as the quantities change, and why. Confirming voids the sale and records the
// kept lines as a new sale, once the approval holds.
class ReturnItemsDialog final : public ApprovedActionDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReturnItemsDialog)
public:
    explicit ReturnItemsDialog(const SaleDetails& details, QWidget* parent = nullptr);

    // One spin box per line of the sale, in line order.
    const QList<QSpinBox*>& quantityFields() const { return m_quantities; }
    QString refundText() const;
    QList<ReturnedLine> returnedLines() const;

Q_SIGNALS:
    // The return is stored; the dialog closes after this.
    void returned(const ReturnOutcome& outcome);

protected:
    void submit() override;

private:
    void updatePreview();

    SaleDetails m_details;
    QList<QSpinBox*> m_quantities;
    QLabel* m_refund = nullptr;
    QLabel* m_kept = nullptr;
};
