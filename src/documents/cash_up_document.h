#pragma once

#include "database/operations_cash_up.h"
#include "platform/print_service.h"

#include <QDateTime>
#include <QStringList>

// The printed cash-up of a day: the pharmacy's name, the day and whose cash-up it is, one table
// row per cashier and payment method with the total under them, then the expected cash, the
// counted cash and the difference.
class CashUpDocument final : public PrintableDocument {
public:
    struct Header {
        QString companyName;
        QString cashierLabel; // a cashier's full name, or "All cashiers"
        QDateTime printedAt;
        QString printedBy;
    };

    CashUpDocument(CashUp cashUp, double countedCash, Header header);

    // "CashUp_" + the day as yyyyMMdd.
    QString jobName() const;

    static QStringList tableHeader();
    // The table's rows: one per line, then "Total". The screen shows the same rows.
    static QList<QStringList> tableRows(const CashUp& cashUp);
    // "Expected cash: ...", "Counted cash: ...", "Difference: ...".
    QStringList cashLines() const;

    void paint(QPagedPaintDevice& device) const override;

private:
    CashUp m_cashUp;
    double m_counted = 0;
    Header m_header;
};
