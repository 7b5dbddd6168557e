#pragma once

#include "services/sale_corrections.h"
#include "widgets/form_dialog.h"

class QLabel;
class QLineEdit;

// The frame of the dialogs that void a sale or take items back. A user who may approve these acts
// alone; anybody else needs an administrator at the counter, who types their user name and
// password into the dialog. The password goes to the check and nowhere else: it is never shown
// again, never logged, and cleared after every attempt.
class ApprovedActionDialog : public FormDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApprovedActionDialog)
public:
    bool needsApproval() const { return m_approverName != nullptr; }
    QLineEdit* reasonField() const { return m_reason; }
    QLineEdit* approverNameField() const { return m_approverName; }
    QLineEdit* approverPasswordField() const { return m_approverPassword; }
    // The text of the dialog's error line (empty when none shows).
    QString errorText() const;
    bool isRunning() const { return m_running; }

protected:
    ApprovedActionDialog(const QString& title, int width, const QString& confirmText,
                         const QString& confirmKind, QWidget* parent = nullptr);

    // "Reason *": a void and a return each say why.
    void addReason();
    // Marks a blank reason; true when one is given.
    bool checkReason();
    // Adds the approval fields when the signed-in user may not approve; call after the dialog's
    // own fields.
    void addApproval();
    // Checks the approval fields; the approval to send when they are filled in.
    std::optional<Approval> collectApproval();

    // Runs the operation; `done` gets its result while the dialog is open. A refused approval is
    // shown under the approval fields, any other failure in the error line; the dialog stays open
    // with its entries (the password cleared).
    template <class T, class Done> void runOperation(QFuture<T> operation, Done done);

    void showError(const QString& text);

private:
    void finishRun(const QString& error);

    QLineEdit* m_reason = nullptr;
    QLineEdit* m_approverName = nullptr;
    QLineEdit* m_approverPassword = nullptr;
    QLabel* m_error = nullptr;
    bool m_running = false;
};

#include "util/futures.h"

#include <QPushButton>

template <class T, class Done> void ApprovedActionDialog::runOperation(QFuture<T> operation, Done done)
{
    m_running = true;
    confirmButton()->setEnabled(false);
    showError(QString());
    Futures::observe(
        std::move(operation), this,
        [this, done = std::move(done)](const T& result) {
            finishRun(QString());
            done(result);
        },
        [this](const QString& error) { finishRun(error); });
}
