#pragma once

#include "database/records.h"

#include <QDialog>

class QPushButton;

// The confirmation before an account is deactivated. "Deactivate" emits confirmed() and leaves the
// dialog open; the caller closes it once the account is written.
class DeactivateUserDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeactivateUserDialog)
public:
    explicit DeactivateUserDialog(const User& user, QWidget* parent = nullptr);

    QPushButton* confirmButton() const { return m_confirm; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void confirmed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* m_confirm = nullptr;
};
