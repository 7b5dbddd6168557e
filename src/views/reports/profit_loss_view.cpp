#include "views/reports/profit_loss_view.h"

#include "config/app_theme.h"
#include "database/report_queries.h"
#include "documents/export_names.h"
#include "documents/profit_loss_document.h"
#include "services/app_context.h"
#include "util/clock.h"
#include "util/futures.h"
#include "views/reports/profit_bars_chart.h"
#include "views/reports/report_export_flows.h"
#include "views/reports/report_section.h"
#include "views/reports/summary_card.h"

#include <QVBoxLayout>

namespace {
constexpr QRgb green = AppTheme::success;
constexpr QRgb orange = AppTheme::warning;
constexpr QRgb red = AppTheme::error;
constexpr QRgb blue = AppTheme::secondary;
} // namespace

ProfitLossView::ProfitLossView(QWidget* parent) : ReportView(parent)
{
    setObjectName(QStringLiteral("profitLossView"));

    m_cards = new SummaryCardRow;
    m_revenue = new SummaryCard(QStringLiteral("Total Revenue"), QStringLiteral("payments"), QColor::fromRgba(green));
    m_cost = new SummaryCard(QStringLiteral("Total Cost"), QStringLiteral("shopping_cart"), QColor::fromRgba(orange));
    m_profit = new SummaryCard(QStringLiteral("Net Profit"), QStringLiteral("trending_up"), QColor::fromRgba(green));
    m_margin = new SummaryCard(QStringLiteral("Profit Margin"), QStringLiteral("insights"), QColor::fromRgba(blue));
    for (SummaryCard* card : {m_revenue, m_cost, m_profit, m_margin})
        m_cards->addCard(card);
    column()->addWidget(m_cards);

    m_section = new ReportSection(QStringLiteral("Profit & Loss Analysis"), ReportSection::Exports::PdfAndExcel);
    m_section->setObjectName(QStringLiteral("profitLossSection"));
    m_section->setFixedHeight(400);
    m_chart = new ProfitBarsChart;
    m_section->body()->addWidget(m_chart);
    column()->addWidget(m_section);
    column()->addStretch(1);
    connect(m_section, &ReportSection::excelRequested, this, &ProfitLossView::exportExcel);
    connect(m_section, &ReportSection::pdfRequested, this, &ProfitLossView::exportPdf);
}

void ProfitLossView::subscribe()
{
    delete m_subscription;
    const ReportQueries queries(AppContext::instance().database());
    m_subscription = queries.watchProfitBase(period().start, period().end)
                         .listen(
                             this, [this](const QList<ProfitBase>& rows) { present(rows.value(0)); },
                             [this](const QString&) { showFailed(); });
}

void ProfitLossView::present(const ProfitBase& base)
{
    m_figures = Figures::profitLoss(base);
    m_shownPeriod = period();
    const Figures::ProfitCards cards = Figures::profitCards(m_figures);
    m_revenue->setValue(cards.totalRevenue);
    m_cost->setValue(cards.totalCost);
    m_profit->setValue(cards.netProfit);
    m_profit->setAccent(QColor::fromRgba(m_figures.isLoss() ? red : green));
    m_profit->setIcon(m_figures.isLoss() ? QStringLiteral("trending_down") : QStringLiteral("trending_up"));
    m_margin->setValue(cards.profitMargin);
    m_chart->setBars(Figures::profitBars(m_figures), m_figures.isLoss());
    showDelivered();
}

void ProfitLossView::exportExcel()
{
    // The four figures on screen at the press, the margin unrounded.
    ExportFlows::workbook(this, m_section->exportIndicator(),
                          ReportExports::ready(Figures::profitLossWorkbook(m_figures)),
                          ExportNames::of(ReportKind::ProfitLoss, Clock::today()));
}

void ProfitLossView::exportPdf()
{
    auto document = std::make_shared<ProfitLossDocument>(m_shownPeriod.start, m_shownPeriod.end, m_figures.revenue,
                                                         m_figures.cost, m_figures.profit, m_figures.margin);
    ExportFlows::pdfDocument(this, std::move(document),
                             ExportNames::of(ReportKind::ProfitLoss, Clock::today()).jobName);
}
