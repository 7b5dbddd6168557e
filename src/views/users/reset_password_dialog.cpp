#include "views/users/reset_password_dialog.h"

#include "database/app_database.h"
#include "logic/user_form_rules.h"

#include <QLineEdit>

ResetPasswordDialog::ResetPasswordDialog(const User& user, QWidget* parent)
    : UserFormDialog(QStringLiteral("Reset Password: ") + user.username, 400,
                     QStringLiteral("Reset Password"), QStringLiteral("warning"), parent)
{
    setObjectName(QStringLiteral("resetPasswordDialog"));
    m_password = addTextField(QStringLiteral("New Password *"), QStringLiteral("newPasswordField"),
                              QStringLiteral("lock"), QString(), true);
    m_confirmation =
        addTextField(QStringLiteral("Confirm Password *"), QStringLiteral("confirmPasswordField"),
                     QStringLiteral("lock"), QString(), true);
}

void ResetPasswordDialog::submit()
{
    bool valid = showCheck(m_password, UserForm::checkPassword(m_password->text()));
    valid &=
        showCheck(m_confirmation, UserForm::checkConfirmation(m_confirmation->text(), m_password->text()));
    if (!valid)
        return;
    Q_EMIT submitted(m_password->text());
}
