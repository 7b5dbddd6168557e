#include "documents/receipt_document.h"
#include "services/receipt_branding.h"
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
    return Readers::pdfText(document.pdfBytes());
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
        QCOMPARE(Readers::pdfPageCount(pdf), 1);
        const QSizeF size = Readers::pdfPageSize(pdf);
        QVERIFY2(qAbs(size.width() - 595.28) < 1 && qAbs(size.height() - 841.89) < 1,
                 qPrintable(QString::number(size.width())));

        const QString text = Readers::pdfText(pdf);
        QString missing;
        QVERIFY2(Readers::inOrder(text,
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
        QVERIFY2(Readers::inOrder(text,
                                  {"SALES RECEIPT", "Receipt #: RCP1736500000000", "Payment: Mobile Money",
                                   "Date: 10/01/2025 09:05", "Served by: John Okello",
                                   "Customer: Jane Namuli", "Phone: 0772 123456", "Paracetamol 500mg",
                                   "Amoxicillin 250mg", "2", "UGX 12.5", "UGX 25.0", "fine",
                                   "Subtotal: UGX 4,525", "Discount: UGX 1,234.5", "Total: UGX 3,290.5"},
                                  &missing),
                 qPrintable(missing + "\n" + text));
        QVERIFY(text.contains("effervescent,"));
        QVERIFY(!text.contains("PREVIEW"));
        QVERIFY(!text.contains("14/01/2025"));
    }

    // A stored sale's receipt carries its number as a Code 128 barcode that a scanner reads back,
    // on every paper; a preview has no number and no barcode.
    void theNumberIsPrintedAsABarcode_data()
    {
        QTest::addColumn<ReceiptPaper>("paper");
        QTest::newRow("A4") << ReceiptPaper::A4;
        QTest::newRow("80 mm") << ReceiptPaper::Roll80;
        QTest::newRow("58 mm") << ReceiptPaper::Roll58;
    }
    void theNumberIsPrintedAsABarcode()
    {
        QFETCH(ReceiptPaper, paper);
        ReceiptData data = cartOfThreeAt1500();
        QCOMPARE(Readers::barcodesIn(ReceiptDocument(data, paper).pdfBytes()), QStringList());
        data.sale = ReceiptData::StoredSale{QStringLiteral("RCP1736500000000"),
                                            QDateTime(QDate(2025, 1, 10), QTime(9, 5))};
        QCOMPARE(Readers::barcodesIn(ReceiptDocument(data, paper).pdfBytes()),
                 QStringList{QStringLiteral("RCP1736500000000")});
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
        const int pages = Readers::pdfPageCount(pdf);
        QCOMPARE(pages, 4); // the shipped fonts lay it out alike on every machine

        const QString text = Readers::pdfText(pdf);
        QString missing;
        QVERIFY2(Readers::inOrder(text,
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
        data.branding = receiptBranding(company, receipt, logo);
        QVERIFY(!data.branding.logo.isNull());

        const QString text = textOf(ReceiptDocument(data));
        QString missing;
        QVERIFY2(Readers::inOrder(text,
                                  {"Kisenyi Chemists", "Plot 4", "Kisenyi Road", "Tel: +256 700 123 456",
                                   "shop@kisenyi.ug", "SALES RECEIPT", "Get well soon!",
                                   "Powered by Quorvel Pharmacy Management System"},
                                  &missing),
                 qPrintable(missing + "\n" + text));
        QCOMPARE(text.contains("Your Health, Our Priority"), printSlogan);
        QCOMPARE(text.contains("TIN: UG1234567890"), printTin);
        QVERIFY(!text.contains("Thank you for choosing"));
    }

    // Thermal rolls: one page exactly the roll's width and as tall as the receipt, every amount
    // in the same grouped form, tendered and change under the total.
    void rollReceipts_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<double>("widthPt");
        QTest::newRow("80 mm") << int(ReceiptPaper::Roll80) << 80 / 25.4 * 72;
        QTest::newRow("58 mm") << int(ReceiptPaper::Roll58) << 58 / 25.4 * 72;
    }
    void rollReceipts()
    {
        QFETCH(int, paper);
        QFETCH(double, widthPt);
        ReceiptData data = cartOfThreeAt1500();
        data.sale = ReceiptData::StoredSale{QStringLiteral("RCP1736500000000"),
                                            QDateTime(QDate(2025, 1, 10), QTime(9, 5))};
        data.customerName = QStringLiteral("Jane Namuli");
        data.cashierName = QStringLiteral("John Okello");
        data.lines.append(
            {QStringLiteral("Amoxicillin 250mg capsules, box of 100 (blister packs)"), 12, 1250.5, 15006});
        data.subtotal = 19506;
        data.discount = 6;
        data.total = 19500;
        data.tendered = 20000;
        const ReceiptDocument receipt(data, ReceiptPaper(paper));
        QCOMPARE(receipt.paper(), ReceiptPaper(paper));

        const QByteArray pdf = receipt.pdfBytes();
        if (const QString folder = qEnvironmentVariable("QUORVEL_EXPORT_PREVIEW"); !folder.isEmpty())
            Readers::pdfToPng(pdf,
                              folder + QStringLiteral("/receipt-") +
                                  QString::fromLatin1(QTest::currentDataTag()).remove(' '),
                              200);
        QCOMPARE(Readers::pdfPageCount(pdf), 1);
        const QSizeF size = Readers::pdfPageSize(pdf);
        QVERIFY2(qAbs(size.width() - widthPt) < 1, qPrintable(QString::number(size.width())));
        QVERIFY2(size.height() > 1.2 * widthPt && size.height() < 3 * widthPt,
                 qPrintable(QString::number(size.height())));

        const QString text = Readers::pdfText(pdf);
        QString missing;
        QVERIFY2(Readers::inOrder(text,
                                  {"Quorvel Pharmacy Ltd",
                                   "SALES RECEIPT",
                                   "Receipt #: RCP1736500000000",
                                   "Date: 10/01/2025 09:05",
                                   "Customer: Jane Namuli",
                                   "Payment: Cash",
                                   "Served by: John Okello",
                                   "Paracetamol 500mg",
                                   "3 x UGX 1,500",
                                   "UGX 4,500",
                                   "Amoxicillin 250mg",
                                   "12 x UGX 1,250.5",
                                   "UGX 15,006",
                                   "Subtotal:",
                                   "UGX 19,506",
                                   "Discount:",
                                   "UGX 6",
                                   "Total:",
                                   "UGX 19,500",
                                   "Tendered:",
                                   "UGX 20,000",
                                   "Change:",
                                   "UGX 500",
                                   "Thank you for choosing",
                                   "Powered by"},
                                  &missing),
                 qPrintable(missing + "\n" + text));
        // One form of amount throughout: no ungrouped figures with ".0" as on the A4 table.
        QVERIFY2(!text.contains(QLatin1String(".0 ")) && !text.contains(QLatin1String("1500.0")),
                 qPrintable(text));
    }

    void aLongCartMakesALongerRoll()
    {
        ReceiptData shortCart = cartOfThreeAt1500();
        ReceiptData longCart = cartOfThreeAt1500();
        for (int i = 0; i < 60; ++i)
            longCart.lines.append({QStringLiteral("Drug %1").arg(i), 1, 100, 100});
        const double shortHeight =
            Readers::pdfPageSize(ReceiptDocument(shortCart, ReceiptPaper::Roll80).pdfBytes()).height();
        const QByteArray longPdf = ReceiptDocument(longCart, ReceiptPaper::Roll80).pdfBytes();
        QCOMPARE(Readers::pdfPageCount(longPdf), 1);
        QVERIFY(Readers::pdfPageSize(longPdf).height() > shortHeight + 60 * 15);
        QVERIFY(Readers::pdfText(longPdf).contains(QLatin1String("Drug 59")));
    }

    // Copies and refund slips print through the same document: a title of their own, marks under
    // it, extra amounts under the total and notes above the footer, on every paper.
    void marksAndExtraLines_data()
    {
        QTest::addColumn<int>("paper");
        QTest::newRow("A4") << int(ReceiptPaper::A4);
        QTest::newRow("80 mm") << int(ReceiptPaper::Roll80);
        QTest::newRow("58 mm") << int(ReceiptPaper::Roll58);
    }
    void marksAndExtraLines()
    {
        QFETCH(int, paper);
        ReceiptData data = cartOfThreeAt1500();
        data.sale =
            ReceiptData::StoredSale{QStringLiteral("RCP42"), QDateTime(QDate(2025, 1, 10), QTime(9, 5))};
        data.title = QStringLiteral("REFUND SLIP");
        data.marks = {QStringLiteral("COPY"), QStringLiteral("Reprinted 14/01/2025 10:30")};
        data.extraAmounts = {{QStringLiteral("Refunded"), 1500}};
        data.notes = {QStringLiteral("Reason: damaged pack"), QStringLiteral("Original receipt: RCP41")};
        const QString text = textOf(ReceiptDocument(data, ReceiptPaper(paper)));
        QString missing;
        QVERIFY2(Readers::inOrder(text,
                                  {"REFUND SLIP", "COPY", "Reprinted 14/01/2025", "Receipt #: RCP42",
                                   "Paracetamol 500mg", "Total:", "Refunded:", "UGX 1,500",
                                   "Reason: damaged pack", "Original receipt: RCP41", "Powered by"},
                                  &missing),
                 qPrintable(missing + "\n" + text));
        QVERIFY(!text.contains(QLatin1String("SALES RECEIPT")));
        QVERIFY(!text.contains(QLatin1String("Tendered")));
    }

    // A VAT-registered pharmacy's receipt on every paper: the tax summary under the totals, then
    // the fiscal block, whose QR code reads back off the printed page as the service's text.
    void fiscalBlocks_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<bool>("issued");
        for (const auto& [name, paper] :
             {std::pair{"A4", ReceiptPaper::A4}, std::pair{"80 mm", ReceiptPaper::Roll80},
              std::pair{"58 mm", ReceiptPaper::Roll58}}) {
            QTest::newRow(QByteArray(name).append(", issued").constData()) << int(paper) << true;
            QTest::newRow(QByteArray(name).append(", pending").constData()) << int(paper) << false;
        }
    }
    void fiscalBlocks()
    {
        QFETCH(int, paper);
        QFETCH(bool, issued);
        ReceiptData data = cartOfThreeAt1500();
        data.sale = ReceiptData::StoredSale{QStringLiteral("RCP1736500000000"),
                                            QDateTime(QDate(2025, 1, 10), QTime(9, 5))};
        data.taxSummary = QList<Tax::SummaryRow>{
            {1, QStringLiteral("Sundries"), Tax::Treatment::Standard, 0.18, 4500, 686.44}};
        const QString qr =
            QStringLiteral("https://efris.ura.go.ug/site_mobile/#/invoiceValidation?invoiceNo=324000000042"
                           "&antifakeCode=80415239461207354218");
        data.fiscal =
            issued ? ReceiptFiscal{QStringLiteral("324000000042"), QStringLiteral("80415239461207354218"), qr}
                   : ReceiptFiscal{};
        const QByteArray pdf = ReceiptDocument(data, ReceiptPaper(paper)).pdfBytes();
        if (const QString folder = qEnvironmentVariable("QUORVEL_EXPORT_PREVIEW"); !folder.isEmpty())
            Readers::pdfToPng(pdf,
                              folder + QStringLiteral("/fiscal-") +
                                  QString::fromLatin1(QTest::currentDataTag()).remove(' '),
                              150);
        QCOMPARE(Readers::pdfPageCount(pdf), 1);
        const QString text = Readers::pdfText(pdf);
        QString missing;
        const QStringList expected =
            issued ? QStringList{"Total:",
                                 "Tax Summary",
                                 "Sundries 18%",
                                 "net UGX 3,813.56",
                                 "VAT UGX 686.44",
                                 "Total VAT",
                                 "Fiscal Document Number",
                                 "324000000042",
                                 "Verification Code",
                                 "80415239461207354218"}
                   : QStringList{"Total:", "Tax Summary", "Total VAT", "Fiscal receipt pending"};
        QVERIFY2(Readers::inOrder(text, expected, &missing),
                 qPrintable(missing + QStringLiteral(" in\n") + text));
        QCOMPARE(Readers::qrCodes(pdf), issued ? QStringList{qr} : QStringList{});
    }
};

QTEST_MAIN(ReceiptDocumentTest)
#include "receipt_document_test.moc"
