#pragma once

#include "database/records.h"
#include "views/users/user_form_dialog.h"

// "Reset Password: <username>": the new password twice, both hidden. No current password is asked
// for. Emits the new password once both fields pass.
class ResetPasswordDialog final : public UserFormDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResetPasswordDialog)
public:
    explicit ResetPasswordDialog(const User& user, QWidget* parent = nullptr);

Q_SIGNALS:
    void submitted(const QString& password);

protected:
    void submit() override;

private:
    QLineEdit* m_password;
    QLineEdit* m_confirmation;
};
