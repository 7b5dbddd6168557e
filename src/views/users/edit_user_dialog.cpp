#include "views/users/edit_user_dialog.h"

#include "logic/user_form_rules.h"

#include <QComboBox>
#include <QLineEdit>

EditUserDialog::EditUserDialog(const User& user, QWidget* parent)
    : UserFormDialog(QStringLiteral("Edit User: ") + user.username, 500, QStringLiteral("Update User"),
                     QStringLiteral("secondary"), parent)
{
    setObjectName(QStringLiteral("editUserDialog"));
    m_fullName = addTextField(QStringLiteral("Full Name *"), QStringLiteral("fullNameField"),
                              QStringLiteral("badge"), user.fullName);
    m_email = addTextField(QStringLiteral("Email *"), QStringLiteral("emailField"), QStringLiteral("email"),
                           user.email);
    m_phone = addTextField(QStringLiteral("Phone *"), QStringLiteral("phoneField"), QStringLiteral("phone"),
                           user.phone);
    m_role = addRoleChoice(user.role);
}

void EditUserDialog::submit()
{
    bool valid = showCheck(m_fullName, UserForm::checkFullName(m_fullName->text()));
    valid &= showCheck(m_email, UserForm::checkEmail(m_email->text()));
    valid &= showCheck(m_phone, UserForm::checkPhone(m_phone->text()));
    if (!valid)
        return;
    Q_EMIT submitted({.fullName = m_fullName->text(),
                      .email = m_email->text(),
                      .phone = m_phone->text(),
                      .role = m_role->currentText()});
}
