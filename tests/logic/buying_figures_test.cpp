// What the pharmacy owes, aged by due date; an order as a message and as a printed document; the
// return note.
#include "documents/supplier_document.h"
#include "logic/buying_figures.h"
#include "logic/payables.h"
#include "support/document_readers.h"

#include <QTest>

using Payables::Bucket;

namespace {

// A fixed day stands in for the clock, so the ageing results never change with the date of the
// run. It is also the day the order texts expect as 30/06/2026, so moving it breaks those strings.
const QDate today(2026, 6, 30);

SupplierInvoice invoice(const QString& supplier, const QString& number, double amount, double paid,
                        const QDate& due)
{
    SupplierInvoice i;
    i.supplierName = supplier;
    i.invoiceNumber = number;
    i.amount = amount;
    i.paid = paid;
    // Dating the invoice 30 days before it falls due keeps the two dates apart. A2 below, due in 5
    // days, is already 25 days old, so ageing by invoice date would move it out of Current and
    // fail the test.
    i.invoiceDate = due.addDays(-30);
    i.dueDate = due;
    return i;
}

Supplier abacus()
{
    Supplier s;
    s.id = 3;
    s.name = "Abacus Pharma (U) Ltd";
    s.contactPerson = "Grace Atim";
    s.phone = "0772 100200";
    s.tin = "1000234567";
    s.paymentTermsDays = 45;
    s.leadTimeDays = 10;
    return s;
}

CompanySettings company()
{
    CompanySettings c;
    c.companyName = "Kampala Road Pharmacy";
    c.address = "Plot 12, Kampala Road";
    c.phone = "0414 555000";
    c.tin = "1000999888";
    return c;
}

// The id 12 comes back as PO-00012, zero-padded to five digits. Creation and sending share one
// moment, so the expected date holds for either.
PurchaseOrder order(int lines)
{
    PurchaseOrder o;
    o.id = 12;
    o.supplier = abacus();
    o.status = "Sent";
    o.createdBy = "Peter Okello";
    o.createdAt = QDateTime(today, QTime(9, 0));
    o.sentAt = o.createdAt;
    o.notes = "Deliver before Friday";
    // Each line is 240 units in packs of 24 at 150 a unit, which makes 10 packs and 36,000. The
    // number in the name is padded to three digits, from Drug 001 up to Drug 070 for 70 lines.
    for (int i = 0; i < lines; ++i)
        o.lines.append({i + 1, 100 + i, QStringLiteral("Drug %1").arg(i + 1, 3, 10, QLatin1Char('0')), 240,
                        24, 150.0, 0});
    return o;
}

} // namespace

// QTest carries the bucket column through QMetaType. The macro specialises a Qt template, so it
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Bucket)

class BuyingFiguresTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest pairs this with the slot of the same name without _data and runs that slot once per
    // row. The rows sit on both sides of each boundary: due 31 May is 30 days late and still in
    // the first late bucket, due 30 May is 31 days late and in the next.
    void invoicesAgeByTheirDueDate_data()
    {
        QTest::addColumn<QDate>("due");
        QTest::addColumn<Bucket>("bucket");
        QTest::newRow("due next week") << today.addDays(7) << Bucket::Current;
        // The due day itself does not count as late; lateness starts the day after.
        QTest::newRow("due today") << today << Bucket::Current;
        QTest::newRow("a day late") << today.addDays(-1) << Bucket::Days1To30;
        QTest::newRow("30 days late") << today.addDays(-30) << Bucket::Days1To30;
        QTest::newRow("31 days late") << today.addDays(-31) << Bucket::Days31To60;
        QTest::newRow("60 days late") << today.addDays(-60) << Bucket::Days31To60;
        QTest::newRow("61 days late") << today.addDays(-61) << Bucket::Days61To90;
        QTest::newRow("90 days late") << today.addDays(-90) << Bucket::Days61To90;
        QTest::newRow("91 days late") << today.addDays(-91) << Bucket::Over90;
    }
    void invoicesAgeByTheirDueDate()
    {
        QFETCH(QDate, due);
        QFETCH(Bucket, bucket);
        QCOMPARE(Payables::bucketOf(due, today), bucket);
    }

    // Balances by supplier and bucket; paid invoices count no more; the total row sums them all.
    void payablesAreAgedBySupplier()
    {
        // Zed Medical is passed in first but Abacus is expected first, so the rows do not follow
        // the input order. A1 leaves 500,000 - 200,000 = 300,000 at 10 days late, and Z2 leaves
        // 30,000 at 120 days late.
        const QList<Payables::SupplierAgeing> rows =
            Payables::ageing({invoice("Zed Medical", "Z1", 100000, 0, today.addDays(-45)),
                              invoice("Abacus", "A1", 500000, 200000, today.addDays(-10)),
                              invoice("Abacus", "A2", 80000, 0, today.addDays(5)),
                              invoice("Abacus", "A3", 70000, 70000, today.addDays(-200)),
                              invoice("Zed Medical", "Z2", 40000, 10000, today.addDays(-120))},
                             today);
        // QCOMPARE leaves the function on a mismatch, so a wrong row count stops the test before
        // rows[2] is read.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].supplier, QString("Abacus"));
        QCOMPARE(rows[0].amounts, (std::array<double, 5>{80000, 300000, 0, 0, 0}));
        // A3 is 200 days late but fully paid, so it adds neither to the count nor to the last
        // bucket.
        QCOMPARE(rows[0].invoices, 2);
        QCOMPARE(rows[1].amounts, (std::array<double, 5>{0, 0, 100000, 0, 30000}));
        QCOMPARE(rows[2].supplier, QString("Total"));
        // 380,000 for Abacus and 130,000 for Zed Medical.
        QCOMPARE(rows[2].total(), 510000.0);
        QCOMPARE(rows[2].invoices, 4);
    }

    void anOrderReadsAsAMessage()
    {
        PurchaseOrder o = order(2);
        // With a pack size of 1 the line is worded in units alone, with no packs: 35 x 150 =
        // 5,250. The first line keeps its pack of 24, so both wordings are covered.
        o.lines[1].packSize = 1;
        o.lines[1].quantity = 35;
        const QString text = BuyingFigures::orderText(o, company());
        QCOMPARE(text.split('\n').mid(0, 7),
                 (QStringList{"Purchase Order PO-00012", "From: Kampala Road Pharmacy, tel. 0414 555000",
                              "To: Abacus Pharma (U) Ltd (attn. Grace Atim)", "Date: 30/06/2026", "",
                              "1. Drug 001: 10 packs of 24 (240 units) at UGX 150 = UGX 36,000",
                              "2. Drug 002: 35 units at UGX 150 = UGX 5,250"}));
        // 36,000 + 5,250 = 41,250. The line break inside the string also pins the notes directly
        // under the total.
        QVERIFY(text.contains("Total: UGX 41,250\nNotes: Deliver before Friday"));
    }

    // A long order flows over pages; the heading row repeats; the total, the notes and the
    // signatures close the last page; every page carries its number.
    void aPrintedOrderFlowsOverPages()
    {
        const SupplierDocument document(BuyingFigures::orderDocument(order(70), company()));
        QCOMPARE(document.jobName(), QString("PO-00012"));
        const QByteArray pdf = document.pdfBytes();
        const int pages = Readers::pdfPageCount(pdf);
        // Only a minimum is asked for, and the real count goes into the last expected footer, so a
        // change of layout that adds a page does not break the test.
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        const QString text = Readers::pdfText(pdf);
        QString missing;
        // The strings have to turn up in this sequence. The totals are 70 x 240 = 16,800 units and
        // 70 x 36,000 = 2,520,000, and arg() replaces both %1 marks with the page count.
        QVERIFY2(Readers::inOrder(text,
                                  {"Kampala Road Pharmacy",
                                   "TIN 1000999888",
                                   "PURCHASE ORDER",
                                   "PO-00012",
                                   "Abacus Pharma (U) Ltd",
                                   "Date: 30/06/2026",
                                   "Grace Atim",
                                   "Payment terms: 45 days",
                                   "TIN 1000234567",
                                   "Drug",
                                   "Packs",
                                   "Drug 001",
                                   "10 x 24",
                                   "240",
                                   "UGX 150",
                                   "UGX 36,000",
                                   "Page 1 of",
                                   "Drug",
                                   "Drug 070",
                                   "Total",
                                   "16,800",
                                   "UGX 2,520,000",
                                   "Notes: Deliver before Friday",
                                   "Ordered by (pharmacy)",
                                   "Accepted by (supplier)",
                                   QStringLiteral("Page %1 of %1").arg(pages)},
                                  &missing),
                 qPrintable(missing + "\n" + text));
    }

    void aReturnNoteListsTheBatchesAtCost()
    {
        SupplierReturn r;
        r.id = 4;
        r.supplier = abacus();
        r.reason = "Near expiry";
        r.status = "Awaiting credit";
        r.createdAt = QDateTime(today, QTime(11, 0));
        r.createdBy = "Peter Okello";
        r.lines = {{
                       1,
                       "Amoxil 500mg",
                       "AMX-22",
                       QDate(2026, 7, 31),
                       40,
                       120,
                   },
                   {2, "Panadol", "P-9", QDate(2026, 8, 15), 6, 55.5}};
        // 4,800 + 333 = 5,133, the total expected in print; the 46 beside it is 40 + 6 units. It
        // is set by hand here, so it must be kept in step with the lines above.
        r.value = 40 * 120 + 6 * 55.5;
        // The note is rendered to PDF and read back as text, so the check covers what is printed
        // and not just the figures behind it.
        const QString text =
            Readers::pdfText(SupplierDocument(BuyingFigures::returnDocument(r, company())).pdfBytes());
        QString missing;
        QVERIFY2(Readers::inOrder(text,
                                  {"RETURN TO SUPPLIER", "RTS-00004", "Abacus Pharma (U) Ltd",
                                   "Reason: Near expiry", "Amoxil 500mg", "AMX-22", "31/07/2026", "40",
                                   "UGX 120", "UGX 4,800", "Panadol", "UGX 55.5", "UGX 333", "Total at cost",
                                   "46", "UGX 5,133", "RTS-00004", "Received by (supplier)"},
                                  &missing),
                 qPrintable(missing + "\n" + text));
    }
};

// QTEST_MAIN sets up a GUI application object before the slots run, which Qt needs for laying out
// text with fonts.
QTEST_MAIN(BuyingFiguresTest)
#include "buying_figures_test.moc"
