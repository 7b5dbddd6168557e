// What a scan at the counter resolves to, against a small catalogue: EAN/UPC and GS1 codes as
// packs carry them, including the failures scanners and packs really produce.
#include "logic/counter_scan.h"
#include "services/gs1_code.h"

#include <QTest>

namespace {

const QDateTime now(QDate(2026, 6, 15), QTime(10, 0));

Drug batch(qint64 id, const QString& name, const QString& barcode, const QString& number, QDate expiry,
           qint64 stock = 5)
{
    Drug drug;
    drug.id = id;
    drug.name = name;
    drug.batchNumber = number;
    drug.barcode = barcode;
    drug.expiryDate = QDateTime(expiry, QTime(0, 0));
    drug.quantity = stock;
    drug.sellingPrice = 1000;
    return drug;
}

// Amoxil (EAN-13 9506000134352) in three batches, the shortest batch number a prefix of another;
// a US pack stored with its 12-digit UPC; a GTIN-8 product; a code typed in with a wrong check digit.
const QList<Drug> catalogue{
    batch(1, "Amoxil", "9506000134352", "EARLY", QDate(2026, 12, 31)),
    batch(2, "Amoxil", "9506000134352", "ABCD", QDate(2027, 1, 31)),
    batch(3, "Amoxil", "9506000134352", "ABCD1234", QDate(2027, 6, 30)),
    batch(4, "Tylenol", "300450449108", "T1", QDate(2028, 1, 31)),
    batch(5, "Plasters", "96385074", "P1", QDate(2029, 1, 31)),
    batch(6, "House Syrup", "6001234500011", "H1", QDate(2028, 1, 31)),
};

} // namespace

class CounterScanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scans_data()
    {
        QTest::addColumn<QString>("scan");
        QTest::addColumn<ScanOutcome::Kind>("kind");
        QTest::addColumn<QString>("batch");   // the batch that gets (or would get) the unit
        QTest::addColumn<QString>("message"); // the start of the message
        const QString gs = QString(Gs1::groupSeparator);
        using K = ScanOutcome::Kind;

        // One GTIN, whatever length either side has it in.
        QTest::newRow("UPC-A drug from its 13-digit EAN") << "0300450449108" << K::Added << "T1"
                                                          << "";
        QTest::newRow("UPC-A drug from its DataMatrix") << "(01)00300450449108(10)T1" << K::Added << "T1"
                                                        << "";
        QTest::newRow("UPC-A drug from ]E0") << "]E00300450449108" << K::Added << "T1"
                                             << "";
        QTest::newRow("GTIN-8 from its DataMatrix") << "]d20100000096385074" << K::Added << "P1"
                                                    << "";
        QTest::newRow("GTIN-8 from ]E4") << "]E496385074" << K::Added << "P1"
                                         << "";
        QTest::newRow("a stored code with a wrong check digit") << "6001234500011" << K::Added << "H1"
                                                                << "";
        QTest::newRow("wrong check digit") << "4006381333932" << K::Refused << ""
                                           << "The barcode 4006381333932 has a wrong check digit";
        QTest::newRow("wrong check digit behind ]E0") << "]E09506000134353" << K::Refused << ""
                                                      << "The barcode 9506000134353 has a wrong check digit";
        QTest::newRow("unknown EAN") << "4006381333931" << K::Refused << ""
                                     << "Barcode 4006381333931 is not in the catalogue";
        QTest::newRow("wrong GTIN check digit in a DataMatrix")
            << "(01)09506000134353(10)ABCD" << K::Refused << ""
            << "Cannot read the scanned code: GTIN (01) 09506000134353 has a wrong check digit";

        // Separators lost by the scanner: the longest stored batch the field starts with.
        QTest::newRow("no separators, serial after the batch") << "]d20109506000134352"
                                                                  "17270630"
                                                                  "10ABCD12342110"
                                                               << K::Added << "ABCD1234"
                                                               << "";
        QTest::newRow("no separators, expiry after the batch") << "0109506000134352"
                                                                  "10ABCD17270131"
                                                               << K::Added << "ABCD"
                                                               << "";
        QTest::newRow("no separators, no stored batch fits")
            << "]d20109506000134352"
               "10WXYZ12342110"
            << K::Refused << ""
            << "Cannot tell where the batch ends in \"WXYZ12342110\"";
        QTest::newRow("no separators, a batch not in stock") << "]d20109506000134352"
                                                                "10ZZ"
                                                             << K::AddedWithWarning << "EARLY"
                                                             << "Batch ZZ is not in stock: added batch EARLY";
        QTest::newRow("with separators") << "]d20109506000134352"
                                            "10ABCD" +
                                                gs + "2110"
                                         << K::Added << "ABCD"
                                         << "";

        // Expiry (17) without a batch names the batch of that expiry.
        QTest::newRow("(17) names a batch") << "(01)09506000134352(17)270630" << K::Added << "ABCD1234"
                                            << "";
        QTest::newRow("(17) names no batch")
            << "(01)09506000134352(17)280101" << K::Refused << ""
            << "No batch of Amoxil in stock expires on 01/01/2028, as the pack says";
        QTest::newRow("GTIN alone: first expiry first") << "(01)09506000134352" << K::Added << "EARLY"
                                                        << "";

        // The pack's own expiry.
        QTest::newRow("expired pack")
            << "(01)09506000134352(17)191125(10)ABCD1234" << K::ExpiredPack << "ABCD1234"
            << "This pack expired on 25/11/2019";
        QTest::newRow("expired pack, batch misread") << "]d20109506000134352"
                                                        "17240131"
                                                        "10NOPE"
                                                     << K::ExpiredPack << "EARLY"
                                                     << "This pack expired on 31/01/2024";
        QTest::newRow("expires before its batch")
            << "(01)09506000134352(17)270101(10)ABCD1234" << K::ExpiresSooner << "ABCD1234"
            << "This pack expires on 01/01/2027, before batch ABCD1234 in "
               "stock (30/06/2027). Add it?";
        QTest::newRow("expires after its batch")
            << "(01)09506000134352(17)271231(10)ABCD1234" << K::AddedWithWarning << "ABCD1234"
            << "The pack says batch ABCD1234 expires on 31/12/2027";

        // Other forms of the same pack.
        QTest::newRow("Digital Link")
            << "https://id.gs1.org/01/09506000134352/10/ABCD1234?17=270630" << K::Added << "ABCD1234"
            << "";
        QTest::newRow("serial with parentheses")
            << "(01)09506000134352(21)S(1)(10)ABCD1234(17)270630" << K::Added << "ABCD1234"
            << "";
        QTest::newRow("reordered, GS1 QR") << "]Q3"
                                              "10ABCD1234" +
                                                  gs + "17270630" + "0109506000134352"
                                           << K::Added << "ABCD1234"
                                           << "";
    }
    void scans()
    {
        QFETCH(QString, scan);
        QFETCH(ScanOutcome::Kind, kind);
        QFETCH(QString, batch);
        QFETCH(QString, message);
        Cart cart;
        const ScanOutcome outcome = CounterScan::add(cart, scan, catalogue, now);
        QCOMPARE(outcome.kind, kind);
        QVERIFY2(message.isEmpty() ? outcome.message.isEmpty() : outcome.message.startsWith(message),
                 qPrintable(outcome.message));
        QCOMPARE(outcome.batch ? outcome.batch->batchNumber : QString(), batch);
        // Only what was added is in the cart: a refusal or a question adds nothing yet.
        const bool added = kind == ScanOutcome::Kind::Added || kind == ScanOutcome::Kind::AddedWithWarning;
        QCOMPARE(cart.size(), added ? 1 : 0);
        if (added)
            QCOMPARE(cart.items().first().batchNumber, batch);
    }

    // A named batch whose stock is all in the cart gives way to the next, as before.
    void aFullBatchGivesWay()
    {
        Cart cart;
        for (int i = 0; i < 5; ++i)
            QCOMPARE(CounterScan::add(cart, "(01)09506000134352(10)ABCD", catalogue, now).kind,
                     ScanOutcome::Kind::Added);
        const ScanOutcome sixth = CounterScan::add(cart, "(01)09506000134352(10)ABCD", catalogue, now);
        QCOMPARE(sixth.kind, ScanOutcome::Kind::AddedWithWarning);
        QCOMPARE(sixth.batch->batchNumber, QStringLiteral("EARLY"));
    }

    // A pack's own barcode adds that pack, first expiry first, and when the batch cannot hold one
    // more of it the next batch gives it; its GS1 code names its batch as any other.
    void aPackBarcodeAddsThePack_data()
    {
        QTest::addColumn<QString>("scan");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("the box's EAN") << "6009876543219" << QStringList{"1 box (100 tab) A1"};
        QTest::newRow("the strip's EAN") << "6009876543202" << QStringList{"1 strip (10 tab) A1"};
        QTest::newRow("the tablet's own barcode") << "6009876543226" << QStringList{"1 tab A1"};
        QTest::newRow("the box's DataMatrix naming the later batch")
            << "(01)06009876543219(10)A2(17)280131" << QStringList{"1 box (100 tab) A2"};
        QTest::newRow("a second box spills to the later batch")
            << "6009876543219|6009876543219" << QStringList{"1 box (100 tab) A1", "1 box (100 tab) A2"};
    }
    void aPackBarcodeAddsThePack()
    {
        QFETCH(QString, scan);
        QFETCH(QStringList, lines);
        QList<Drug> packed;
        for (const auto& [id, number, expiry] :
             {std::tuple{11, "A1", QDate(2027, 1, 31)}, std::tuple{12, "A2", QDate(2028, 1, 31)}}) {
            Drug drug = batch(id, "Amoxil", "6009876543226", number, expiry, 150);
            drug.unit = QStringLiteral("tablet");
            drug.pack1Name = QStringLiteral("strip");
            drug.pack1Size = 10;
            drug.pack1Price = 4500.0;
            drug.pack1Barcode = QStringLiteral("6009876543202");
            drug.pack2Name = QStringLiteral("box");
            drug.pack2Size = 100;
            drug.pack2Price = 40000.0;
            drug.pack2Barcode = QStringLiteral("6009876543219");
            packed << drug;
        }
        Cart cart;
        for (const QString& code : scan.split('|'))
            QCOMPARE(CounterScan::add(cart, code, packed + catalogue, now).kind, ScanOutcome::Kind::Added);
        QStringList found;
        for (const CartItem& line : cart.items())
            found << line.quantityText() + QLatin1Char(' ') + line.batchNumber;
        QCOMPARE(found, lines);
    }
};

QTEST_APPLESS_MAIN(CounterScanTest)
#include "counter_scan_test.moc"
