// Large exports: the tabular PDF with 100,000 rows and the workbook with 500,000 rows.
// Run: QT_QPA_PLATFORM=offscreen build/bench/documents_bench
#include "documents/table_report_document.h"
#include "documents/xlsx_report.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

QList<QStringList> salesRows(int count)
{
    QList<QStringList> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("RCP%1").arg(1736500000000LL + i), QStringLiteral("14/01/2025"),
                     i % 3 ? QStringLiteral("Walk-in") : QStringLiteral("Jane Namuli"),
                     QStringLiteral("Mobile Money"), QStringLiteral("UGX %1").arg(1000 + i % 50000)});
    return rows;
}

QList<XlsxRow> workbookRows(int count)
{
    QList<XlsxRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("RCP%1").arg(1736500000000LL + i), QStringLiteral("14/01/2025"),
                     i % 3 ? QStringLiteral("Walk-in") : QStringLiteral("Jane Namuli"),
                     QStringLiteral("Cash"), qint64(i % 100), 1000.5 + i % 50000});
    return rows;
}

} // namespace

class DocumentsBench : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tableReport100kRows()
    {
        TableReportDocument report(QStringLiteral("Sales Report"),
                                   QStringLiteral("Period: 01/01/2024 - 31/12/2024"),
                                   {"Receipt #", "Date", "Customer", "Payment", "Amount"}, salesRows(100000));
        QByteArray pdf;
        QBENCHMARK_ONCE
        {
            pdf = report.pdfBytes();
        }
        qInfo() << "PDF bytes:" << pdf.size();
    }

    void workbook500kRows()
    {
        XlsxReport workbook(QStringLiteral("Sales Report"),
                            {"Receipt #", "Date", "Customer", "Payment", "Qty", "Amount (UGX)"},
                            workbookRows(500000));
        QByteArray bytes;
        QBENCHMARK_ONCE
        {
            bytes = workbook.toBytes();
        }
        qInfo() << "XLSX bytes:" << bytes.size();
    }
};

QTEST_MAIN(DocumentsBench)
#include "documents_bench.moc"
