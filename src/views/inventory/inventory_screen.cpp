#include "views/inventory/inventory_screen.h"

#include "services/app_context.h"
#include "views/inventory/inventory_page.h"
#include "views/routes.h"
#include "widgets/access_gate.h"

#include <QVBoxLayout>

InventoryScreen::InventoryScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("inventoryScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_gate = new AccessGate(
        AppContext::instance().auth(), Routes::inventory, [] { return new InventoryPage; },
        AccessGate::Renewal::OnAccessChange, this);
    layout->addWidget(m_gate);
}

bool InventoryScreen::isAccessDenied() const
{
    return m_gate->isDenied();
}

InventoryPage* InventoryScreen::page() const
{
    return m_gate->pageAs<InventoryPage>();
}

DrugListTab* InventoryScreen::drugsTab(const QString& key) const
{
    return page() ? page()->drugsTab(key) : nullptr;
}

ScreenScaffold* InventoryScreen::scaffold() const
{
    return page() ? page()->scaffold() : nullptr;
}
