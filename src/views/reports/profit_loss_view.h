#pragma once

#include "logic/report_figures.h"
#include "views/reports/report_view.h"

#include <QPointer>

class LiveSubscription;
class ProfitBarsChart;
class QGridLayout;
class ReportSection;
class SummaryCard;
class SummaryCardRow;

// The "Profit & Loss" tab (administrators only): the period's revenue net of discounts against its
// cost at today's buying prices, as four cards, the statement's lines and three bars, with a
// workbook and a one-page PDF.
class ProfitLossView final : public ReportView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfitLossView)
public:
    explicit ProfitLossView(QWidget* parent = nullptr);

    const Figures::ProfitLoss& figures() const { return m_figures; }
    // The statement's lines as shown ("Revenue:", "UGX 3,000"), in order.
    QList<QPair<QString, QString>> statementLines() const;

protected:
    void subscribe() override;

private:
    void present(const ProfitBase& base);
    void showStatement();
    void exportExcel();
    void exportPdf();

    Figures::ProfitLoss m_figures;
    ReportPeriod m_shownPeriod; // the period the figures on screen belong to
    QPointer<LiveSubscription> m_subscription;
    SummaryCardRow* m_cards = nullptr;
    SummaryCard* m_revenue = nullptr;
    SummaryCard* m_cost = nullptr;
    SummaryCard* m_profit = nullptr;
    SummaryCard* m_margin = nullptr;
    ReportSection* m_section = nullptr;
    QGridLayout* m_statement = nullptr;
    ProfitBarsChart* m_chart = nullptr;
};
