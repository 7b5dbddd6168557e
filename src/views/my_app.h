#pragma once

#include <QMainWindow>

#include <QList>
#include <QPointer>

class ChangePasswordScreen;
class LockScreen;
class Navigator;
class QStackedWidget;

// The application window "Quorvel Pharmacy Management System": the theme of the settings, the en-US locale
// and the navigator over the route table, starting at `initialRoute` ("/": the session check).
// While the session is locked the lock screen stands in for the navigator, and every dialog and
// other window of the application is hidden behind it (shown again, as it was, once unlocked);
// after a sign-in with a shipped password the password screen stands in until a new one is
// chosen. A read-only database shows its banner above all of them.
class MyApp final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyApp)
public:
    static inline const QString title = QStringLiteral("Quorvel Pharmacy Management System");

    explicit MyApp(const QString& initialRoute = QStringLiteral("/"), QWidget* parent = nullptr);

    // Shows the window where it was left (size, place, screen, maximised), or the first time
    // whole on the screen (WindowPlacement); closing it remembers where it was.
    void showPlaced();

    Navigator* navigator() const { return m_navigator; }
    // Null without an application context.
    LockScreen* lockScreen() const { return m_lockScreen; }
    bool isShowingLock() const;
    ChangePasswordScreen* changePasswordScreen() const { return m_changePassword; }
    bool isShowingPasswordChange() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The "Theme" setting (Light without an application context).
    static void applyTheme();
    void showForSession();
    void hideBehindLock();
    void showFromBehindLock();
    void switchUser();

    QStackedWidget* m_pages = nullptr;
    Navigator* m_navigator = nullptr;
    LockScreen* m_lockScreen = nullptr;
    ChangePasswordScreen* m_changePassword = nullptr;
    // What the lock hid, to show again in the same order.
    QList<QPointer<QWidget>> m_hidden;
    QPointer<QWidget> m_focusBeforeLock;
};
