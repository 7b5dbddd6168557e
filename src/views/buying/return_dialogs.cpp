#include "views/buying/return_dialogs.h"

#include "database/app_database.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/stock_entry.h"
#include "util/clock.h"
#include "util/formatting.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

ReturnDialog::ReturnDialog(const QList<NearExpiryBatch>& batches, const QList<Supplier>& suppliers,
                           QWidget* parent)
    : BuyingDialog(QStringLiteral("Return to Supplier"), QStringLiteral("Make Return"), parent),
      m_batches(batches)
{
    setObjectName(QStringLiteral("returnDialog"));
    m_supplier = new QComboBox;
    for (const Supplier& supplier : suppliers)
        m_supplier->addItem(supplier.name, supplier.id);
    // The batches' own supplier first in line.
    if (!batches.isEmpty() && batches.first().supplierId)
        m_supplier->setCurrentIndex(qMax(0, m_supplier->findData(*batches.first().supplierId)));
    addFieldGroup(QStringLiteral("Supplier *"), m_supplier, QStringLiteral("returnSupplierField"));
    m_reason = new QComboBox;
    m_reason->addItems(Buying::returnReasons());
    addFieldGroup(QStringLiteral("Reason *"), m_reason, QStringLiteral("returnReasonField"));
    for (qsizetype i = 0; i < batches.size(); ++i) {
        const NearExpiryBatch& b = batches[i];
        m_quantities << addTextField(QStringLiteral("%1 · batch %2 · expires %3 (%4 in stock)")
                                         .arg(b.drugName, b.batchNumber, Fmt::shownDate(b.expiryDate))
                                         .arg(b.quantity),
                                     QStringLiteral("returnQuantity%1Field").arg(i),
                                     QStringLiteral("inventory_2"), QString::number(b.quantity));
    }
    addErrorLine();
}

void ReturnDialog::submit()
{
    bool valid = showCheck(
        m_supplier, m_supplier->currentIndex() < 0 ? QStringLiteral("Add the supplier first") : QString());
    ReturnDraft draft{m_supplier->currentData().toLongLong(), m_reason->currentText(), {}};
    for (qsizetype i = 0; i < m_batches.size(); ++i) {
        const std::optional<qint64> units =
            readField(m_quantities[i], StockEntry::readUnits(m_quantities[i]->text(), 0), valid);
        if (units && *units > m_batches[i].quantity)
            valid &=
                showCheck(m_quantities[i], QStringLiteral("Only %1 in stock").arg(m_batches[i].quantity));
        else if (units && *units > 0)
            draft.lines.append({m_batches[i].drugId, *units});
    }
    if (valid && draft.lines.isEmpty()) {
        showError(QStringLiteral("Enter the units of at least one batch"));
        return;
    }
    const std::optional<User>& user = AppContext::instance().auth().currentUser();
    if (!valid || !user)
        return;
    store<SupplierReturn>(createSupplierReturn(AppContext::instance().database(), draft, user->id),
                          [this](const SupplierReturn& r) { Q_EMIT made(r); });
}

CreditDialog::CreditDialog(const SupplierReturn& supplierReturn, QWidget* parent)
    : BuyingDialog(QStringLiteral("Record Credit Note"), QStringLiteral("Record Credit Note"), parent),
      m_returnId(supplierReturn.id)
{
    setObjectName(QStringLiteral("creditDialog"));
    auto* about = new QLabel(QStringLiteral("%1 to %2, %3 at cost")
                                 .arg(Buying::returnNumber(supplierReturn.id), supplierReturn.supplier.name,
                                      Fmt::money(supplierReturn.value)));
    about->setTextFormat(Qt::PlainText);
    about->setWordWrap(true);
    addFormWidget(about);
    m_number = addTextField(QStringLiteral("Credit Note Number *"), QStringLiteral("creditNumberField"),
                            QStringLiteral("receipt_long"));
    m_amount = addTextField(QStringLiteral("Amount (UGX) *"), QStringLiteral("creditAmountField"),
                            QStringLiteral("payments"), Fmt::grouped2(supplierReturn.value));
    m_day = addTextField(QStringLiteral("Credit Note Date *"), QStringLiteral("creditDateField"),
                         QStringLiteral("event"), Fmt::date(Clock::today(), Fmt::Pattern::Date));
    addErrorLine();
}

void CreditDialog::submit()
{
    bool valid = showCheck(m_number, m_number->text().trimmed().isEmpty()
                                         ? QStringLiteral("Enter the credit note's number")
                                         : QString());
    const auto amount = readField(m_amount, StockEntry::readPrice(m_amount->text()), valid);
    const auto day = readField(m_day, StockEntry::readDay(m_day->text()), valid);
    if (!valid)
        return;
    store(recordCredit(AppContext::instance().database(), {m_returnId, m_number->text(), *amount, *day}),
          [] {});
}
