#include "services/idle_lock.h"

#include "services/auth_service.h"
#include "services/settings_service.h"

#include <QCoreApplication>
#include <QEvent>

IdleLock::IdleLock(AuthService& auth, SettingsService& settings, QObject* parent)
    : QObject(parent), m_auth(auth), m_settings(settings)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &IdleLock::check);
    connect(&m_settings, &SettingsService::changed, this, &IdleLock::applySettings);
    // A sign-in or an unlock is input: the full idle time runs from there.
    connect(&m_auth, &AuthService::changed, this, &IdleLock::noteActivity);
    connect(&m_auth, &AuthService::lockChanged, this, &IdleLock::noteActivity);
    m_sinceInput.start();
    applySettings();
}

IdleLock::~IdleLock()
{
    if (m_started && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void IdleLock::start()
{
    if (m_started || !QCoreApplication::instance())
        return;
    m_started = true;
    QCoreApplication::instance()->installEventFilter(this);
    noteActivity();
}

void IdleLock::applySettings()
{
    setIdleTime(std::chrono::minutes(qMax<qint64>(0, m_settings.system().idleLockMinutes)));
}

void IdleLock::setIdleTime(std::chrono::milliseconds idleTime)
{
    m_idleTime = idleTime;
    noteActivity();
}

void IdleLock::noteActivity()
{
    m_sinceInput.restart();
    if (m_started && m_idleTime.count() > 0)
        m_timer.start(m_idleTime);
    else
        m_timer.stop();
}

void IdleLock::check()
{
    if (m_idleTime.count() <= 0)
        return;
    const std::chrono::milliseconds idle(m_sinceInput.elapsed());
    if (idle < m_idleTime) { // input came meanwhile: wait for the rest
        m_timer.start(m_idleTime - idle);
        return;
    }
    m_auth.lock();
}

bool IdleLock::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        // Cheap on purpose (every mouse movement comes here): the timer is only looked at when it ends.
        m_sinceInput.restart();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
