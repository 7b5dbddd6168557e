#pragma once

#include "database/stock_queries.h"
#include "views/reports/report_view.h"

#include <QList>
#include <QPointer>

class LiveSubscription;
class QComboBox;
class QLabel;
class ReportSection;
class ReportTableView;
class SummaryCard;
class SummaryCardRow;

// The "Stock Movements" tab: the period's movements narrowed by type, category and user, with the
// units and buying value that came in, went out and were adjusted, the newest movements in a table,
// and exports of every movement of the period.
class StockMovementsView final : public ReportView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockMovementsView)
public:
    static constexpr int shownMovements = 100;

    explicit StockMovementsView(QWidget* parent = nullptr);

    const MovementsReport& report() const { return m_report; }
    MovementFilter filter() const;
    QComboBox* typeField() const { return m_type; }
    QComboBox* categoryField() const { return m_category; }
    QComboBox* userField() const { return m_user; }
    ReportSection* section() const { return m_section; }
    ReportTableView* table() const { return m_table; }
    QList<SummaryCard*> cards() const;
    QString tableNote() const;

protected:
    void subscribe() override;

private:
    QWidget* buildFilterRow();
    void present(const MovementsReport& report);
    void exportExcel();
    void exportPdf();

    MovementsReport m_report;
    ReportPeriod m_shownPeriod;
    QPointer<LiveSubscription> m_subscription;
    QComboBox* m_type = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_user = nullptr;
    SummaryCardRow* m_cards = nullptr;
    SummaryCard* m_in = nullptr;
    SummaryCard* m_out = nullptr;
    SummaryCard* m_adjusted = nullptr;
    ReportSection* m_section = nullptr;
    QLabel* m_note = nullptr;
    ReportTableView* m_table = nullptr;
};
