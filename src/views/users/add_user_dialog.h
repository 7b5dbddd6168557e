#pragma once

#include "database/operations_users.h"
#include "views/users/user_form_dialog.h"

// "Add New User": username, password (hidden), full name, e-mail, phone and role (initially
// "Cashier"). Emits the new account (its hash still to make) and the password once every field
// passes.
class AddUserDialog final : public UserFormDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddUserDialog)
public:
    explicit AddUserDialog(QWidget* parent = nullptr);

Q_SIGNALS:
    void submitted(const NewAccount& account, const QString& password);

protected:
    void submit() override;

private:
    QLineEdit* m_username;
    QLineEdit* m_password;
    QLineEdit* m_fullName;
    QLineEdit* m_email;
    QLineEdit* m_phone;
    QComboBox* m_role;
};
