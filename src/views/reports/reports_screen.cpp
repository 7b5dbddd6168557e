#include "views/reports/reports_screen.h"

#include "services/app_context.h"
#include "services/auth_service.h"
#include "util/clock.h"
#include "views/reports/date_range_dialog.h"
#include "views/reports/reports_page.h"
#include "views/routes.h"
#include "widgets/access_gate.h"

#include <QTabWidget>
#include <QVBoxLayout>

ReportsScreen::ReportsScreen(QWidget* parent) : QWidget(parent), m_period(ReportPeriod::initial(Clock::now()))
{
    setObjectName(QStringLiteral("reportsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AuthService& auth = AppContext::instance().auth();
    m_gate = new AccessGate(
        auth, Routes::reports,
        [this] {
            auto* page = new ReportsPage(m_period, m_tabIndex);
            connect(page, &ReportsPage::periodChanged, this,
                    [this](const ReportPeriod& period) { m_period = period; });
            return page;
        },
        AccessGate::Renewal::OnEverySessionChange, this);
    connect(m_gate, &AccessGate::pageLeaving, this, [this] {
        if (const ReportsPage* current = page())
            m_tabIndex = current->tabs()->currentIndex();
    });
    layout->addWidget(m_gate);
}

bool ReportsScreen::isAccessDenied() const
{
    return m_gate->isDenied();
}

ReportsPage* ReportsScreen::page() const
{
    return m_gate->pageAs<ReportsPage>();
}

QTabWidget* ReportsScreen::tabs() const
{
    return page() ? page()->tabs() : nullptr;
}

PeriodChip* ReportsScreen::periodChip() const
{
    return page() ? page()->periodChip() : nullptr;
}

const QList<ReportView*>& ReportsScreen::views() const
{
    static const QList<ReportView*> none;
    return page() ? page()->views() : none;
}

DateRangeDialog* ReportsScreen::rangePicker() const
{
    return page() ? page()->rangePicker() : nullptr;
}
