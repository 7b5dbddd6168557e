#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class AuthService;

// Shown instead of everything else after a sign-in with one of the passwords the application
// ships with (AuthService::passwordChangeRequired): the person chooses their own password before
// anything else can be done, or signs out.
class ChangePasswordScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChangePasswordScreen)
public:
    explicit ChangePasswordScreen(AuthService& auth, QWidget* parent = nullptr);

    // Clears what was typed; called each time the screen shows.
    void refresh();

Q_SIGNALS:
    void signOutRequested();

private:
    void save();
    void setBusy(bool busy);
    void showMessage(QLabel* label, const QString& text);

    AuthService& m_auth;
    QLabel* m_who = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirmation = nullptr;
    QLabel* m_passwordMessage = nullptr;
    QLabel* m_confirmationMessage = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_signOut = nullptr;
};
