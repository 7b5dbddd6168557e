#pragma once

#include "logic/report_table.h"
#include "views/reports/report_view.h"

#include <QPointer>
#include <QStringList>

class LiveSubscription;
class QLabel;
class ReportSection;
class ReportTableView;
class SummaryCard;

// A buying report of the period in a tab: the purchases by supplier (delivered, invoiced,
// returned), the expiry losses (batches written off as expired, at cost), or the stock-out days of
// each drug; two summary cards, the table, and the two exports of what the table shows.
class BuyingReportView final : public ReportView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BuyingReportView)
public:
    enum class Kind { Purchases, ExpiryLosses, StockOuts };

    explicit BuyingReportView(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    ReportSection* section() const { return m_section; }
    ReportTableView* table() const { return m_table; }
    QList<SummaryCard*> cards() const { return {m_first, m_second}; }
    QString tableNote() const;

protected:
    void subscribe() override;

private:
    // What one delivery shows and exports.
    struct Shown {
        QList<QStringList> rows;
        ReportTable workbook;
        ReportTable pdf;
        QStringList totals;
        QString firstValue, firstCaption, secondValue, secondCaption, note;
    };
    void present(const Shown& shown);
    void exportExcel();
    void exportPdf();

    Kind m_kind;
    Shown m_shown;
    ReportPeriod m_shownPeriod;
    QPointer<LiveSubscription> m_subscription;
    SummaryCard* m_first = nullptr;
    SummaryCard* m_second = nullptr;
    ReportSection* m_section = nullptr;
    QLabel* m_note = nullptr;
    ReportTableView* m_table = nullptr;
};
