#pragma once

#include "database/operations_reports.h"
#include "views/reports/report_view.h"

#include <QList>
#include <QPointer>

class LiveSubscription;
class PodiumCard;
class QHBoxLayout;
class ReportSection;
class ReportTableView;

// The "Best Sellers" tab: the period's drugs ranked by revenue (keyed by the name recorded on the
// sale lines), a podium of the first three and a table of the first twenty, with exports of those
// twenty.
class BestSellersView final : public ReportView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BestSellersView)
public:
    explicit BestSellersView(QWidget* parent = nullptr);

    const QList<BestSeller>& ranking() const { return m_ranking; }
    QList<PodiumCard*> podiumCards() const { return m_podiumCards; }

protected:
    void subscribe() override;

private:
    void present(const QList<BestSeller>& ranking);
    void exportExcel();
    void exportPdf();

    QList<BestSeller> m_ranking;
    ReportPeriod m_shownPeriod; // the period the ranking on screen belongs to
    QPointer<LiveSubscription> m_subscription;
    QWidget* m_podium = nullptr;
    QHBoxLayout* m_podiumLayout = nullptr;
    QList<PodiumCard*> m_podiumCards;
    ReportSection* m_section = nullptr;
    ReportTableView* m_table = nullptr;
};
