// GS1 element strings as scanners send them from medicine packs.
#include "services/gs1_code.h"

#include <QTest>

namespace {
const QString GS = QString(Gs1::groupSeparator);
const QDate today(2026, 6, 15);
} // namespace

class Gs1CodeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QString>("scan");
        QTest::addColumn<int>("kind"); // Gs1Reading::Kind
        QTest::addColumn<QString>("gtin");
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QDate>("expiry");
        QTest::addColumn<bool>("expiryProblem");

        const int code = int(Gs1Reading::Kind::Code);
        const int notGs1 = int(Gs1Reading::Kind::NotGs1);
        const int unreadable = int(Gs1Reading::Kind::Unreadable);
        const QString gtin = QStringLiteral("09506000134352");

        // DataMatrix with its symbology identifier: batch ended by GS before the serial.
        QTest::newRow("datamatrix with GS") << QStringLiteral("]d2"
                                                              "0109506000134352"
                                                              "17261231"
                                                              "10AB-12") +
                                                   GS + "21SN0001"
                                            << code << gtin << "AB-12"
                                            << "SN0001" << QDate(2026, 12, 31) << false;
        QTest::newRow("GS1-128, batch last") << QStringLiteral("]C1"
                                                               "0109506000134352"
                                                               "17270430"
                                                               "10L7")
                                             << code << gtin << "L7"
                                             << "" << QDate(2027, 4, 30) << false;
        // No identifier, no GS at all: the fixed-length fields need none.
        QTest::newRow("raw digits") << "01095060001343521727063010X1" << code << gtin << "X1"
                                    << "" << QDate(2027, 6, 30) << false;
        QTest::newRow("batch before expiry, day 00") << "0109506000134352"
                                                        "10LOT7" +
                                                            GS + "17260200"
                                                     << code << gtin << "LOT7"
                                                     << "" << QDate(2026, 2, 28) << false;
        QTest::newRow("GS typed as its symbol") << QStringLiteral("]d2"
                                                                  "0109506000134352"
                                                                  "10AB") +
                                                       Gs1::separatorSymbol + "21S9"
                                                << code << gtin << "AB"
                                                << "S9" << QDate() << false;
        QTest::newRow("leading and trailing GS") << GS + "010950600013435210B1" + GS << code << gtin << "B1"
                                                 << "" << QDate() << false;
        QTest::newRow("bracketed") << "(01)09506000134352(17)261231(10)ABC123(21)XYZ" << code << gtin
                                   << "ABC123"
                                   << "XYZ" << QDate(2026, 12, 31) << false;
        QTest::newRow("bracketed, other AIs kept")
            << "(01)09506000134352(11)250101(99)SHELF4(10)B9" << code << gtin << "B9"
            << "" << QDate() << false;
        QTest::newRow("GTIN only") << "(01)09506000134352" << code << gtin << ""
                                   << "" << QDate() << false;
        QTest::newRow("GTIN-14 without leading 0") << "(01)19506000134359(10)C" << code << "19506000134359"
                                                   << "C"
                                                   << "" << QDate() << false;
        // Two-digit years: GS1 places them at most 49 years back and 50 ahead of today.
        QTest::newRow("year 76 is 2076") << "(01)09506000134352(17)760101" << code << gtin << ""
                                         << "" << QDate(2076, 1, 1) << false;
        QTest::newRow("year 77 is 1977") << "(01)09506000134352(17)770101" << code << gtin << ""
                                         << "" << QDate(1977, 1, 1) << false;
        // Bad dates: the pack still reads, the expiry is reported.
        QTest::newRow("month 13") << "(01)09506000134352(17)261301(10)B" << code << gtin << "B"
                                  << "" << QDate() << true;
        QTest::newRow("30 February") << "0109506000134352"
                                        "17260230"
                                        "10B"
                                     << code << gtin << "B"
                                     << "" << QDate() << true;
        QTest::newRow("expiry with letters") << "(01)09506000134352(17)26AB01" << code << gtin << ""
                                             << "" << QDate() << true;

        // Missing or broken identifiers.
        QTest::newRow("no GTIN") << "(17)261231(10)ABC" << unreadable << ""
                                 << ""
                                 << "" << QDate() << false;
        QTest::newRow("no GTIN, raw") << "]d2"
                                         "17261231"
                                         "10ABC"
                                      << unreadable << ""
                                      << ""
                                      << "" << QDate() << false;
        QTest::newRow("wrong check digit") << "(01)09506000134353(10)A" << unreadable << ""
                                           << ""
                                           << "" << QDate() << false;
        QTest::newRow("GTIN cut short") << "]d201095060001343" << unreadable << ""
                                        << ""
                                        << "" << QDate() << false;
        QTest::newRow("bracketed GTIN too short") << "(01)950600013435(10)A" << unreadable << ""
                                                  << ""
                                                  << "" << QDate() << false;
        QTest::newRow("unknown identifier") << "]d20109506000134352"
                                               "55ABC"
                                            << unreadable << ""
                                            << ""
                                            << "" << QDate() << false;
        QTest::newRow("text in brackets") << "(01)09506000134352 (10)A" << code << gtin << "A"
                                          << "" << QDate() << false;

        // Not GS1: searched as typed.
        QTest::newRow("EAN-13") << "6001234500011" << notGs1 << ""
                                << ""
                                << "" << QDate() << false;
        QTest::newRow("EAN-13 starting 01") << "0123456789012" << notGs1 << ""
                                            << ""
                                            << "" << QDate() << false;
        QTest::newRow("16 digits, bad check digit") << "0100000000000018" << notGs1 << ""
                                                    << ""
                                                    << "" << QDate() << false;
        QTest::newRow("a drug name") << "paracetamol" << notGs1 << ""
                                     << ""
                                     << "" << QDate() << false;
        QTest::newRow("empty") << "" << notGs1 << ""
                               << ""
                               << "" << QDate() << false;
    }
    void read()
    {
        QFETCH(QString, scan);
        QFETCH(int, kind);
        QFETCH(QString, gtin);
        QFETCH(QString, batch);
        QFETCH(QString, serial);
        QFETCH(QDate, expiry);
        QFETCH(bool, expiryProblem);

        const Gs1Reading reading = Gs1Reading::read(scan, today);
        QCOMPARE(int(reading.kind), kind);
        QCOMPARE(reading.error.isEmpty(), kind != int(Gs1Reading::Kind::Unreadable));
        if (kind != int(Gs1Reading::Kind::Code))
            return;
        QCOMPARE(reading.code.gtin, gtin);
        QCOMPARE(reading.code.batch, batch);
        QCOMPARE(reading.code.serial, serial);
        QCOMPARE(reading.code.expiry.value_or(QDate()), expiry);
        QCOMPARE(!reading.code.expiryProblem.isEmpty(), expiryProblem);
    }

    void otherElementsAreKeptInOrder()
    {
        const Gs1Reading reading = Gs1Reading::read("(01)09506000134352(11)250101(99)SHELF4(10)B9", today);
        const QList<Gs1Code::Element> expected{
            {"01", "09506000134352"}, {"11", "250101"}, {"99", "SHELF4"}, {"10", "B9"}};
        QCOMPARE(reading.code.elements, expected);
    }

    void barcodeForms_data()
    {
        QTest::addColumn<QString>("gtin");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<bool>("matches");
        QTest::newRow("GTIN-14 as stored") << "09506000134352"
                                           << "09506000134352" << true;
        QTest::newRow("its EAN-13") << "09506000134352"
                                    << "9506000134352" << true;
        QTest::newRow("another EAN-13") << "09506000134352"
                                        << "9506000134353" << false;
        QTest::newRow("no leading 0: no short form") << "19506000134359"
                                                     << "9506000134359" << false;
        QTest::newRow("empty barcode") << "09506000134352"
                                       << "" << false;
    }
    void barcodeForms()
    {
        QFETCH(QString, gtin);
        QFETCH(QString, barcode);
        QFETCH(bool, matches);
        Gs1Code code;
        code.gtin = gtin;
        QCOMPARE(code.matchesBarcode(barcode), matches);
    }

    void checkDigits_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("valid");
        QTest::newRow("GTIN-14") << "09506000134352" << true;
        QTest::newRow("EAN-13") << "6001234500011" << false;
        QTest::newRow("EAN-13 valid") << "4006381333931" << true;
        QTest::newRow("UPC-A") << "036000291452" << true;
        QTest::newRow("EAN-8") << "96385074" << true;
        QTest::newRow("letters") << "0950600013435X" << false;
        QTest::newRow("too short") << "1234567" << false;
    }
    void checkDigits()
    {
        QFETCH(QString, digits);
        QFETCH(bool, valid);
        QCOMPARE(Gs1::hasValidCheckDigit(digits), valid);
    }
};

QTEST_APPLESS_MAIN(Gs1CodeTest)
#include "gs1_code_test.moc"
