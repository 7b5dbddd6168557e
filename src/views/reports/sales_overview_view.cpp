#include "views/reports/sales_overview_view.h"

#include "config/app_theme.h"
#include "database/report_queries.h"
#include "documents/export_names.h"
#include "logic/report_exports.h"
#include "logic/report_figures.h"
#include "services/app_context.h"
#include "util/clock.h"
#include "views/reports/report_export_flows.h"
#include "views/reports/report_section.h"
#include "views/reports/report_table_view.h"
#include "views/reports/sales_trend_chart.h"
#include "views/reports/summary_card.h"

#include <QLabel>
#include <QVBoxLayout>

SalesOverviewView::SalesOverviewView(QWidget* parent) : ReportView(parent)
{
    setObjectName(QStringLiteral("salesOverviewView"));

    m_cards = new SummaryCardRow;
    m_total = new SummaryCard(QStringLiteral("Total Sales"), QStringLiteral("attach_money"),
                              QColor::fromRgb(AppTheme::primary));
    m_count = new SummaryCard(QStringLiteral("Transactions"), QStringLiteral("receipt_long"),
                              QColor::fromRgb(AppTheme::secondary));
    m_average = new SummaryCard(QStringLiteral("Average Sale"), QStringLiteral("trending_up"),
                                QColor::fromRgb(AppTheme::warning));
    for (SummaryCard* card : {m_total, m_count, m_average})
        m_cards->addCard(card);
    column()->addWidget(m_cards);
    m_voided = new QLabel;
    m_voided->setObjectName(QStringLiteral("voidedSalesLine"));
    m_voided->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textSecondary).name()));
    column()->addWidget(m_voided);

    m_trendSection = new ReportSection(QStringLiteral("Sales Trend"), ReportSection::Exports::PdfAndExcel);
    m_trendSection->setObjectName(QStringLiteral("salesTrendSection"));
    m_trendSection->setFixedHeight(400);
    m_chart = new SalesTrendChart;
    m_trendSection->body()->addWidget(m_chart);
    column()->addWidget(m_trendSection);
    connect(m_trendSection, &ReportSection::excelRequested, this, &SalesOverviewView::exportExcel);
    connect(m_trendSection, &ReportSection::pdfRequested, this, &SalesOverviewView::exportPdf);

    auto* recent = new ReportSection(QStringLiteral("Recent Transactions"), ReportSection::Exports::None);
    recent->setObjectName(QStringLiteral("recentTransactionsSection"));
    auto* model = new ReportTableModel(Figures::recentTransactionsHeader());
    model->setColumnAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    m_table = new ReportTableView(model);
    m_table->setObjectName(QStringLiteral("recentTransactionsTable"));
    m_table->setStretchColumn(2);
    m_table->setAccessibleName(QStringLiteral("Recent Transactions"));
    recent->body()->addWidget(m_table);
    column()->addWidget(recent);
    column()->addStretch(1);
}

void SalesOverviewView::subscribe()
{
    delete m_subscription;
    const ReportQueries queries(AppContext::instance().database());
    m_subscription = queries.watchSalesSummary(period().start, period().end, Figures::recentTransactionsLimit)
                         .listen(
                             this, [this](const QList<SalesSummary>& rows) { present(rows.value(0)); },
                             [this](const QString&) { showFailed(); });
}

void SalesOverviewView::present(const SalesSummary& summary)
{
    m_summary = summary;
    const Figures::SalesCards cards = Figures::salesCards(summary);
    m_total->setValue(cards.totalSales);
    m_count->setValue(cards.transactions);
    m_average->setValue(cards.averageSale);
    m_voided->setText(Figures::voidedLine(summary));
    m_chart->setPoints(Figures::salesTrendPoints(summary), period().start, period().end);
    QList<QStringList> rows;
    for (const Sale& sale : summary.latestSales)
        rows.append(Figures::recentTransactionCells(sale));
    m_table->reportModel()->setTextRows(rows);
    showDelivered();
}

void SalesOverviewView::exportExcel()
{
    ExportFlows::workbook(this, m_trendSection->exportIndicator(),
                          ReportExports::salesWorkbook(AppContext::instance().database(), period()),
                          ExportNames::of(ReportKind::SalesOverview, Clock::today()));
}

void SalesOverviewView::exportPdf()
{
    const ExportNames names = ExportNames::of(ReportKind::SalesOverview, Clock::today());
    ExportFlows::pdfTable(this, m_trendSection->exportIndicator(),
                          ReportExports::salesPdf(AppContext::instance().database(), period()),
                          {names.pdfTitle,
                           period().pdfLine() + QLatin1Char('\n') + Figures::voidedLine(m_summary),
                           names.jobName,
                           {4},
                           false,
                           {QStringLiteral("Total"), {}, {}, {}, Figures::salesCards(m_summary).totalSales}});
}
