#include "views/sales/sales_screen.h"

#include "services/app_context.h"
#include "views/routes.h"
#include "views/sales/drug_search_panel.h"
#include "views/sales/sales_page.h"
#include "widgets/access_gate.h"

#include <QVBoxLayout>

SalesScreen::SalesScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("salesScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_gate = new AccessGate(
        AppContext::instance().auth(), Routes::sales, [] { return new SalesPage; },
        AccessGate::Renewal::OnAccessChange, this);
    layout->addWidget(m_gate);
    setFocusProxy(m_gate);
}

bool SalesScreen::isAccessDenied() const
{
    return m_gate->isDenied();
}

SalesPage* SalesScreen::page() const
{
    return m_gate->pageAs<SalesPage>();
}

const Cart& SalesScreen::cart() const
{
    static const Cart empty;
    return page() ? page()->cart() : empty;
}

const CartTotals& SalesScreen::totals() const
{
    static const CartTotals none;
    return page() ? page()->totals() : none;
}

bool SalesScreen::isRecording() const
{
    return page() && page()->isRecording();
}

ScreenScaffold* SalesScreen::scaffold() const
{
    return page() ? page()->scaffold() : nullptr;
}

QLineEdit* SalesScreen::searchField() const
{
    return page() ? page()->searchPanel()->searchField() : nullptr;
}

QListView* SalesScreen::resultsView() const
{
    return page() ? page()->searchPanel()->resultsView() : nullptr;
}

DrugSearchModel* SalesScreen::searchModel() const
{
    return page() ? page()->searchPanel()->model() : nullptr;
}

CheckoutPanel* SalesScreen::checkoutPanel() const
{
    return page() ? page()->checkoutPanel() : nullptr;
}
