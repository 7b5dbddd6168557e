#pragma once

#include "database/operations_cash_up.h"
#include "documents/printable_document.h"
#include "documents/receipt_paper.h"

#include <QDateTime>
#include <QStringList>

class PageCanvas;

// The printed cash-up of a day: the pharmacy's name, the day and whose cash-up it is, the figures
// per cashier and payment method with their total, then the expected cash, the counted cash and
// the difference. On A4 the figures are a table; on a receipt roll, too narrow for eight columns,
// each cashier and payment method is a block of "label  amount" lines, on one page as tall as its
// content.
class CashUpDocument final : public PrintableDocument {
public:
    struct Header {
        QString companyName;
        QString cashierLabel; // a cashier's full name, or "All cashiers"
        QDateTime printedAt;
        QString printedBy;
    };

    CashUpDocument(CashUp cashUp, double countedCash, Header header, ReceiptPaper paper = ReceiptPaper::A4);

    // "CashUp_" + the day as yyyyMMdd.
    QString jobName() const;
    ReceiptPaper paper() const { return m_paper; }
    const CashUp& cashUp() const { return m_cashUp; }

    static QStringList tableHeader();
    // The table's rows: one per line, then "Total". The screen shows the same rows.
    static QList<QStringList> tableRows(const CashUp& cashUp);
    // "Expected cash: ...", "Counted cash: ...", "Difference: ...".
    QStringList cashLines() const;

    QPageLayout pageLayout() const override;
    bool keepsItsPaper() const override { return true; }
    std::unique_ptr<DocumentPages> layOut(const PageMetrics& metrics,
                                          WorkProgress* progress = nullptr) const override;

    // The heading lines under the title: day, cashier, printed.
    QStringList introLines() const;
    // The roll's content painted from the top (or only measured, without a canvas); gives its height.
    double paintRoll(const PageMetrics& metrics, PageCanvas* canvas) const;

private:
    CashUp m_cashUp;
    double m_counted = 0;
    Header m_header;
    ReceiptPaper m_paper;
    double m_rollHeightMm = 0;
};
