#include "views/buying/buying_screen.h"

#include "services/app_context.h"
#include "views/buying/buying_page.h"
#include "views/routes.h"
#include "widgets/access_gate.h"

#include <QVBoxLayout>

BuyingScreen::BuyingScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("buyingScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_gate = new AccessGate(
        AppContext::instance().auth(), Routes::buying, [] { return new BuyingPage; },
        AccessGate::Renewal::OnAccessChange, this);
    layout->addWidget(m_gate);
    setFocusProxy(m_gate);
}

bool BuyingScreen::isAccessDenied() const
{
    return m_gate->isDenied();
}

BuyingPage* BuyingScreen::page() const
{
    return m_gate->pageAs<BuyingPage>();
}
