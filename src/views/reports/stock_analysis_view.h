/*
 * Ties two independent live queries to one page. Each answer is kept in a member, and the pie is
 * drawn only once m_hasOverview and m_categories both say that their half has come. The widgets
 * exist from construction, the data only after subscribe().
 */
#pragma once

#include "database/operations_reports.h"
#include "database/records.h"
#include "views/reports/report_view.h"

#include <QPointer>
#include <optional>

class CategoryPieChart;
class LiveSubscription;
class ReportSection;
class ReportTableView;
class SummaryCard;
class SummaryCardRow;

// The "Stock Analysis" tab: the present stock whatever the period (cards, drugs per category, the
// first ten low-stock drugs), with exports of every drug.
class StockAnalysisView final : public ReportView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockAnalysisView)
public:
    explicit StockAnalysisView(QWidget* parent = nullptr);

    const StockOverview& overview() const { return m_overview; }

protected:
    void subscribe() override;
    // Neither query takes the period, so another period would change nothing shown here.
    bool followsPeriod() const override { return false; }

private:
    void presentOverview(const StockOverview& overview);
    void presentCategories();
    void exportExcel();
    void exportPdf();

    StockOverview m_overview;
    bool m_hasOverview = false;
    // Without a value until the first answer; an empty list counts as an answer.
    std::optional<QList<DrugCategory>> m_categories;
    // Turns null by itself when the subscription is destroyed, so subscribe() can delete it
    // without a check.
    QPointer<LiveSubscription> m_drugsSubscription;
    QPointer<LiveSubscription> m_categoriesSubscription;
    SummaryCardRow* m_cards = nullptr;
    SummaryCard* m_total = nullptr;
    SummaryCard* m_value = nullptr;
    SummaryCard* m_low = nullptr;
    SummaryCard* m_expiring = nullptr;
    ReportSection* m_categorySection = nullptr;
    CategoryPieChart* m_pie = nullptr;
    ReportSection* m_criticalSection = nullptr;
    ReportTableView* m_table = nullptr;
};
