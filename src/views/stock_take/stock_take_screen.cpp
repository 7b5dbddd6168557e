#include "views/stock_take/stock_take_screen.h"

#include "services/app_context.h"
#include "views/routes.h"
#include "views/stock_take/stock_take_page.h"
#include "widgets/access_gate.h"

#include <QVBoxLayout>

StockTakeScreen::StockTakeScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stockTakeScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_gate = new AccessGate(
        AppContext::instance().auth(), Routes::stockTake, [] { return new StockTakePage; },
        AccessGate::Renewal::OnAccessChange, this);
    layout->addWidget(m_gate);
}

bool StockTakeScreen::isAccessDenied() const
{
    return m_gate->isDenied();
}

StockTakePage* StockTakeScreen::page() const
{
    return m_gate->pageAs<StockTakePage>();
}
