#pragma once

#include "database/operations_reports.h"
#include "views/reports/report_view.h"

#include <QPointer>

class LiveSubscription;
class QLabel;
class ReportSection;
class ReportTableView;
class SalesTrendChart;
class SummaryCard;
class SummaryCardRow;

// The "Sales Overview" tab: total, count and average of the period's sales, the line of its voided
// sales, the daily trend, the ten earliest transactions, and the exports of every sale of the period.
class SalesOverviewView final : public ReportView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SalesOverviewView)
public:
    explicit SalesOverviewView(QWidget* parent = nullptr);

    const SalesSummary& summary() const { return m_summary; }

protected:
    void subscribe() override;

private:
    void present(const SalesSummary& summary);
    void exportExcel();
    void exportPdf();

    SalesSummary m_summary;
    QPointer<LiveSubscription> m_subscription;
    SummaryCardRow* m_cards = nullptr;
    SummaryCard* m_total = nullptr;
    SummaryCard* m_count = nullptr;
    SummaryCard* m_average = nullptr;
    QLabel* m_voided = nullptr;
    ReportSection* m_trendSection = nullptr;
    SalesTrendChart* m_chart = nullptr;
    ReportTableView* m_table = nullptr;
};
