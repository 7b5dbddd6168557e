#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>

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
    bool isStarted() const { return m_started; }

    // The idle time in force; zero: never. Follows the settings; a test may set a short one.
    std::chrono::milliseconds idleTime() const { return m_idleTime; }
    void setIdleTime(std::chrono::milliseconds idleTime);

    // Input happened: the countdown starts again.
    void noteActivity();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applySettings();
    void check();

    AuthService& m_auth;
    SettingsService& m_settings;
    std::chrono::milliseconds m_idleTime{0};
    QElapsedTimer m_sinceInput;
    QTimer m_timer;
    bool m_started = false;
};
