#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

class AuthService;
class SettingsService;

// Locks the signed-in session after the idle time of the system settings ("idle_lock_minutes";
// 0: never) passes without input to the application: a counter left open is not left open to the
// next person. Input is any key, click, wheel or touch, and any mouse movement.
class IdleLock final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IdleLock)
public:
    IdleLock(AuthService& auth, SettingsService& settings, QObject* parent = nullptr);
    ~IdleLock() override;

    // Counts the input of the whole application from now on; the countdown starts.
    void start();

    // The idle time in force; zero: never. Follows the settings; a test may set a short one.
    std::chrono::milliseconds idleTime() const { return m_idleTime; }
    void setIdleTime(std::chrono::milliseconds idleTime);

    // Input happened: the countdown starts again.
    void noteActivity();

    // Looks at the idle time now, as the timer does when it runs out: locks once it has passed
    // without input, otherwise waits for the rest.
    void check();
    bool isCountingDown() const { return m_timer.isActive(); }

    // A monotonic time; the steady clock unless a test drives the time itself.
    using Clock = std::function<std::chrono::milliseconds()>;
    void setClock(Clock clock);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applySettings();
    std::chrono::milliseconds idleSoFar() const { return m_clock() - m_lastInput; }

    AuthService& m_auth;
    SettingsService& m_settings;
    std::chrono::milliseconds m_idleTime{0};
    Clock m_clock;
    std::chrono::milliseconds m_lastInput{0};
    QTimer m_timer;
    bool m_started = false;
};
