/*
 * Builds the shared parts of a form that needs a reason and a permitted user's consent: the reason
 * field, the approval fields and the error line. A derived dialog adds its own fields, then calls
 * addApproval(), which settles whether the signed-in user's right is enough or another person's
 * user name and password are asked for. On submit collectApproval() turns that into an Approval,
 * and runOperation() ends in finishRun(), which unlocks the form and sorts an error to its place.
 */
#include "views/sales/approved_action_dialog.h"

#include "config/app_theme.h"
#include "services/app_context.h"
#include "services/auth_service.h"

#include <QLabel>
#include <QLineEdit>

ApprovedActionDialog::ApprovedActionDialog(const QString& title, int width, const QString& confirmText,
                                           const QString& confirmKind, QWidget* parent)
    : FormDialog(title, width, confirmText, confirmKind, parent)
{
    // The lines of a sale, a reason and an approval: whole in a 1024x768 window.
    setFormSpacing(10);
}

void ApprovedActionDialog::addReason()
{
    m_reason =
        addTextField(QStringLiteral("Reason *"), QStringLiteral("reasonField"), QStringLiteral("edit"));
    m_reason->setMaxLength(200);
}

bool ApprovedActionDialog::checkReason()
{
    return showCheck(m_reason, m_reason->text().trimmed().isEmpty() ? QStringLiteral("A reason is required")
                                                                    : QString());
}

void ApprovedActionDialog::addApproval(Permission right)
{
    // Dispense asks for a pharmacist, other rights for an administrator. The title is the same
    // word with its first letter raised, giving "Administrator User Name *".
    const QString approver =
        right == Permission::Dispense ? QStringLiteral("pharmacist") : QStringLiteral("administrator");
    const QString title = approver.at(0).toUpper() + approver.mid(1);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("dialogError"));
    m_error->setWordWrap(true);
    m_error->setFont(AppTheme::font(13, 500));
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::error).name()));
    m_error->hide();

    // With the right, both approver pointers stay null; needsApproval() and finishRun() read that
    // as no second person.
    if (!AppContext::instance().auth().hasPermission(right)) {
        auto* note = new QLabel(
            QStringLiteral("%1 %2 approves this with their user name and password.")
                .arg(right == Permission::Dispense ? QStringLiteral("A") : QStringLiteral("An"), approver));
        note->setObjectName(QStringLiteral("approvalNote"));
        note->setWordWrap(true);
        note->setStyleSheet(
            QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textSecondary).name()));
        addFormWidget(note);
        m_approverName = addTextField(title + QStringLiteral(" User Name *"),
                                      QStringLiteral("approverNameField"), QStringLiteral("person"));
        m_approverPassword =
            addTextField(title + QStringLiteral(" Password *"), QStringLiteral("approverPasswordField"),
                         QStringLiteral("lock"), {}, true);
        // One row for the two: the dialog stays whole on a 1024x768 screen.
        placeSideBySide(m_approverName->parentWidget(), m_approverPassword->parentWidget());
    }
    addFormWidget(m_error);
}

std::optional<Approval> ApprovedActionDialog::collectApproval()
{
    if (!needsApproval()) {
        // The right was checked when the form was built, but the user is read now and may be gone.
        const std::optional<User>& user = AppContext::instance().auth().currentUser();
        if (!user) {
            showError(QStringLiteral("No user is signed in"));
            return std::nullopt;
        }
        return Approval::bySignedInUser(user->id);
    }
    // The user name as typed but trimmed, as at sign-in; the password exactly as typed.
    const QString name = m_approverName->text().trimmed();
    bool valid =
        showCheck(m_approverName, name.isEmpty() ? QStringLiteral("Please enter the user name") : QString());
    // &= rather than &&, so both empty fields are marked in one attempt.
    valid &= showCheck(m_approverPassword, m_approverPassword->text().isEmpty()
                                               ? QStringLiteral("Please enter the password")
                                               : QString());
    if (!valid)
        return std::nullopt;
    const std::optional<User>& signedIn = AppContext::instance().auth().currentUser();
    return Approval::byCredentials(name, m_approverPassword->text(), signedIn ? signedIn->id : 0);
}

// Runs before the done handler on success, so that handler finds the form unlocked and the
// password field empty.
void ApprovedActionDialog::finishRun(const QString& error)
{
    m_running = false;
    confirmButton()->setEnabled(true);
    if (m_approverPassword)
        m_approverPassword->clear();
    if (error.isEmpty())
        return;
    // A refusal is shown at the password only where that field exists; for a user acting alone it
    // goes to the error line.
    if (m_approverPassword && SaleCorrections::isApprovalRefusal(error)) {
        showCheck(m_approverPassword, error);
        m_approverPassword->setFocus();
        return;
    }
    showError(error);
}

void ApprovedActionDialog::showError(const QString& text)
{
    if (!m_error)
        return;
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

QString ApprovedActionDialog::errorText() const
{
    // isHidden() rather than isVisible(): a label in a dialog not yet on screen is not visible,
    // though its message is set.
    return m_error && !m_error->isHidden() ? m_error->text() : QString();
}
