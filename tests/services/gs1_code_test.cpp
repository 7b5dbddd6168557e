// GS1 element strings as scanners send them from medicine packs.
#include "services/gs1_code.h"

#include <QTest>

namespace {
// A QString and not a bare character, so that the rows can join string literals to it with +,
// which binds tighter than the << that fills a row.
const QString GS = QString(Gs1::groupSeparator);
// A fixed day keeps the expected centuries stable whenever the test runs. Two-digit years are
// placed relative to it: from 2026, 76 is 50 years ahead and stays 2076, while 77 would be 51
// ahead and becomes 1977.
const QDate today(2026, 6, 15);
} // namespace

// Table-driven checks of the GS1 reader: Qt Test calls each slot ending in _data first, then runs
// the slot of the same name once for each row it added. The slots share nothing but the two
// constants above, so they can run alone or in any order. A new column needs a value in each row
// of its table and a QFETCH of the same name and type.
class Gs1CodeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row is a scan followed by what it should give. Rows that expect NotGs1 or Unreadable
    // still fill the last five columns, because a row needs a value for each column, but read()
    // returns before it compares them.
    void read_data()
    {
        QTest::addColumn<QString>("scan");
        QTest::addColumn<int>("kind"); // Gs1Reading::Kind
        QTest::addColumn<QString>("gtin");
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("serial");
        // An invalid QDate() in this column means that no expiry is expected, either because the
        // scan has none or because its date is bad; expiryProblem tells the two apart.
        QTest::addColumn<QDate>("expiry");
        QTest::addColumn<bool>("expiryProblem");

        // Converted to int because a row's value must have exactly its column's type, and the kind
        // column is int.
        const int code = int(Gs1Reading::Kind::Code);
        const int notGs1 = int(Gs1Reading::Kind::NotGs1);
        const int unreadable = int(Gs1Reading::Kind::Unreadable);
        // The last digit is the check digit. Weighting the first thirteen 3, 1, 3 and so on gives
        // 78, and 2 brings it to 80. Changing a digit here without recomputing it turns the rows
        // that use it into Unreadable.
        const QString gtin = QStringLiteral("09506000134352");

        // DataMatrix with its symbology identifier: batch ended by GS before the serial.
        QTest::newRow("datamatrix with GS") << QStringLiteral("]d2"
                                                              "0109506000134352"
                                                              "17261231"
                                                              "10AB-12") +
                                                   GS + "21SN0001"
                                            << code << gtin << "AB-12"
                                            << "SN0001" << QDate(2026, 12, 31) << false;
        // The batch has no fixed length, but as the last field it may end with the scan and needs
        // no GS.
        QTest::newRow("GS1-128, batch last") << QStringLiteral("]C1"
                                                               "0109506000134352"
                                                               "17270430"
                                                               "10L7")
                                             << code << gtin << "L7"
                                             << "" << QDate(2027, 4, 30) << false;
        // No identifier, no GS at all: the fixed-length fields need none.
        QTest::newRow("raw digits") << "01095060001343521727063010X1" << code << gtin << "X1"
                                    << "" << QDate(2027, 6, 30) << false;
        // Day 00 stands for the last day of the month, so 260200 is 28 February 2026. The batch
        // comes first here, so it takes a GS to keep 17260200 out of it.
        QTest::newRow("batch before expiry, day 00") << "0109506000134352"
                                                        "10LOT7" +
                                                            GS + "17260200"
                                                     << code << gtin << "LOT7"
                                                     << "" << QDate(2026, 2, 28) << false;
        // The visible symbol has to end the batch just as the control character does; otherwise
        // the batch would be read on into 21S9.
        QTest::newRow("GS typed as its symbol") << QStringLiteral("]d2"
                                                                  "0109506000134352"
                                                                  "10AB") +
                                                       Gs1::separatorSymbol + "21S9"
                                                << code << gtin << "AB"
                                                << "S9" << QDate() << false;
        // Separators at either end enclose no field. They must neither hide the 01 at the start
        // nor become part of the batch B1.
        QTest::newRow("leading and trailing GS") << GS + "010950600013435210B1" + GS << code << gtin << "B1"
                                                 << "" << QDate() << false;
        // Brackets mark where each field starts, so the batch ends at (21) without a GS.
        QTest::newRow("bracketed") << "(01)09506000134352(17)261231(10)ABC123(21)XYZ" << code << gtin
                                   << "ABC123"
                                   << "XYZ" << QDate(2026, 12, 31) << false;
        // Fields without a column of their own, here (11) and (99), must not stop the reading
        // before the batch. The (11) date must not be taken for the expiry either.
        QTest::newRow("bracketed, other AIs kept")
            << "(01)09506000134352(11)250101(99)SHELF4(10)B9" << code << gtin << "B9"
            << "" << QDate() << false;
        QTest::newRow("GTIN only") << "(01)09506000134352" << code << gtin << ""
                                   << "" << QDate() << false;
        // The leading 1 is part of the number and changes the check digit: the weighted sum rises
        // from 78 to 81, so the last digit is 9 and not 2.
        QTest::newRow("GTIN-14 without leading 0") << "(01)19506000134359(10)C" << code << "19506000134359"
                                                   << "C"
                                                   << "" << QDate() << false;
        // Two-digit years: GS1 places them at most 49 years back and 50 ahead of today.
        QTest::newRow("year 76 is 2076") << "(01)09506000134352(17)760101" << code << gtin << ""
                                         << "" << QDate(2076, 1, 1) << false;
        // 2077 would be 51 years ahead of the fixed day, one too many, so the year falls back to
        // 1977, which is 49 years ago.
        QTest::newRow("year 77 is 1977") << "(01)09506000134352(17)770101" << code << gtin << ""
                                         << "" << QDate(1977, 1, 1) << false;
        // Bad dates: the pack still reads, the expiry is reported.
        QTest::newRow("month 13") << "(01)09506000134352(17)261301(10)B" << code << gtin << "B"
                                  << "" << QDate() << true;
        // The date field is six characters long whether or not it is a real day, so the reader
        // still knows that the batch starts after 260230.
        QTest::newRow("30 February") << "0109506000134352"
                                        "17260230"
                                        "10B"
                                     << code << gtin << "B"
                                     << "" << QDate() << true;
        // Letters in the date are handled like an impossible day: the GTIN stands and the problem
        // is reported in place of a date.
        QTest::newRow("expiry with letters") << "(01)09506000134352(17)26AB01" << code << gtin << ""
                                             << "" << QDate() << true;

        // Missing or broken identifiers.
        QTest::newRow("no GTIN") << "(17)261231(10)ABC" << unreadable << ""
                                 << ""
                                 << "" << QDate() << false;
        // The ]d2 prefix declares the scan to be GS1, so a missing GTIN is an error to report and
        // not plain text to search for.
        QTest::newRow("no GTIN, raw") << "]d2"
                                         "17261231"
                                         "10ABC"
                                      << unreadable << ""
                                      << ""
                                      << "" << QDate() << false;
        // The digits before the last sum to 78 and call for a 2, so the final 3 fails. One wrong
        // digit makes the whole scan Unreadable, although the batch could be read.
        QTest::newRow("wrong check digit") << "(01)09506000134353(10)A" << unreadable << ""
                                           << ""
                                           << "" << QDate() << false;
        // Twelve digits follow 01 where fourteen are needed. Compare the row "EAN-13 starting 01",
        // which is also too short but has no prefix to declare it GS1, and so counts as plain
        // text.
        QTest::newRow("GTIN cut short") << "]d201095060001343" << unreadable << ""
                                        << ""
                                        << "" << QDate() << false;
        // Twelve digits again. Filling up with zeros would not rescue it: the check digit would
        // have to be 9, and it is 5.
        QTest::newRow("bracketed GTIN too short") << "(01)950600013435(10)A" << unreadable << ""
                                                  << ""
                                                  << "" << QDate() << false;
        // Without brackets, the reader must know an identifier to tell how long its field is.
        // After an unknown 55 nothing can be placed, so the scan is refused even though its GTIN
        // is good.
        QTest::newRow("unknown identifier") << "]d20109506000134352"
                                               "55ABC"
                                            << unreadable << ""
                                            << ""
                                            << "" << QDate() << false;
        // The space before (10) must not end up in the GTIN, which would then no longer be
        // fourteen digits.
        QTest::newRow("text in brackets") << "(01)09506000134352 (10)A" << code << gtin << "A"
                                          << "" << QDate() << false;

        // GS1's published examples: the GS1 DataMatrix guideline's pack, GS1's own GS1-128 label
        // example, the Digital Link standard's URI.
        QTest::newRow("GS1 DataMatrix example") << "]d2"
                                                   "0109501101020917"
                                                   "17190508"
                                                   "10ABCD1234" +
                                                       GS + "2110"
                                                << code << "09501101020917"
                                                << "ABCD1234"
                                                << "10" << QDate(2019, 5, 8) << false;
        // An expiry long past is read like any other; reading does not judge whether the pack is
        // still good.
        QTest::newRow("GS1-128 example")
            << "(01)09501101530003(17)140704(10)AB-123" << code << "09501101530003"
            << "AB-123"
            << "" << QDate(2014, 7, 4) << false;
        // The path carries pairs of identifier and value, and the expiry comes from the query
        // after the question mark. The pair 22/2A has no column here and must not disturb the
        // batch and serial that follow it.
        QTest::newRow("Digital Link example")
            << "https://id.gs1.org/01/09521234543213/22/2A/10/ABC123/21/12345?17=180426" << code
            << "09521234543213"
            << "ABC123"
            << "12345" << QDate(2018, 4, 26) << false;
        // The thirteen digits gain a leading 0 to make the fourteen of gtin. %2F must be decoded
        // after the path is split at its slashes, or the batch would end at AB.
        QTest::newRow("Digital Link, GTIN-13, escaped batch")
            << "https://example.com/01/9506000134352/10/AB%2F12" << code << gtin << "AB/12"
            << "" << QDate() << false;
        // The 01 in the path marks the address as a GS1 one, so the bad check digit is an error.
        // The web address further down has no such pair and is plain text.
        QTest::newRow("Digital Link, wrong check digit")
            << "https://id.gs1.org/01/09506000134353" << unreadable << ""
            << ""
            << "" << QDate() << false;
        QTest::newRow("GS1 QR") << "]Q30109506000134352"
                                   "10Q1"
                                << code << gtin << "Q1"
                                << "" << QDate() << false;
        // The GTIN keeps its leading zeros, because it is compared as text of fourteen digits.
        QTest::newRow("GS1 DataBar") << "]e00100012345678905" << code << "00012345678905"
                                     << ""
                                     << "" << QDate() << false;
        // This identifier has four digits. Its value must not show up as a batch, serial or
        // expiry.
        QTest::newRow("weight (3103) kept aside")
            << "(01)09521234543213(3103)000123" << code << "09521234543213"
            << ""
            << "" << QDate() << false;
        // A well-formed GS1 code can still be Unreadable here: (00) does not identify a product,
        // and a GTIN is required.
        QTest::newRow("SSCC only") << "(00)095011015300000001" << unreadable << ""
                                   << ""
                                   << "" << QDate() << false;
        // A serial's own parentheses stay in it.
        QTest::newRow("serial with parentheses") << "(01)09506000134352(21)AB(C)D(10)X" << code << gtin << "X"
                                                 << "AB(C)D" << QDate() << false;
        // Brackets inside a raw scan must not switch the reader to the bracketed form; the (1) is
        // part of the serial.
        QTest::newRow("serial with parentheses, raw") << "]d20109506000134352"
                                                         "10X" +
                                                             GS + "21AB(1)"
                                                      << code << gtin << "X"
                                                      << "AB(1)" << QDate() << false;

        // Not GS1: searched as typed.
        QTest::newRow("EAN-13 with its symbology identifier") << "]E04006381333931" << notGs1 << ""
                                                              << ""
                                                              << "" << QDate() << false;
        QTest::newRow("a web address") << "https://www.gs1.org/standards" << notGs1 << ""
                                       << ""
                                       << "" << QDate() << false;
        // The check digit is wrong (8 would be right), yet no error is expected: a bare number
        // that is not GS1 is left as it was typed.
        QTest::newRow("EAN-13") << "6001234500011" << notGs1 << ""
                                << ""
                                << "" << QDate() << false;
        // It starts with 01, but only eleven digits follow, so it cannot be a GTIN field.
        QTest::newRow("EAN-13 starting 01") << "0123456789012" << notGs1 << ""
                                            << ""
                                            << "" << QDate() << false;
        // It has the length of 01 and a GTIN, but the check digit should be 7. With neither a
        // prefix nor brackets to declare it GS1, it is taken as an ordinary number and not as a
        // damaged code.
        QTest::newRow("16 digits, bad check digit") << "0100000000000018" << notGs1 << ""
                                                    << ""
                                                    << "" << QDate() << false;
        QTest::newRow("a drug name") << "paracetamol" << notGs1 << ""
                                     << ""
                                     << "" << QDate() << false;
        // Empty input is plain text without an error message, so a caller need not treat it as a
        // failed scan.
        QTest::newRow("empty") << "" << notGs1 << ""
                               << ""
                               << "" << QDate() << false;
    }
    // Checks the kind first, then that an error message is present exactly when the kind is
    // Unreadable, and then the fields, which matter for a Code alone.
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
        // A missing expiry is turned into an invalid QDate so that it equals the QDate() in the
        // row; two invalid dates compare equal.
        QCOMPARE(reading.code.expiry.value_or(QDate()), expiry);
        QCOMPARE(!reading.code.expiryProblem.isEmpty(), expiryProblem);
    }

    // The list holds all four fields in the order scanned, including the GTIN and batch that also
    // have members of their own. Values stay as scanned text: the (11) date is 250101, not a
    // QDate.
    void otherElementsAreKeptInOrder()
    {
        const Gs1Reading reading = Gs1Reading::read("(01)09506000134352(11)250101(99)SHELF4(10)B9", today);
        // Kept in a variable because the commas inside the braces would split it into several
        // arguments of the QCOMPARE macro.
        const QList<Gs1Code::Element> expected{
            {"01", "09506000134352"}, {"11", "250101"}, {"99", "SHELF4"}, {"10", "B9"}};
        QCOMPARE(reading.code.elements, expected);
    }

    // Scanned without group separators, (10) runs to the end of the code; the stored batch
    // numbers tell where it stops.
    void unendedBatches_data()
    {
        QTest::addColumn<QString>("scan");
        // Whether the tail of the batch field could be further fields. It is judged before any
        // stored batch is tried, so it can be true in a row where the stored batch then fails.
        QTest::addColumn<bool>("mayHoldMore");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("batch"); // empty: the stored batch does not fit
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QDate>("expiry");
        // The field reads ABCD12342110. Taking the stored ABCD1234 off the front leaves 2110,
        // which is identifier 21 with serial 10.
        QTest::newRow("GS1 DataMatrix example without GS") << "]d2"
                                                              "0109501101020917"
                                                              "17190508"
                                                              "10ABCD12342110"
                                                           << true << "ABCD1234"
                                                           << "ABCD1234"
                                                           << "10" << QDate(2019, 5, 8);
        // LOT7 taken off LOT717260200 leaves 17260200, an expiry with day 00, hence 28 February.
        QTest::newRow("expiry after the batch") << "0109506000134352"
                                                   "10LOT717260200"
                                                << true << "LOT7"
                                                << "LOT7"
                                                << "" << QDate(2026, 2, 28);
        // Nothing is left after the stored batch, which is a fit too: the result is present
        // although there was nothing more to find.
        QTest::newRow("the stored batch is the whole field") << "0109506000134352"
                                                                "10LOT7"
                                                             << false << "LOT7"
                                                             << "LOT7"
                                                             << "" << QDate();
        // ABCD does start the field, but the remaining XYZ begins with no identifier, so a
        // matching start is not enough to accept the stored batch.
        QTest::newRow("the rest does not read") << "0109506000134352"
                                                   "10ABCDXYZ"
                                                << false << "ABCD"
                                                << ""
                                                << "" << QDate();
        // The tail could hold a serial, but the field does not start with WXYZ, so this stored
        // batch gives no result.
        QTest::newRow("another batch") << "0109506000134352"
                                          "10ABCD12342110"
                                       << true << "WXYZ"
                                       << ""
                                       << "" << QDate();
    }
    // Follows the two steps of resolving a batch: read() flags that its end is unknown, then
    // withBatch() splits the field using a stored number. A result is expected exactly when the
    // row's batch is not empty.
    void unendedBatches()
    {
        QFETCH(QString, scan);
        QFETCH(bool, mayHoldMore);
        QFETCH(QString, stored);
        QFETCH(QString, batch);
        QFETCH(QString, serial);
        QFETCH(QDate, expiry);
        const Gs1Reading reading = Gs1Reading::read(scan, today);
        QCOMPARE(reading.kind, Gs1Reading::Kind::Code);
        QVERIFY(reading.code.batchUnended);
        QCOMPARE(reading.code.batchMayHoldMore(), mayHoldMore);
        // The day is passed again because the split may uncover an expiry, whose two-digit year
        // has to be placed in a century.
        const std::optional<Gs1Code> resolved = reading.code.withBatch(stored, today);
        QCOMPARE(resolved.has_value(), !batch.isEmpty());
        // A row that expects no result ends here, since reading through an empty optional is
        // undefined.
        if (!resolved)
            return;
        QCOMPARE(resolved->batch, batch);
        QCOMPARE(resolved->serial, serial);
        QCOMPARE(resolved->expiry.value_or(QDate()), expiry);
        // Once split, the end of the batch is known, so the flag must be cleared.
        QVERIFY(!resolved->batchUnended);
    }

    // With a separator, or with the batch not last, where it ends is known.
    void endedBatches()
    {
        QVERIFY(!Gs1Reading::read("]d20109506000134352"
                                  "10AB" +
                                      GS + "2110",
                                  today)
                     .code.batchUnended);
        // The batch is the same text as in the unended rows, but in brackets it is complete as it
        // stands, even at the end and with 2110 in it.
        QVERIFY(!Gs1Reading::read("(01)09506000134352(10)ABCD12342110", today).code.batchUnended);
        // There is no batch here. A serial running to the end must not set the flag, which
        // concerns the batch alone.
        QVERIFY(!Gs1Reading::read("01095060001343521727063021S1", today).code.batchUnended);
    }

    // Scans that carry a scanner's prefix but are not GS1. The expected symbology is the two
    // characters after the bracket, and the text is what remains for the search.
    void symbologyIdentifiers_data()
    {
        QTest::addColumn<QString>("scan");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbology");
        QTest::newRow("EAN-13") << "]E04006381333931"
                                << "4006381333931"
                                << "E0";
        QTest::newRow("EAN-8") << "]E496385074"
                               << "96385074"
                               << "E4";
        // The last character of the prefix decides: ]C0 is plain text, while ]C1 in the rows of
        // read_data() is GS1.
        QTest::newRow("plain Code 128") << "]C0QP000042"
                                        << "QP000042"
                                        << "C0";
        // Spaces around the scan are dropped, and without a prefix the symbology is empty.
        QTest::newRow("none") << " 4006381333931 "
                              << "4006381333931"
                              << "";
    }
    void symbologyIdentifiers()
    {
        QFETCH(QString, scan);
        QFETCH(QString, text);
        QFETCH(QString, symbology);
        const Gs1Reading reading = Gs1Reading::read(scan, today);
        QCOMPARE(reading.kind, Gs1Reading::Kind::NotGs1);
        QCOMPARE(reading.text, text);
        QCOMPARE(reading.symbology, symbology);
    }

    // Shorter numbers are filled with zeros on the left: two for twelve digits, one for thirteen,
    // six for eight. The check digit stays right because its weights count from the right and the
    // added zeros contribute nothing.
    void gtin14_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("gtin14"); // empty: none
        QTest::newRow("GTIN-12 (UPC-A, an NDC pack)") << "300450449108"
                                                      << "00300450449108";
        QTest::newRow("the same as EAN-13") << "0300450449108"
                                            << "00300450449108";
        QTest::newRow("GTIN-8") << "96385074"
                                << "00000096385074";
        QTest::newRow("GTIN-14") << "19506000134359"
                                 << "19506000134359";
        // The sum of the first twelve digits is 42, so the check digit would have to be 8. A bad
        // number gives no result rather than a padded one.
        QTest::newRow("wrong check digit") << "6001234500011"
                                           << "";
        QTest::newRow("seven digits") << "1234567"
                                      << "";
        QTest::newRow("an internal code") << "QP000042"
                                          << "";
    }
    void gtin14()
    {
        QFETCH(QString, text);
        QFETCH(QString, gtin14);
        // No result becomes an empty string, which is how the rows write it.
        QCOMPARE(Gs1::gtin14(text).value_or(QString()), gtin14);
    }

    // A stored barcode may be the GTIN without leading zeros, so a pack scanned with fourteen
    // digits still finds a drug saved under the shorter number.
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
        // Only zeros may be left out. Dropping the leading 1 would give another number, so this
        // must not match.
        QTest::newRow("no leading 0: no short form") << "19506000134359"
                                                     << "9506000134359" << false;
        // A drug saved without a barcode must not match whatever pack is scanned.
        QTest::newRow("empty barcode") << "09506000134352"
                                       << "" << false;
        QTest::newRow("UPC-A stored as 12 digits") << "00300450449108"
                                                   << "300450449108" << true;
        QTest::newRow("EAN-8 stored as 8 digits") << "00000096385074"
                                                  << "96385074" << true;
        QTest::newRow("another UPC-A") << "00300450449108"
                                       << "036000291452" << false;
    }
    void barcodeForms()
    {
        QFETCH(QString, gtin);
        QFETCH(QString, barcode);
        QFETCH(bool, matches);
        // Only the GTIN is set, since the match is to depend on nothing else; the code is built by
        // hand and does not pass through read().
        Gs1Code code;
        code.gtin = gtin;
        QCOMPARE(code.matchesBarcode(barcode), matches);
    }

    // The weights 3 and 1 alternate leftwards from the digit before the check digit, so one rule
    // serves each length. For 96385074 the sum is 86 and the check digit 4 brings it to 90.
    void checkDigits_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("valid");
        QTest::newRow("GTIN-14") << "09506000134352" << true;
        QTest::newRow("EAN-13") << "6001234500011" << false;
        QTest::newRow("EAN-13 valid") << "4006381333931" << true;
        QTest::newRow("UPC-A") << "036000291452" << true;
        QTest::newRow("EAN-8") << "96385074" << true;
        // Fourteen characters long, so the length alone does not rule it out; the X has to be
        // refused as a non-digit.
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

// No application object is created, which is enough here because the checks use no event loop. The
// moc file included next is needed because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(Gs1CodeTest)
#include "gs1_code_test.moc"
