#include "views/users/add_user_dialog.h"

#include "database/app_database.h"
#include "logic/user_form_rules.h"
#include "services/access_rights.h"
#include "views/users/user_directory.h"

#include <QComboBox>
#include <QLineEdit>

AddUserDialog::AddUserDialog(QWidget* parent)
    : UserFormDialog(QStringLiteral("Add New User"), 500, QStringLiteral("Add User"), QString(), parent)
{
    setObjectName(QStringLiteral("addUserDialog"));
    m_username =
        addTextField(QStringLiteral("Username *"), QStringLiteral("usernameField"), QStringLiteral("person"));
    m_password = addTextField(QStringLiteral("Password *"), QStringLiteral("passwordField"),
                              QStringLiteral("lock"), QString(), true);
    m_fullName =
        addTextField(QStringLiteral("Full Name *"), QStringLiteral("fullNameField"), QStringLiteral("badge"));
    m_email = addTextField(QStringLiteral("Email *"), QStringLiteral("emailField"), QStringLiteral("email"));
    m_phone = addTextField(QStringLiteral("Phone *"), QStringLiteral("phoneField"), QStringLiteral("phone"));
    m_role = addRoleChoice(AccessRights::roleName(Role::Cashier));
}

void AddUserDialog::submit()
{
    bool valid = showCheck(m_username, UserForm::checkUsername(m_username->text()));
    valid &= showCheck(m_password, UserForm::checkPassword(m_password->text()));
    valid &= showCheck(m_fullName, UserForm::checkFullName(m_fullName->text()));
    valid &= showCheck(m_email, UserForm::checkEmail(m_email->text()));
    valid &= showCheck(m_phone, UserForm::checkPhone(m_phone->text()));
    if (!valid)
        return;
    Q_EMIT submitted({.username = m_username->text(),
                      .fullName = m_fullName->text(),
                      .email = m_email->text(),
                      .phone = m_phone->text(),
                      .role = m_role->currentText()},
                     m_password->text());
}
