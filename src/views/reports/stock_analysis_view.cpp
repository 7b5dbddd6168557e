#include "views/reports/stock_analysis_view.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/report_queries.h"
#include "database/stock_rules.h"
#include "documents/export_names.h"
#include "logic/report_exports.h"
#include "logic/report_figures.h"
#include "services/app_context.h"
#include "util/clock.h"
#include "views/reports/category_pie_chart.h"
#include "views/reports/report_export_flows.h"
#include "views/reports/report_section.h"
#include "views/reports/report_table_view.h"
#include "views/reports/summary_card.h"

#include <QVBoxLayout>

namespace {
constexpr QRgb orange = AppTheme::warning;
constexpr QRgb red = AppTheme::error;
} // namespace

StockAnalysisView::StockAnalysisView(QWidget* parent) : ReportView(parent)
{
    setObjectName(QStringLiteral("stockAnalysisView"));

    m_cards = new SummaryCardRow;
    m_total = new SummaryCard(QStringLiteral("Total Items"), QStringLiteral("inventory_2"),
                              QColor::fromRgb(AppTheme::secondary));
    m_value = new SummaryCard(QStringLiteral("Stock Value"), QStringLiteral("attach_money"),
                              QColor::fromRgb(AppTheme::primary));
    m_low = new SummaryCard(QStringLiteral("Low Stock"), QStringLiteral("warning_amber"),
                            QColor::fromRgba(orange));
    m_low->setToolTip(StockRules::lowStockMeaning);
    m_expiring =
        new SummaryCard(QStringLiteral("Expiring Soon"), QStringLiteral("event_busy"), QColor::fromRgba(red));
    for (SummaryCard* card : {m_total, m_value, m_low, m_expiring})
        m_cards->addCard(card);
    column()->addWidget(m_cards);

    m_categorySection = new ReportSection(QStringLiteral("Stock by Category"), ReportSection::Exports::None);
    m_categorySection->setObjectName(QStringLiteral("stockByCategorySection"));
    m_categorySection->setFixedHeight(400);
    m_pie = new CategoryPieChart;
    m_pie->hide(); // an empty space until the categories have arrived
    m_categorySection->body()->addWidget(m_pie);
    column()->addWidget(m_categorySection);

    m_criticalSection =
        new ReportSection(QStringLiteral("Critical Stock Items"), ReportSection::Exports::PdfAndExcel);
    m_criticalSection->setObjectName(QStringLiteral("criticalStockSection"));
    auto* model = new ReportTableModel(Figures::criticalItemsHeader());
    model->setColumnAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    model->setColumnAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    m_table = new ReportTableView(model);
    m_table->setObjectName(QStringLiteral("criticalStockTable"));
    m_table->setStretchColumn(0);
    m_table->setAccessibleName(QStringLiteral("Critical Stock Items"));
    m_criticalSection->body()->addWidget(m_table);
    column()->addWidget(m_criticalSection);
    column()->addStretch(1);
    connect(m_criticalSection, &ReportSection::excelRequested, this, &StockAnalysisView::exportExcel);
    connect(m_criticalSection, &ReportSection::pdfRequested, this, &StockAnalysisView::exportPdf);
}

void StockAnalysisView::subscribe()
{
    delete m_drugsSubscription;
    delete m_categoriesSubscription;
    AppDatabase& database = AppContext::instance().database();
    m_drugsSubscription =
        ReportQueries(database)
            .watchStockOverview(Figures::criticalItemsLimit)
            .listen(
                this, [this](const QList<StockOverview>& rows) { presentOverview(rows.value(0)); },
                [this](const QString&) {
                    m_hasOverview = false;
                    showFailed();
                });
    m_categoriesSubscription =
        database.watchAllCategories().listen(this, [this](const QList<DrugCategory>& rows) {
            m_categories = rows;
            presentCategories();
        });
}

void StockAnalysisView::presentOverview(const StockOverview& overview)
{
    m_overview = overview;
    m_hasOverview = true;
    const Figures::StockCards cards = Figures::stockCards(overview);
    m_total->setValue(cards.totalItems);
    m_value->setValue(cards.stockValue);
    m_low->setValue(cards.lowStock);
    m_expiring->setValue(cards.expiringSoon);

    QList<QList<ReportTableCell>> rows;
    for (const Drug& drug : overview.criticalItems) {
        QList<ReportTableCell> row;
        const QStringList texts = Figures::criticalItemCells(drug);
        for (int c = 0; c < texts.size(); ++c)
            row.append({texts[c], ReportTableCell::Badge::None, {}});
        row.last().badge = ReportTableCell::Badge::Pill;
        row.last().color = QColor::fromRgba(drug.quantity == 0 ? red : orange);
        rows.append(row);
    }
    m_table->reportModel()->setRows(rows);
    presentCategories();
    showDelivered();
}

void StockAnalysisView::presentCategories()
{
    if (!m_categories || !m_hasOverview)
        return;
    m_pie->setSlices(Figures::categorySlices(m_overview, *m_categories));
    m_pie->show();
}

void StockAnalysisView::exportExcel()
{
    // Every drug as it is at the press, expiry judged against that moment.
    ExportFlows::workbook(this, m_criticalSection->exportIndicator(),
                          ReportExports::stockWorkbook(AppContext::instance().database(), Clock::now()),
                          ExportNames::of(ReportKind::StockAnalysis, Clock::today()));
}

void StockAnalysisView::exportPdf()
{
    const QDateTime now = Clock::now();
    const ExportNames names = ExportNames::of(ReportKind::StockAnalysis, now.date());
    ExportFlows::pdfTable(
        this, m_criticalSection->exportIndicator(),
        ReportExports::stockPdf(AppContext::instance().database(), now),
        {names.pdfTitle,
         ExportNames::generatedLine(now),
         names.jobName,
         {2, 3},
         false,
         {QStringLiteral("Total"), {}, {}, Figures::stockCards(m_overview).stockValue, {}, {}}});
}
