#pragma once

#include "database/records.h"
#include "views/sales/approved_action_dialog.h"

#include <QDate>

// "Expired Pack": a scanned pack whose own expiry has passed goes into the cart only when an
// administrator lets it, with a reason; both are recorded in the activity log.
class ExpiredPackDialog final : public ApprovedActionDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpiredPackDialog)
public:
    ExpiredPackDialog(const Drug& batch, const QDate& packExpiry, QWidget* parent = nullptr);

    QLineEdit* reasonField() const { return m_reason; }

Q_SIGNALS:
    // The approval is recorded; the batch gets the unit. The dialog closes after this.
    void approved(const Drug& batch);

protected:
    void submit() override;

private:
    Drug m_batch;
    QDate m_packExpiry;
    QLineEdit* m_reason = nullptr;
};
