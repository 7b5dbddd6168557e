// Receipts of stored sales (copies, refund slips) and the cash-up, read back from their PDFs.
#include "documents/cash_up_document.h"
#include "documents/stored_receipts.h"
#include "support/document_readers.h"
#include "util/clock.h"

#include <QTest>

namespace {

SaleDetails storedSale(bool voided)
{
    SaleDetails details;
    details.sale.id = 41;
    details.sale.receiptNumber = QStringLiteral("RCP1736839800000");
    details.sale.saleDate = QDateTime(QDate(2025, 1, 10), QTime(9, 15));
    details.sale.totalAmount = 4000;
    details.sale.discount = 250;
    details.sale.finalAmount = 3750;
    details.sale.paymentMethod = QStringLiteral("Mobile Money");
    details.sale.customerName = QStringLiteral("Jane Nakato");
    details.sale.isCancelled = voided;
    if (voided)
        details.voided = SaleVoidNote{QStringLiteral("Void Sale"), QStringLiteral("Wrong drug given"),
                                      QDateTime(QDate(2025, 1, 10), QTime(9, 40)),
                                      QStringLiteral("System Administrator"), std::nullopt};
    details.cashierName = QStringLiteral("Kelmo Cashier");
    SaleItem line;
    line.drugName = QStringLiteral("Amoxicillin 250mg");
    line.quantity = 2;
    line.unitPrice = 1500;
    line.totalPrice = 3000;
    details.items.append(line);
    line.drugName = QStringLiteral("Paracetamol 500mg");
    line.quantity = 1;
    line.unitPrice = 1000;
    line.totalPrice = 1000;
    details.items.append(line);
    return details;
}

void checkInOrder(const QString& text, const QStringList& needles)
{
    QString missing;
    QVERIFY2(Readers::inOrder(text, needles, &missing), qPrintable(missing + QStringLiteral("\n") + text));
}

} // namespace

class StoredReceiptsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Clock::setFixed(QDateTime(QDate(2025, 1, 14), QTime(10, 30))); }
    void cleanup() { Clock::setFixed(std::nullopt); }

    void copyIsMarked_data()
    {
        QTest::addColumn<bool>("voided");
        QTest::newRow("standing sale") << false;
        QTest::newRow("voided sale") << true;
    }

    void copyIsMarked()
    {
        QFETCH(bool, voided);
        const ReceiptDocument copy(StoredReceipts::copyOf(storedSale(voided), Clock::now()));
        QCOMPARE(copy.jobName(), QStringLiteral("Receipt_RCP1736839800000"));
        const QString text = Readers::pdfText(copy.pdfBytes());
        QStringList expected{"SALES RECEIPT", "COPY", "Reprinted 14/01/2025 10:30"};
        if (voided)
            expected << "VOID";
        // The sale as it was: its number, its date (not the reprint's), its cashier, lines, totals.
        expected << "Receipt #: RCP1736839800000"
                 << "Payment: Mobile Money"
                 << "Date: 10/01/2025 09:15"
                 << "Served by: Kelmo Cashier"
                 << "Customer: Jane Nakato"
                 << "Amoxicillin 250mg"
                 << "Paracetamol 500mg"
                 << "Subtotal: UGX 4,000"
                 << "Discount: UGX 250"
                 << "Total: UGX 3,750";
        if (voided)
            expected << "Reason: Wrong drug given";
        checkInOrder(text, expected);
        QCOMPARE(text.contains(QStringLiteral("VOID")), voided);
        QCOMPARE(text.contains(QStringLiteral("Reason:")), voided);
    }

    void firstPrintCarriesNoMarks()
    {
        ReceiptData data = StoredReceipts::copyOf(storedSale(false), Clock::now());
        data.marks.clear();
        const ReceiptDocument receipt(data);
        QCOMPARE(receipt.jobName(), QStringLiteral("Receipt_RCP1736839800000"));
        const QString text = Readers::pdfText(receipt.pdfBytes());
        QVERIFY(!text.contains(QStringLiteral("COPY")));
        QVERIFY(!text.contains(QStringLiteral("Reprinted")));
    }

    void refundSlipShowsTheReturnedLinesAndTheRefund()
    {
        ReturnOutcome outcome;
        outcome.at = Clock::now();
        outcome.original = storedSale(true).sale;
        Sale kept;
        kept.receiptNumber = QStringLiteral("RCP1736854200000");
        outcome.kept = kept;
        const SaleDetails details = storedSale(false);
        outcome.plan = planReturn(details.sale,
                                  {[&] {
                                       SaleItem first = details.items[0];
                                       first.id = 1;
                                       return first;
                                   }(),
                                   [&] {
                                       SaleItem second = details.items[1];
                                       second.id = 2;
                                       return second;
                                   }()},
                                  {{1, 1}});

        outcome.reason = QStringLiteral("Wrong strength");
        outcome.approverName = QStringLiteral("Grace Admin");

        const ReceiptDocument slip(
            StoredReceipts::refundSlipOf(outcome, QStringLiteral("System Administrator")));
        QCOMPARE(slip.jobName(), QStringLiteral("Receipt_RCP1736839800000"));
        const QString text = Readers::pdfText(slip.pdfBytes());
        // Kept: 1 x 1500 + 1000 = 2500, discount 250 x 2500 / 4000 = 156; back: 3750 - 2344 = 1406.
        // (The long name wraps in the narrow right-hand block, as on every receipt.)
        checkInOrder(text,
                     {"REFUND SLIP", "Receipt #: RCP1736839800000", "Date: 14/01/2025 10:30",
                      "Served by: System", "Amoxicillin 250mg", "Subtotal: UGX 1,500", "Discount: UGX 94",
                      "Total: UGX 1,406", "Refund: UGX 1,406", "Reason: Wrong strength",
                      "Approved by: Grace Admin", "Kept items: Receipt #RCP1736854200000",
                      "Refund given: keep this slip with your receipt"});
        QVERIFY(!text.contains(QStringLiteral("SALES RECEIPT")));
        // A refund thanks nobody for a purchase.
        QVERIFY(!text.contains(ReceiptBranding().thankYouLine));
        QVERIFY(!text.contains(QStringLiteral("Paracetamol")));
    }

    void cashUpDocument()
    {
        CashUp cashUp;
        cashUp.day = QDate(2025, 1, 13);
        CashUpLine cash{.cashierId = 2,
                        .cashierName = "Kelmo Cashier",
                        .paymentMethod = "Cash",
                        .salesCount = 12,
                        .gross = 150000,
                        .discounts = 2000,
                        .voidCount = 1,
                        .voids = 5000,
                        .returnCount = 1,
                        .returns = 1500};
        CashUpLine card{.cashierId = 2,
                        .cashierName = "Kelmo Cashier",
                        .paymentMethod = "Card",
                        .salesCount = 2,
                        .gross = 30000};
        cashUp.lines = {cash, card};
        const CashUpDocument document(
            cashUp, 141000, {"Quorvel Pharmacy Ltd", "Kelmo Cashier", Clock::now(), "Kelmo Cashier"});
        QCOMPARE(document.jobName(), QStringLiteral("CashUp_20250113"));
        const QString text = Readers::pdfText(document.pdfBytes());
        checkInOrder(text, {"Quorvel Pharmacy Ltd",
                            "CASH UP",
                            "Day: 13/01/2025",
                            "Cashier: Kelmo Cashier",
                            "Printed: 14/01/2025 10:30 by Kelmo Cashier",
                            "Cashier",
                            "Payment",
                            "Net",
                            "Cash",
                            "12",
                            "UGX 150,000",
                            "UGX 141,500",
                            "Card",
                            "UGX 30,000",
                            "Total",
                            "14",
                            "UGX 171,500",
                            "Expected cash: UGX 141,500",
                            "Counted cash: UGX 141,000",
                            "Difference: UGX -500"});
        // Every heading of the table on one line: none broken inside a word ("Sale" over "s").
        const QString headings = text.split(QLatin1Char('\n')).filter(QStringLiteral("Payment")).value(0);
        for (const QString& heading : CashUpDocument::tableHeader())
            QVERIFY2(headings.contains(heading), qPrintable(headings));
    }

    // On a receipt roll the cash-up is one page of the roll's width, as tall as its content, each
    // cashier and payment method a block of label and amount lines.
    void cashUpOnTheRoll_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<double>("widthPt");
        QTest::newRow("80 mm") << int(ReceiptPaper::Roll80) << 80 / 25.4 * 72;
        QTest::newRow("58 mm") << int(ReceiptPaper::Roll58) << 58 / 25.4 * 72;
    }
    void cashUpOnTheRoll()
    {
        QFETCH(int, paper);
        QFETCH(double, widthPt);
        CashUp cashUp;
        cashUp.day = QDate(2025, 1, 13);
        for (int i = 0; i < 6; ++i)
            cashUp.lines.append(CashUpLine{.cashierId = 2 + i,
                                           .cashierName = QStringLiteral("Cashier %1").arg(i),
                                           .paymentMethod = "Cash",
                                           .salesCount = 3,
                                           .gross = 9000});
        const CashUpDocument document(cashUp, 54000,
                                      {"Quorvel Pharmacy Ltd", "All cashiers", Clock::now(), "Admin"},
                                      ReceiptPaper(paper));
        const QByteArray pdf = document.pdfBytes();
        QCOMPARE(Readers::pdfPageCount(pdf), 1);
        const QSizeF size = Readers::pdfPageSize(pdf);
        QVERIFY2(qAbs(size.width() - widthPt) < 1, qPrintable(QString::number(size.width())));
        QVERIFY(size.height() > size.width());
        const QString text = Readers::pdfText(pdf);
        checkInOrder(text, {"Quorvel Pharmacy Ltd",
                            "CASH UP",
                            "Day: 13/01/2025",
                            "Cashier: All cashiers",
                            "Cashier 0 - Cash",
                            "Sales",
                            "3",
                            "Gross",
                            "UGX 9,000",
                            "Net",
                            "UGX 9,000",
                            "Cashier 5 - Cash",
                            "Total",
                            "18",
                            "UGX 54,000",
                            "Expected cash:",
                            "UGX 54,000",
                            "Counted cash:",
                            "UGX 54,000",
                            "Difference:",
                            "UGX 0"});
    }
};

QTEST_MAIN(StoredReceiptsTest)
#include "stored_receipts_test.moc"
