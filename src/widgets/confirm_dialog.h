#pragma once

#include <QDialog>

class QPushButton;

// A short question before an action that throws work away ("Clear the cart?"): a title, a line of
// text, "Cancel" and the action's own button, which is the default (Enter confirms, Escape
// cancels). Open it with DialogOverlay::open() and act on accepted().
class ConfirmDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConfirmDialog)
public:
    ConfirmDialog(const QString& title, const QString& text, const QString& confirmLabel,
                  QWidget* parent = nullptr);

    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
};
