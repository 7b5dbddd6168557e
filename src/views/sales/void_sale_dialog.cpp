#include "views/sales/void_sale_dialog.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "services/app_context.h"
#include "util/formatting.h"

#include <QLabel>
#include <QLineEdit>

VoidSaleDialog::VoidSaleDialog(const SaleDetails& details, QWidget* parent)
    : ApprovedActionDialog(QStringLiteral("Void Sale: Receipt #") + details.sale.receiptNumber, 460,
                           QStringLiteral("Void Sale"), QStringLiteral("danger"), parent),
      m_saleId(details.sale.id)
{
    setObjectName(QStringLiteral("voidSaleDialog"));
    auto* summary =
        new QLabel(QStringLiteral("Receipt #%1 of %2, %3. The whole sale is cancelled and its items "
                                  "go back into stock.")
                       .arg(details.sale.receiptNumber, Fmt::shownDateTime(details.sale.saleDate),
                            Fmt::money(details.sale.finalAmount)));
    summary->setObjectName(QStringLiteral("voidSummary"));
    summary->setWordWrap(true);
    addFormWidget(summary);
    addReason();
    addApproval();
}

void VoidSaleDialog::submit()
{
    if (isRunning())
        return;
    const bool valid = checkReason();
    const std::optional<Approval> approval = collectApproval();
    if (!valid || !approval)
        return;
    runOperation(SaleCorrections::voidSale(AppContext::instance().database(), m_saleId, reasonField()->text(),
                                           *approval),
                 [this](const VoidOutcome& outcome) {
                     Q_EMIT voided(outcome);
                     accept();
                 });
}
