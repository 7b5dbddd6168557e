#pragma once

#include <QWidget>

class QStackedLayout;

// The screen of the start route "/": shows the dashboard while someone is signed in and the
// sign-in screen otherwise, in place (the route stays "/"). On creation it asks the session to
// restore a stored sign-in, after the first frame; a failed restore goes to the console and the
// sign-in screen stays. While the sign-in screen is signing someone in, it is left alone: that
// sign-in ends by replacing the route with "/dashboard" itself.
class AuthWrapper final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthWrapper)
public:
    explicit AuthWrapper(QWidget* parent = nullptr);

    // The screen shown in place: a LoginScreen or the dashboard's screen.
    QWidget* currentScreen() const { return m_current; }
    bool isShowingDashboard() const { return m_showingDashboard; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void checkAuth();
    void showForSession();

    QStackedLayout* m_stack = nullptr;
    QWidget* m_current = nullptr;
    bool m_showingDashboard = false;
};
