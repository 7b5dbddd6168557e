/*
 * Edits one supplier in a form and stores it on submit. The constructor fills the fields from the
 * supplier passed in and keeps a copy of it; its id decides between adding (0) and editing. submit
 * checks the fields, writes them over another copy and hands that to the database. The store's
 * callback then emits saved with the id it delivers.
 */
#include "views/buying/supplier_dialog.h"

#include "database/app_database.h"
#include "services/app_context.h"
#include "util/formatting.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// An empty or all-blank field becomes no value rather than an empty text; the constructor shows
// such a missing value as an empty field again.
std::optional<QString> entered(const QLineEdit* field)
{
    const QString text = field->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

SupplierDialog::SupplierDialog(const Supplier& supplier, QWidget* parent)
    : BuyingDialog(supplier.id == 0 ? QStringLiteral("Add Supplier") : QStringLiteral("Edit Supplier"),
                   QStringLiteral("Save Supplier"), parent),
      m_supplier(supplier)
{
    setObjectName(QStringLiteral("supplierDialog"));
    m_name = addTextField(QStringLiteral("Supplier Name *"), QStringLiteral("supplierNameField"),
                          QStringLiteral("business"), supplier.name);
    m_name->setMaxLength(200);
    m_contact = addTextField(QStringLiteral("Contact Person"), QStringLiteral("contactPersonField"),
                             QStringLiteral("person"), supplier.contactPerson.value_or(QString()));
    m_phone = addTextField(QStringLiteral("Phone"), QStringLiteral("supplierPhoneField"),
                           QStringLiteral("phone"), supplier.phone.value_or(QString()));
    m_email = addTextField(QStringLiteral("E-mail"), QStringLiteral("supplierEmailField"),
                           QStringLiteral("email"), supplier.email.value_or(QString()));
    m_address = addTextField(QStringLiteral("Address"), QStringLiteral("supplierAddressField"),
                             QStringLiteral("store"), supplier.address.value_or(QString()));
    m_tin = addTextField(QStringLiteral("TIN"), QStringLiteral("supplierTinField"), QStringLiteral("badge"),
                         supplier.tin.value_or(QString()));
    m_terms = addTextField(QStringLiteral("Payment Terms (days)"), QStringLiteral("paymentTermsField"),
                           QStringLiteral("event"), QString::number(supplier.paymentTermsDays));
    m_leadTime = addTextField(QStringLiteral("Lead Time (days)"), QStringLiteral("leadTimeField"),
                              QStringLiteral("local_shipping"), QString::number(supplier.leadTimeDays));
    // A new supplier gets no box, so m_active stays null and submit leaves isActive as it was in
    // the supplier passed in.
    if (supplier.id != 0) {
        m_active = new QCheckBox(QStringLiteral("Active (offered for new orders)"));
        m_active->setObjectName(QStringLiteral("supplierActiveBox"));
        m_active->setAccessibleName(m_active->text());
        m_active->setChecked(supplier.isActive);
        addFormWidget(m_active);
    }
    addErrorLine();
}

void SupplierDialog::submit()
{
    // The length is measured after trimming: " A " counts as 1 and is refused.
    bool valid = showCheck(m_name, m_name->text().trimmed().size() < 2
                                       ? QStringLiteral("Please enter the supplier's name")
                                       : QString());
    // Both day fields are run before valid is tested, and &= calls showCheck whatever valid
    // already holds, so the wrong fields get their messages together. 0 and 365 pass; 366, or text
    // that is no whole number, is refused.
    auto days = [&](QLineEdit* field) -> std::optional<qint64> {
        const std::optional<qint64> value = Fmt::readWhole(field->text());
        const bool ok = value && *value >= 0 && *value <= 365;
        valid &= showCheck(field, ok ? QString() : QStringLiteral("Enter 0 to 365 days"));
        return ok ? value : std::nullopt;
    };
    const std::optional<qint64> terms = days(m_terms);
    const std::optional<qint64> lead = days(m_leadTime);
    if (!valid)
        return;
    // Starting from the supplier passed in keeps its id and whatever else the form does not show.
    Supplier supplier = m_supplier;
    supplier.name = m_name->text().trimmed();
    supplier.contactPerson = entered(m_contact);
    supplier.phone = entered(m_phone);
    supplier.email = entered(m_email);
    supplier.address = entered(m_address);
    supplier.tin = entered(m_tin);
    // Both optionals hold a value here: a refused one clears valid, and submit has returned by
    // then.
    supplier.paymentTermsDays = *terms;
    supplier.leadTimeDays = *lead;
    if (m_active)
        supplier.isActive = m_active->isChecked();
    store<qint64>(saveSupplier(AppContext::instance().database(), supplier),
                  [this](const qint64& id) { Q_EMIT saved(id); });
}
