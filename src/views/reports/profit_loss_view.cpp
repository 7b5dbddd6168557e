#include "views/reports/profit_loss_view.h"

#include "config/app_theme.h"
#include "database/report_queries.h"
#include "documents/export_names.h"
#include "documents/profit_loss_document.h"
#include "services/app_context.h"
#include "services/settings_service.h"
#include "util/clock.h"
#include "util/futures.h"
#include "views/reports/profit_bars_chart.h"
#include "views/reports/report_export_flows.h"
#include "views/reports/report_section.h"
#include "views/reports/summary_card.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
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
    m_revenue =
        new SummaryCard(QStringLiteral("Net Revenue"), QStringLiteral("payments"), QColor::fromRgba(green));
    m_cost = new SummaryCard(QStringLiteral("Total Cost"), QStringLiteral("shopping_cart"),
                             QColor::fromRgba(orange));
    m_profit =
        new SummaryCard(QStringLiteral("Net Profit"), QStringLiteral("trending_up"), QColor::fromRgba(green));
    m_margin =
        new SummaryCard(QStringLiteral("Profit Margin"), QStringLiteral("insights"), QColor::fromRgba(blue));
    for (SummaryCard* card : {m_revenue, m_cost, m_profit, m_margin})
        m_cards->addCard(card);
    column()->addWidget(m_cards);

    m_section =
        new ReportSection(QStringLiteral("Profit & Loss Analysis"), ReportSection::Exports::PdfAndExcel);
    m_section->setObjectName(QStringLiteral("profitLossSection"));
    m_section->setFixedHeight(400);
    // The statement at the left, the bars beside it.
    auto* split = new QHBoxLayout;
    split->setSpacing(24);
    auto* statement = new QWidget;
    statement->setObjectName(QStringLiteral("profitStatement"));
    m_statement = new QGridLayout(statement);
    m_statement->setContentsMargins(0, 8, 0, 0);
    m_statement->setHorizontalSpacing(16);
    m_statement->setVerticalSpacing(10);
    split->addWidget(statement, 0, Qt::AlignTop);
    m_chart = new ProfitBarsChart;
    split->addWidget(m_chart, 1);
    m_section->body()->addLayout(split);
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
    showStatement();
    showDelivered();
}

void ProfitLossView::showStatement()
{
    while (QLayoutItem* item = m_statement->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<QPair<QString, QString>> lines = Figures::profitLossPdfLines(m_figures);
    for (int row = 0; row < lines.size(); ++row) {
        // The figures the others come to, in bold: net revenue and the profit.
        const bool total = lines[row].first == QLatin1String("Net Revenue:") ||
                           lines[row].first == QLatin1String("Net Profit:");
        auto* label = new QLabel(lines[row].first);
        auto* value = new QLabel(lines[row].second);
        label->setFont(AppTheme::font(14, total ? 600 : 400));
        value->setFont(AppTheme::font(14, total ? 600 : 400));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setAccessibleName(lines[row].first + QLatin1Char(' ') + lines[row].second);
        m_statement->addWidget(label, row, 0);
        m_statement->addWidget(value, row, 1);
    }
}

QList<QPair<QString, QString>> ProfitLossView::statementLines() const
{
    QList<QPair<QString, QString>> lines;
    for (int row = 0; row < m_statement->rowCount(); ++row) {
        const QLayoutItem* label = m_statement->itemAtPosition(row, 0);
        const QLayoutItem* value = m_statement->itemAtPosition(row, 1);
        if (label && value)
            lines.append({static_cast<QLabel*>(label->widget())->text(),
                          static_cast<QLabel*>(value->widget())->text()});
    }
    return lines;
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
    QList<QStringList> rows;
    for (const auto& [label, value] : Figures::profitLossPdfLines(m_figures))
        rows.append(QStringList{label, value});
    auto document =
        std::make_shared<ProfitLossDocument>(m_shownPeriod.start, m_shownPeriod.end, std::move(rows));
    const CompanySettings& company = AppContext::instance().settings().company();
    document->setLetterhead({company.companyName, company.address});
    ExportFlows::pdfDocument(this, std::move(document),
                             ExportNames::of(ReportKind::ProfitLoss, Clock::today()).jobName);
}
