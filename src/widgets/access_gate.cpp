#include "widgets/access_gate.h"

#include "services/auth_service.h"

#include <QVBoxLayout>
#include <stdexcept>

namespace {

const Routes::Route& routeOf(const QString& path)
{
    const Routes::Route* route = Routes::find(path);
    if (!route)
        throw std::logic_error(qPrintable(QStringLiteral("No route %1 in the route table").arg(path)));
    return *route;
}

} // namespace

AccessGate::AccessGate(AuthService& auth, const QString& route, PageFactory factory, Renewal renewal,
                       QWidget* parent)
    : QWidget(parent), m_auth(auth), m_route(routeOf(route)), m_factory(std::move(factory)),
      m_renewal(renewal)
{
    setObjectName(QStringLiteral("accessGate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&m_auth, &AuthService::changed, this, &AccessGate::apply);
    apply();
}

void AccessGate::apply()
{
    const bool allowed = Routes::mayOpen(m_route, m_auth);
    if (m_applied && allowed == !isDenied() && !(allowed && m_renewal == Renewal::OnEverySessionChange))
        return;
    m_applied = true;
    if (m_page) {
        Q_EMIT pageLeaving(m_page);
        delete m_page; // its dialogs, live queries and pending work end with it
    }
    delete m_denied;
    m_denied = nullptr;
    setFocusProxy(nullptr);
    if (allowed) {
        m_page = m_factory();
        layout()->addWidget(m_page);
        setFocusProxy(m_page);
    } else {
        m_denied =
            new AccessDeniedPage({m_route.deniedLine, m_route.deniedHeading, m_route.deniedIcon}, this);
        layout()->addWidget(m_denied);
    }
    Q_EMIT pageChanged(m_page);
}
