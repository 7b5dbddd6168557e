#include "views/reports/best_sellers_view.h"

#include "database/report_queries.h"
#include "logic/report_figures.h"
#include "services/app_context.h"
#include "util/clock.h"
#include "util/futures.h"
#include "util/palette.h"
#include "views/reports/podium_card.h"
#include "views/reports/report_export_flows.h"
#include "views/reports/report_section.h"
#include "views/reports/report_table_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr QRgb rankOrange = Palette::warning;
} // namespace

BestSellersView::BestSellersView(QWidget* parent) : ReportView(parent)
{
    setObjectName(QStringLiteral("bestSellersView"));

    m_podium = new QWidget;
    m_podium->setObjectName(QStringLiteral("podium"));
    m_podiumLayout = new QHBoxLayout(m_podium);
    m_podiumLayout->setContentsMargins(0, 0, 0, 0);
    m_podiumLayout->setSpacing(16);
    m_podium->hide();
    column()->addWidget(m_podium);

    m_section = new ReportSection(QStringLiteral("Best Selling Drugs"), ReportSection::Exports::PdfAndExcel);
    m_section->setObjectName(QStringLiteral("bestSellersSection"));
    auto* model = new ReportTableModel(Figures::rankingHeader());
    for (int c : {2, 3, 4})
        model->setColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    m_table = new ReportTableView(model);
    m_table->setObjectName(QStringLiteral("bestSellersTable"));
    m_table->setStretchColumn(1);
    m_table->setAccessibleName(QStringLiteral("Best Selling Drugs"));
    m_section->body()->addWidget(m_table);
    column()->addWidget(m_section);
    column()->addStretch(1);
    connect(m_section, &ReportSection::excelRequested, this, &BestSellersView::exportExcel);
    connect(m_section, &ReportSection::pdfRequested, this, &BestSellersView::exportPdf);
}

void BestSellersView::subscribe()
{
    delete m_subscription;
    const ReportQueries queries(AppContext::instance().database());
    m_subscription = queries.watchBestSellers(period().start, period().end)
                         .listen(
                             this, [this](const QList<BestSeller>& ranking) { present(ranking); },
                             [this](const QString&) { showFailed(); });
}

void BestSellersView::present(const QList<BestSeller>& ranking)
{
    m_ranking = ranking;
    m_shownPeriod = period();

    qDeleteAll(m_podiumCards);
    m_podiumCards.clear();
    const QList<Figures::PodiumCard> podium = Figures::podium(ranking);
    for (int i = 0; i < podium.size(); ++i) {
        auto* card = new PodiumCard(i + 1, podium[i].title, podium[i].color, m_podium);
        card->setEntry(podium[i].drugName, podium[i].revenue);
        m_podiumLayout->addWidget(card, 1);
        m_podiumCards.append(card);
    }
    m_podium->setVisible(!podium.isEmpty());

    const double total = Figures::totalRevenue(ranking);
    QList<QList<ReportTableCell>> rows;
    for (int i = 0; i < Figures::rankingLimit && i < ranking.size(); ++i) {
        QList<ReportTableCell> row;
        for (const QString& text : Figures::rankingCells(i + 1, ranking[i], total))
            row.append({text, ReportTableCell::Badge::None, {}});
        if (i < 3) {
            row.first().badge = ReportTableCell::Badge::Circle;
            row.first().color = QColor::fromRgba(rankOrange);
        }
        rows.append(row);
    }
    m_table->reportModel()->setRows(rows);
    showDelivered();
}

void BestSellersView::exportExcel()
{
    // The ranking on screen at the press; its first twenty entries.
    ExportFlows::workbook(this, m_section->exportIndicator(),
                          ReportExports::ready(Figures::bestSellersWorkbook(m_ranking)),
                          ExportNames::of(ReportKind::BestSellers, Clock::today()));
}

void BestSellersView::exportPdf()
{
    const ExportNames names = ExportNames::of(ReportKind::BestSellers, Clock::today());
    ExportFlows::pdfTable(this, m_section->exportIndicator(),
                          ReportExports::ready(Figures::bestSellersPdf(m_ranking)),
                          {names.pdfTitle, m_shownPeriod.pdfLine(), names.jobName, {0, 2, 3}});
}
