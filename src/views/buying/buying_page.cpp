#include "views/buying/buying_page.h"

#include "services/app_context.h"
#include "views/buying/orders_tab.h"
#include "views/buying/payables_tab.h"
#include "views/buying/reorder_tab.h"
#include "views/buying/returns_tab.h"
#include "views/buying/suppliers_tab.h"
#include "views/routes.h"
#include "widgets/screen_scaffold.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

BuyingPage::BuyingPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("buyingPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new ScreenScaffold(Routes::buying, &AppContext::instance().auth(), this);
    layout->addWidget(m_scaffold);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ScreenScaffold::contentPadding, 8, ScreenScaffold::contentPadding,
                               ScreenScaffold::contentPadding);
    m_tabs = new QTabWidget(content);
    m_tabs->setObjectName(QStringLiteral("buyingTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setExpanding(false);
    m_tabs->tabBar()->setUsesScrollButtons(true);
    m_reorder = new ReorderTab;
    m_orders = new OrdersTab;
    m_suppliers = new SuppliersTab;
    m_payables = new PayablesTab;
    m_returns = new ReturnsTab;
    const std::pair<QWidget*, QString> tabs[] = {{m_reorder, QStringLiteral("Reorder")},
                                                 {m_orders, QStringLiteral("Purchase Orders")},
                                                 {m_suppliers, QStringLiteral("Suppliers")},
                                                 {m_payables, QStringLiteral("Payables")},
                                                 {m_returns, QStringLiteral("Expiry & Returns")}};
    for (const auto& [tab, label] : tabs) {
        const int index = m_tabs->addTab(tab, QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")));
        m_tabs->tabBar()->setAccessibleTabName(index, label);
    }
    column->addWidget(m_tabs);
    m_scaffold->setContent(content);

    connect(m_reorder, &ReorderTab::ordersCreated, this, [this](const QList<qint64>& ids) {
        m_tabs->setCurrentWidget(m_orders);
        if (!ids.isEmpty())
            m_orders->showOrder(ids.first());
    });
    setFocusProxy(m_tabs);
}
