#include "views/reports/reports_screen.h"

#include "config/app_theme.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "util/clock.h"
#include "views/reports/activity_logs_view.h"
#include "views/reports/best_sellers_view.h"
#include "views/reports/date_range_dialog.h"
#include "views/reports/period_chip.h"
#include "views/reports/profit_loss_view.h"
#include "views/reports/sales_overview_view.h"
#include "views/reports/stock_analysis_view.h"
#include "views/routes.h"
#include "widgets/screen_scaffold.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

ReportsScreen::ReportsScreen(QWidget* parent) : QWidget(parent), m_period(ReportPeriod::initial(Clock::now()))
{
    setObjectName(QStringLiteral("reportsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&AppContext::instance().auth(), &AuthService::changed, this, &ReportsScreen::build);
    build();
}

void ReportsScreen::build()
{
    if (m_tabs)
        m_tabIndex = m_tabs->currentIndex();
    if (m_picker)
        m_picker->reject();
    delete m_root;
    m_root = nullptr;
    m_scaffold = nullptr;
    m_tabs = nullptr;
    m_chip = nullptr;
    m_views.clear();

    m_root = AppContext::instance().auth().hasPermission(QStringLiteral("view_reports")) ? buildReports()
                                                                                         : buildAccessDenied();
    layout()->addWidget(m_root);
}

QWidget* ReportsScreen::buildAccessDenied()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("accessDeniedPage"));
    page->setAttribute(Qt::WA_StyledBackground, true);
    page->setStyleSheet(QStringLiteral("#accessDeniedPage { background: %1; }").arg(QColor::fromRgb(AppTheme::background).name()));
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    auto* icon = new QLabel(page);
    icon->setPixmap(AppTheme::pixmap(QStringLiteral("block"), QColor::fromRgb(AppTheme::error), 80));
    icon->setAlignment(Qt::AlignCenter);
    icon->setAccessibleName(QStringLiteral("Access Denied"));
    auto* heading = new QLabel(QStringLiteral("Access Denied"), page);
    heading->setObjectName(QStringLiteral("accessDeniedHeading"));
    AppTheme::setStyleProperty(heading, "textStyle", QStringLiteral("headline"));
    heading->setAlignment(Qt::AlignCenter);
    auto* line = new QLabel(QStringLiteral("You do not have permission to view reports"), page);
    line->setObjectName(QStringLiteral("accessDeniedLine"));
    AppTheme::setStyleProperty(line, "textStyle", QStringLiteral("secondary"));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    column->addStretch(1);
    column->addWidget(icon);
    column->addWidget(heading);
    column->addWidget(line);
    column->addStretch(1);
    return page;
}

QWidget* ReportsScreen::buildReports()
{
    m_scaffold = new ScreenScaffold(QStringLiteral("Reports & Analytics"), routes::reports, this);
    m_chip = new PeriodChip;
    m_chip->setLabel(m_period.label());
    connect(m_chip, &PeriodChip::chosen, this, &ReportsScreen::selectDateRange);
    m_scaffold->addHeaderWidget(m_chip);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("reportTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setObjectName(QStringLiteral("reportTabBar"));
    m_tabs->tabBar()->setExpanding(false);
    m_tabs->tabBar()->setUsesScrollButtons(true);
    m_tabs->tabBar()->setDrawBase(false);
    m_tabs->tabBar()->setAutoFillBackground(true);
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget::tab-bar { left: 0; } QTabBar { background: white; }"));

    // The tab list and the view list come from the same question, so they always match.
    const bool admin = AppContext::instance().auth().isAdmin();
    auto addView = [this](ReportView* view, const QString& label) {
        view->setPeriod(m_period);
        m_views.append(view);
        // "&" would mark a mnemonic in a tab's text; "&&" shows it as written.
        const int index = m_tabs->addTab(view, QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")));
        m_tabs->tabBar()->setAccessibleTabName(index, label);
    };
    addView(new SalesOverviewView, QStringLiteral("Sales Overview"));
    if (admin)
        addView(new ProfitLossView, QStringLiteral("Profit & Loss"));
    addView(new StockAnalysisView, QStringLiteral("Stock Analysis"));
    addView(new BestSellersView, QStringLiteral("Best Sellers"));
    addView(new ActivityLogsView(admin), QStringLiteral("Activity Logs"));
    m_tabs->setCurrentIndex(qBound(0, m_tabIndex, m_tabs->count() - 1));

    m_scaffold->setContent(m_tabs);
    return m_scaffold;
}

void ReportsScreen::selectDateRange(const QString& value)
{
    if (value == report_period::customValue) {
        showDateRangePicker();
        return;
    }
    if (const std::optional<ReportPeriod> chosen = report_period::forPreset(value, Clock::now()))
        applyPeriod(*chosen);
}

void ReportsScreen::showDateRangePicker()
{
    if (m_picker) {
        m_picker->raise();
        return;
    }
    const QPair<QDate, QDate> days = report_period::pickerDays(m_period);
    m_picker = new DateRangeDialog(report_period::firstSelectableDay(), Clock::today(), days.first, days.second, this);
    m_picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_picker, &QDialog::accepted, this, [this, picker = m_picker] {
        applyPeriod(ReportPeriod::custom(picker->startDay(), picker->endDay()));
    });
    m_picker->open();
}

void ReportsScreen::applyPeriod(const ReportPeriod& period)
{
    m_period = period;
    if (m_chip)
        m_chip->setLabel(m_period.label());
    for (ReportView* view : std::as_const(m_views))
        view->setPeriod(m_period);
}

DateRangeDialog* ReportsScreen::rangePicker() const
{
    return m_picker;
}
