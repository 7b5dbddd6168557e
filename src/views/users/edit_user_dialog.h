#pragma once

#include "database/operations_users.h"
#include "views/users/user_form_dialog.h"

// "Edit User: <username>": full name, e-mail, phone and role, filled from the account. The username
// and the password are not editable here.
class EditUserDialog final : public UserFormDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditUserDialog)
public:
    explicit EditUserDialog(const User& user, QWidget* parent = nullptr);

Q_SIGNALS:
    void submitted(const AccountDetails& details);

protected:
    void submit() override;

private:
    QLineEdit* m_fullName;
    QLineEdit* m_email;
    QLineEdit* m_phone;
    QComboBox* m_role;
};
