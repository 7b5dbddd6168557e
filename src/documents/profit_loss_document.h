#pragma once

#include "platform/print_service.h"

#include <QDateTime>
#include <QStringList>

// The one-page profit-and-loss report: title, period line, and the four figures as a borderless
// two-column table with the labels in bold.
class ProfitLossDocument final : public PrintableDocument {
public:
    ProfitLossDocument(QDateTime periodStart, QDateTime periodEnd, double revenue, double cost, double profit,
                       double margin);

    // "Period: dd/MM/yyyy - dd/MM/yyyy".
    QString periodLine() const;
    // The four label/value pairs as printed ("Revenue:", "UGX 1,500", ...).
    QList<QStringList> figureRows() const;

    // Paints the one page.
    void paintPage(PageCanvas& canvas) const;

    std::unique_ptr<DocumentPages> layOut(const PageMetrics& metrics, WorkProgress* progress = nullptr) const override;

private:
    QDateTime m_start;
    QDateTime m_end;
    double m_revenue;
    double m_cost;
    double m_profit;
    double m_margin;
};
