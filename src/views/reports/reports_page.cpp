#include "views/reports/reports_page.h"

#include "config/app_theme.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "views/reports/activity_logs_view.h"
#include "views/reports/best_sellers_view.h"
#include "views/reports/buying_report_view.h"
#include "views/reports/period_chip.h"
#include "views/reports/period_selector.h"
#include "views/reports/profit_loss_view.h"
#include "views/reports/sales_overview_view.h"
#include "views/reports/stock_analysis_view.h"
#include "views/reports/stock_movements_view.h"
#include "views/routes.h"
#include "views/sales/sales_history_dialog.h"
#include "widgets/screen_scaffold.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

ReportsPage::ReportsPage(const ReportPeriod& period, int tabIndex, QWidget* parent)
    : QWidget(parent), m_period(period)
{
    const AuthService& auth = AppContext::instance().auth();
    const bool financials = auth.hasPermission(Permission::ViewFinancials);
    setObjectName(QStringLiteral("reportsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new ScreenScaffold(Routes::reports, &AppContext::instance().auth(), this);
    layout->addWidget(m_scaffold);
    m_chip = new PeriodChip;
    m_selector = new PeriodSelector(m_chip, m_period, this);
    connect(m_selector, &PeriodSelector::periodChosen, this, &ReportsPage::applyPeriod);
    if (financials) {
        auto* history =
            new QPushButton(AppTheme::icon(QStringLiteral("history"), QColor::fromRgb(AppTheme::primary), 20),
                            QStringLiteral("Sales History"), m_scaffold);
        history->setObjectName(QStringLiteral("salesHistoryButton"));
        history->setProperty("kind", QStringLiteral("outlined"));
        history->setToolTip(QStringLiteral("Every sale of the period: receipts, copies, voids and returns"));
        history->setAccessibleName(QStringLiteral("Sales History"));
        connect(history, &QPushButton::clicked, this, [this] {
            auto* dialog = new SalesHistoryDialog(AppContext::instance().database(), m_period, this);
            dialog->open();
        });
        m_scaffold->addHeaderWidget(history);
    }
    m_scaffold->addHeaderWidget(m_chip);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("reportTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setObjectName(QStringLiteral("reportTabBar"));
    m_tabs->tabBar()->setExpanding(false);
    m_tabs->tabBar()->setUsesScrollButtons(true);
    m_tabs->tabBar()->setDrawBase(false);
    m_tabs->tabBar()->setAutoFillBackground(true);
    m_tabs->setStyleSheet(
        QStringLiteral("QTabWidget::tab-bar { left: 0; } QTabBar { background: palette(base); }"));

    // The tab list and the view list come from the same question, so they always match.
    auto addView = [this](ReportView* view, const QString& label) {
        view->setPeriod(m_period);
        m_views.append(view);
        // "&" would mark a mnemonic in a tab's text; "&&" shows it as written.
        const int index =
            m_tabs->addTab(view, QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")));
        m_tabs->tabBar()->setAccessibleTabName(index, label);
    };
    addView(new SalesOverviewView, QStringLiteral("Sales Overview"));
    if (financials)
        addView(new ProfitLossView, QStringLiteral("Profit & Loss"));
    addView(new StockAnalysisView, QStringLiteral("Stock Analysis"));
    addView(new BestSellersView, QStringLiteral("Best Sellers"));
    addView(new ActivityLogsView(auth.hasPermission(Permission::ViewActivityLog)),
            QStringLiteral("Activity Logs"));
    addView(new StockMovementsView, QStringLiteral("Stock Movements"));
    if (auth.hasPermission(Permission::Buying)) {
        addView(new BuyingReportView(BuyingReportView::Kind::Purchases), QStringLiteral("Purchases"));
        addView(new BuyingReportView(BuyingReportView::Kind::ExpiryLosses), QStringLiteral("Expiry Losses"));
        addView(new BuyingReportView(BuyingReportView::Kind::StockOuts), QStringLiteral("Stock-outs"));
    }
    m_tabs->setCurrentIndex(qBound(0, tabIndex, m_tabs->count() - 1));

    m_scaffold->setContent(m_tabs);
}

DateRangeDialog* ReportsPage::rangePicker() const
{
    return m_selector->rangePicker();
}

void ReportsPage::applyPeriod(const ReportPeriod& period)
{
    m_period = period;
    for (ReportView* view : std::as_const(m_views))
        view->setPeriod(m_period);
    Q_EMIT periodChanged(m_period);
}
