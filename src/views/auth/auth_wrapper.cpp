#include "views/auth/auth_wrapper.h"

#include "services/app_context.h"
#include "services/auth_service.h"
#include "util/console.h"
#include "util/futures.h"
#include "views/auth/login_screen.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "widgets/message_bar.h"

#include <QShowEvent>
#include <QStackedLayout>
#include <QTimer>

AuthWrapper::AuthWrapper(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("authWrapper"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    AuthService& auth = AppContext::instance().auth();
    connect(&auth, &AuthService::changed, this, &AuthWrapper::showForSession);
    showForSession();
    // After the first frame: the sign-in screen shows at once and the restore follows.
    QTimer::singleShot(0, this, &AuthWrapper::checkAuth);
}

void AuthWrapper::checkAuth()
{
    Futures::observe(
        AppContext::instance().auth().checkAuthState(), this, [] {},
        [](const QString& error) {
            Console::line(QStringLiteral("Unhandled error restoring the session: ") + error);
        });
}

void AuthWrapper::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    showForSession();
}

void AuthWrapper::showForSession()
{
    if (Navigator::isRetired(this))
        return;
    const bool signedIn = AppContext::instance().auth().isAuthenticated();
    if (m_current && signedIn == m_showingDashboard)
        return;
    auto* login = qobject_cast<LoginScreen*>(m_current);
    if (login && login->isLoading())
        return; // looked at again when that sign-in has finished
    QWidget* next = nullptr;
    if (signedIn) {
        next = Routes::createScreen(Routes::dashboard);
    } else {
        auto* screen = new LoginScreen;
        connect(screen, &LoginScreen::loadingChanged, this, &AuthWrapper::showForSession,
                Qt::QueuedConnection);
        next = screen;
    }
    m_stack->addWidget(next);
    m_stack->setCurrentWidget(next);
    if (QWidget* old = m_current) {
        m_stack->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_current = next;
    m_showingDashboard = signedIn;
    // A session the application ended itself (after a restore) says why on the sign-in screen.
    if (!signedIn) {
        if (const std::optional<QString> notice = AppContext::instance().auth().takeSignOutNotice())
            MessageBar::show(next, *notice, MessageBar::Kind::Warning);
    }
}
