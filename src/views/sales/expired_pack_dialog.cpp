#include "views/sales/expired_pack_dialog.h"

#include "logic/counter_scan.h"
#include "services/app_context.h"

#include <QLabel>
#include <QLineEdit>

ExpiredPackDialog::ExpiredPackDialog(const Drug& batch, const QDate& packExpiry, QWidget* parent)
    : ApprovedActionDialog(QStringLiteral("Expired Pack"), 460, QStringLiteral("Sell Anyway"),
                           QStringLiteral("danger"), parent),
      m_batch(batch), m_packExpiry(packExpiry)
{
    setObjectName(QStringLiteral("expiredPackDialog"));
    auto* summary =
        new QLabel(QStringLiteral("%1. %2, batch %3, is not sold past its expiry unless an "
                                  "administrator allows it, with a reason.")
                       .arg(CounterScan::expiredPackText(packExpiry), batch.name, batch.batchNumber));
    summary->setObjectName(QStringLiteral("expiredPackSummary"));
    summary->setWordWrap(true);
    addFormWidget(summary);
    m_reason =
        addTextField(QStringLiteral("Reason *"), QStringLiteral("reasonField"), QStringLiteral("edit"));
    m_reason->setMaxLength(200);
    addApproval();
}

void ExpiredPackDialog::submit()
{
    if (isRunning())
        return;
    const bool valid = showCheck(
        m_reason, m_reason->text().trimmed().isEmpty() ? QStringLiteral("A reason is required") : QString());
    const std::optional<Approval> approval = collectApproval();
    if (!valid || !approval)
        return;
    runOperation(SaleCorrections::approveExpiredPack(AppContext::instance().database(), m_batch.name,
                                                     m_batch.batchNumber, m_packExpiry, m_reason->text(),
                                                     *approval),
                 [this](qint64) {
                     Q_EMIT approved(m_batch);
                     accept();
                 });
}
