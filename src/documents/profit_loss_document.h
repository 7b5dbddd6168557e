#pragma once

#include "documents/printable_document.h"
#include "documents/report_letterhead.h"

#include <QDateTime>
#include <QStringList>

// The one-page profit-and-loss report: the pharmacy's letterhead, title, period line, the
// statement's figures as a borderless two-column table with the labels in bold, and "Page 1 of 1"
// as on every other report.
class ProfitLossDocument final : public PrintableDocument {
public:
    // `rows` are the label/value pairs as printed ("Revenue:", "UGX 1,500"), in order.
    ProfitLossDocument(QDateTime periodStart, QDateTime periodEnd, QList<QStringList> rows);

    // "Period: dd/MM/yyyy - dd/MM/yyyy".
    QString periodLine() const;
    const QList<QStringList>& figureRows() const { return m_rows; }
    void setLetterhead(ReportLetterhead letterhead) { m_letterhead = std::move(letterhead); }

    // Paints the one page.
    void paintPage(PageCanvas& canvas) const;

    std::unique_ptr<DocumentPages> layOut(const PageMetrics& metrics,
                                          WorkProgress* progress = nullptr) const override;

private:
    QDateTime m_start;
    QDateTime m_end;
    QList<QStringList> m_rows;
    ReportLetterhead m_letterhead;
};
