#include "views/buying/payment_dialogs.h"

#include "database/app_database.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/stock_entry.h"
#include "util/clock.h"
#include "util/formatting.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

QString today()
{
    return Fmt::date(Clock::today(), Fmt::Pattern::Date);
}

} // namespace

PaymentDialog::PaymentDialog(const SupplierInvoice& invoice, QWidget* parent)
    : BuyingDialog(QStringLiteral("Record Payment"), QStringLiteral("Record Payment"), parent),
      m_invoice(invoice)
{
    setObjectName(QStringLiteral("paymentDialog"));
    auto* about = new QLabel(QStringLiteral("Invoice %1 of %2, due %3: %4 owed")
                                 .arg(invoice.invoiceNumber, invoice.supplierName,
                                      Fmt::shownDate(invoice.dueDate), Fmt::money(invoice.balance())));
    about->setObjectName(QStringLiteral("paymentInvoice"));
    about->setTextFormat(Qt::PlainText);
    about->setWordWrap(true);
    addFormWidget(about);
    m_amount = addTextField(QStringLiteral("Amount Paid (UGX) *"), QStringLiteral("paymentAmountField"),
                            QStringLiteral("payments"), Fmt::grouped2(invoice.balance()));
    m_day = addTextField(QStringLiteral("Payment Date *"), QStringLiteral("paymentDateField"),
                         QStringLiteral("event"), today());
    m_method = new QComboBox;
    m_method->addItems(Buying::paymentMethods());
    addFieldGroup(QStringLiteral("Method *"), m_method, QStringLiteral("paymentMethodField"));
    m_reference = addTextField(QStringLiteral("Reference"), QStringLiteral("paymentReferenceField"),
                               QStringLiteral("receipt"));
    addErrorLine();
}

void PaymentDialog::submit()
{
    bool valid = true;
    const auto amount = readField(m_amount, StockEntry::readPrice(m_amount->text()), valid);
    const auto day = readField(m_day, StockEntry::readDay(m_day->text()), valid);
    const std::optional<User>& user = AppContext::instance().auth().currentUser();
    if (!valid || !user)
        return;
    store<qint64>(recordPayment(AppContext::instance().database(),
                                {m_invoice.id, *amount, *day, m_method->currentText(), m_reference->text()},
                                user->id),
                  [](const qint64&) {});
}

InvoiceDialog::InvoiceDialog(const QList<Supplier>& suppliers, QWidget* parent)
    : BuyingDialog(QStringLiteral("Add Invoice"), QStringLiteral("Add Invoice"), parent),
      m_suppliers(suppliers)
{
    setObjectName(QStringLiteral("invoiceDialog"));
    m_supplier = new QComboBox;
    for (const Supplier& supplier : suppliers)
        m_supplier->addItem(supplier.name, supplier.id);
    addFieldGroup(QStringLiteral("Supplier *"), m_supplier, QStringLiteral("invoiceSupplierField"));
    m_number = addTextField(QStringLiteral("Invoice Number *"), QStringLiteral("invoiceNumberField"),
                            QStringLiteral("receipt_long"));
    m_amount = addTextField(QStringLiteral("Amount (UGX) *"), QStringLiteral("invoiceAmountField"),
                            QStringLiteral("payments"));
    m_date = addTextField(QStringLiteral("Invoice Date *"), QStringLiteral("invoiceDateField"),
                          QStringLiteral("event"), today());
    m_due =
        addTextField(QStringLiteral("Due Date"), QStringLiteral("invoiceDueField"), QStringLiteral("event"));
    m_due->setPlaceholderText(QStringLiteral("By the supplier's payment terms"));
    addErrorLine();
}

void InvoiceDialog::submit()
{
    bool valid = showCheck(m_supplier, m_supplier->currentIndex() < 0 ? QStringLiteral("Add a supplier first")
                                                                      : QString());
    valid &=
        showCheck(m_number, m_number->text().trimmed().isEmpty() ? QStringLiteral("Enter the invoice number")
                                                                 : QString());
    const auto amount = readField(m_amount, StockEntry::readPrice(m_amount->text()), valid);
    const auto date = readField(m_date, StockEntry::readDay(m_date->text()), valid);
    std::optional<QDate> due;
    if (!m_due->text().trimmed().isEmpty())
        due = readField(m_due, StockEntry::readDay(m_due->text()), valid);
    else
        showCheck(m_due, {});
    if (!valid)
        return;
    const Supplier& supplier = m_suppliers[m_supplier->currentIndex()];
    const InvoiceEntry invoice{m_number->text(), *amount, *date,
                               due.value_or(date->addDays(supplier.paymentTermsDays))};
    store<qint64>(addInvoice(AppContext::instance().database(), supplier.id, invoice), [](const qint64&) {});
}
