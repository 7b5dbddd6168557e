#pragma once

#include "widgets/form_dialog.h"

class QComboBox;

// The frame of the account dialogs: the form dialog with the role choice.
class UserFormDialog : public FormDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserFormDialog)
protected:
    using FormDialog::FormDialog;

    // The three roles, each behind a dot in its colour, set to `role`. A stored role that is none of
    // the three is offered too (with a grey dot), so that saving other details never changes it.
    QComboBox* addRoleChoice(const QString& role);
};
