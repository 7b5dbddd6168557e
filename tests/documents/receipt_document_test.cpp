#include "documents/receipt_document.h"
#include "support/document_readers.h"
#include "util/clock.h"

#include <QImage>
#include <QTest>

namespace {

ReceiptData cartOfThreeAt1500()
{
    ReceiptData data;
    data.paymentMethod = QStringLiteral("Cash");
    data.lines = {{QStringLiteral("Paracetamol 500mg"), 3, 1500, 4500}};
    data.subtotal = 4500;
    data.discount = 0;
    data.total = 4500;
    return data;
}

QString textOf(const ReceiptDocument& document)
{
    return readers::pdfText(document.pdfBytes());
}

} // namespace

class ReceiptDocumentTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Clock::setFixed(QDateTime(QDate(2025, 1, 14), QTime(10, 30))); }
    void cleanup() { Clock::setFixed(std::nullopt); }

    void previewWithoutCustomerOrCashier()
    {
        ReceiptDocument receipt(cartOfThreeAt1500());
        QCOMPARE(receipt.jobName(), QStringLiteral("Receipt_Preview"));

        const QByteArray pdf = receipt.pdfBytes();
        QCOMPARE(readers::pdfPageCount(pdf), 1);
        const QSizeF size = readers::pdfPageSize(pdf);
        QVERIFY2(qAbs(size.width() - 595.28) < 1 && qAbs(size.height() - 841.89) < 1,
                 qPrintable(QString::number(size.width())));

        const QString text = readers::pdfText(pdf);
        QString missing;
        QVERIFY2(readers::inOrder(text,
                                  {"Quorvel Pharmacy Ltd",
                                   "Kampala, Uganda",
                                   "Tel: +256 XXX XXX XXX",
                                   "info@quorvelpharmacy.co.ug",
                                   "SALES RECEIPT",
                                   "Receipt #: PREVIEW",
                                   "Payment: Cash",
                                   "Date: 14/01/2025 10:30",
                                   "Served by: Cashier",
                                   "Item",
                                   "Qty",
                                   "Unit Price",
                                   "Total",
                                   "Paracetamol 500mg",
                                   "3",
                                   "UGX 1500.0",
                                   "UGX 4500.0",
                                   "Subtotal: UGX 4,500",
                                   "Discount: UGX 0",
                                   "Total: UGX 4,500",
                                   "Thank you for choosing Quorvel Pharmacy!",
                                   "Powered by Quorvel Pharmacy Management System"},
                                  &missing),
                 qPrintable(missing + "\n" + text));
        QVERIFY(!text.contains("Customer:"));
        QVERIFY(!text.contains("Phone:"));
        QVERIFY(!text.contains("Page 1"));
        // The table keeps the ungrouped amounts and the totals the grouped ones.
        QVERIFY(!text.contains("UGX 4,500.0"));
        QVERIFY(!text.contains("Total: UGX 4500"));
    }

    void storedSaleShowsItsNumberAndTime()
    {
        ReceiptData data = cartOfThreeAt1500();
        data.sale = ReceiptData::StoredSale{QStringLiteral("RCP1736500000000"),
                                            QDateTime(QDate(2025, 1, 10), QTime(9, 5))};
        data.customerName = QStringLiteral("Jane Namuli");
        data.customerPhone = QStringLiteral("0772 123456");
        data.paymentMethod = QStringLiteral("Mobile Money");
        data.cashierName = QStringLiteral("John Okello");
        // "ff" and "fi" must not come out as ligature characters that search and copy get wrong.
        data.lines.append({QStringLiteral("Amoxicillin 250mg effervescent, fine"), 2, 12.5, 25});
        data.subtotal = 4525;
        data.discount = 1234.5;
        data.total = 3290.5;
        ReceiptDocument receipt(data);
        QCOMPARE(receipt.jobName(), QStringLiteral("Receipt_RCP1736500000000"));

        const QString text = textOf(receipt);
        QString missing;
        QVERIFY2(readers::inOrder(text,
                                  {"SALES RECEIPT", "Receipt #: RCP1736500000000", "Payment: Mobile Money",
                                   "Date: 10/01/2025 09:05", "Served by: John Okello",
                                   "Customer: Jane Namuli", "Phone: 0772 123456", "Paracetamol 500mg",
                                   "Amoxicillin 250mg", "2", "UGX 12.5", "UGX 25.0", "effervescent, fine",
                                   "Subtotal: UGX 4,525", "Discount: UGX 1,234.5", "Total: UGX 3,290.5"},
                                  &missing),
                 qPrintable(missing + "\n" + text));
        QVERIFY(!text.contains("PREVIEW"));
        QVERIFY(!text.contains("14/01/2025"));
    }

    // Losing an item off a receipt would be a wrong receipt: extra lines continue on more pages,
    // with the heading row again, and the totals come once, after the very last line.
    void manyLinesFlowOntoFurtherPages()
    {
        ReceiptData data;
        data.sale =
            ReceiptData::StoredSale{QStringLiteral("RCP1"), QDateTime(QDate(2025, 1, 10), QTime(9, 5))};
        data.paymentMethod = QStringLiteral("Card");
        QStringList names;
        for (int i = 1; i <= 90; ++i) {
            names << QStringLiteral("Drug %1").arg(i, 3, 10, QLatin1Char('0'));
            data.lines.append({names.last(), 1, 100, 100});
        }
        data.lines[40].name =
            QStringLiteral("Drug 041 with a very long name that cannot fit in the item column of the "
                           "receipt table and wraps over several lines");
        names[40] = QStringLiteral("Drug 041");
        data.subtotal = data.total = 9000;
        const QByteArray pdf = ReceiptDocument(data).pdfBytes();
        const int pages = readers::pdfPageCount(pdf);
        QVERIFY(pages >= 3);

        const QString text = readers::pdfText(pdf);
        QString missing;
        QVERIFY2(readers::inOrder(text,
                                  names + QStringList{"Subtotal: UGX 9,000", "Total: UGX 9,000",
                                                      "Powered by Quorvel Pharmacy Management System"},
                                  &missing),
                 qPrintable(missing));
        for (const char* word : {"receipt", "table", "wraps", "several", "lines"})
            QVERIFY2(text.contains(QLatin1String(word)), word);
        QCOMPARE(text.count("Unit Price"), pages);
        QCOMPARE(text.count("Subtotal:"), 1);
        QCOMPARE(text.count("Receipt #: RCP1 (continued)"), pages - 1);
        QVERIFY(text.contains(QStringLiteral("Page %1 of %1").arg(pages)));
    }

    void brandingFollowsTheSettings_data()
    {
        QTest::addColumn<bool>("printSlogan");
        QTest::addColumn<bool>("printTin");
        QTest::newRow("slogan, no TIN") << true << false;
        QTest::newRow("TIN, no slogan") << false << true;
    }

    void brandingFollowsTheSettings()
    {
        QFETCH(bool, printSlogan);
        QFETCH(bool, printTin);
        const CompanySettings company{.companyName = "Kisenyi Chemists",
                                      .address = "Plot 4\nKisenyi Road",
                                      .phone = "+256 700 123 456",
                                      .email = "shop@kisenyi.ug",
                                      .tin = "UG1234567890",
                                      .registration = "BN1",
                                      .slogan = "Your Health, Our Priority"};
        const ReceiptSettings receipt{.printLogo = true,
                                      .printSlogan = printSlogan,
                                      .printTin = printTin,
                                      .receiptFooter = "Get well soon!"};
        QImage logo(120, 60, QImage::Format_RGB32);
        logo.fill(QColor(0x2E, 0x7D, 0x32));
        ReceiptData data = cartOfThreeAt1500();
        data.branding = ReceiptBranding::fromSettings(company, receipt, logo);
        QVERIFY(!data.branding.logo.isNull());

        const QString text = textOf(ReceiptDocument(data));
        QString missing;
        QVERIFY2(readers::inOrder(text,
                                  {"Kisenyi Chemists", "Plot 4", "Kisenyi Road", "Tel: +256 700 123 456",
                                   "shop@kisenyi.ug", "SALES RECEIPT", "Get well soon!",
                                   "Powered by Quorvel Pharmacy Management System"},
                                  &missing),
                 qPrintable(missing + "\n" + text));
        QCOMPARE(text.contains("Your Health, Our Priority"), printSlogan);
        QCOMPARE(text.contains("TIN: UG1234567890"), printTin);
        QVERIFY(!text.contains("Thank you for choosing"));
    }
};

QTEST_MAIN(ReceiptDocumentTest)
#include "receipt_document_test.moc"
