#include "views/deliveries/deliveries_screen.h"

#include "services/app_context.h"
#include "views/deliveries/deliveries_page.h"
#include "views/routes.h"
#include "widgets/access_gate.h"

#include <QVBoxLayout>

DeliveriesScreen::DeliveriesScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("deliveriesScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_gate = new AccessGate(
        AppContext::instance().auth(), Routes::deliveries, [] { return new DeliveriesPage; },
        AccessGate::Renewal::OnAccessChange, this);
    layout->addWidget(m_gate);
    setFocusProxy(m_gate);
}

bool DeliveriesScreen::isAccessDenied() const
{
    return m_gate->isDenied();
}

DeliveriesPage* DeliveriesScreen::page() const
{
    return m_gate->pageAs<DeliveriesPage>();
}
