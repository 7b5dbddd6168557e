#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class AuthService;

// Shown instead of everything else while the session is locked: at start, when a session was
// remembered, and after the idle time. It names the signed-in person and asks that person's
// password ("Unlock"), or lets someone else sign in ("Sign in as someone else").
class LockScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LockScreen)
public:
    explicit LockScreen(AuthService& auth, QWidget* parent = nullptr);

    // Fills in the locked person and clears what was typed; called each time the lock shows.
    void refresh();
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    // "Sign in as someone else" was chosen: the session is to end and the sign-in screen to show.
    void switchUserRequested();

private:
    void unlock();
    void setBusy(bool busy);

    AuthService& m_auth;
    QLabel* m_who = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_unlock = nullptr;
    QPushButton* m_switchUser = nullptr;
    bool m_busy = false;
};
