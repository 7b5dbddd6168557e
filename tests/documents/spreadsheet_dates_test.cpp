#include "documents/spreadsheet_dates.h"

#include <QTest>

class SpreadsheetDatesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void serials_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QDateTime>("moment");
        const auto at = [](int y, int m, int d, int h = 0, int min = 0, int s = 0) {
            return QDateTime(QDate(y, m, d), QTime(h, min, s));
        };
        QTest::newRow("first day") << 1.0 << false << at(1900, 1, 1);
        QTest::newRow("before the phantom leap day") << 59.0 << false << at(1900, 2, 28);
        QTest::newRow("after it") << 61.0 << false << at(1900, 3, 1);
        QTest::newRow("modern date") << 46022.0 << false << at(2025, 12, 31);
        QTest::newRow("with a time") << 46022.75 << false << at(2025, 12, 31, 18);
        QTest::newRow("rounded to the second")
            << 46022.0 + 59.9999 / 86400 << false << at(2025, 12, 31, 0, 1);
        QTest::newRow("1904 system") << 0.0 << true << at(1904, 1, 1);
        QTest::newRow("zero in 1900") << 0.0 << false << QDateTime();
        QTest::newRow("negative") << -3.0 << false << QDateTime();
        QTest::newRow("past 9999") << 3e6 << false << QDateTime();
        QTest::newRow("not finite") << qInf() << false << QDateTime();
    }
    void serials()
    {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(QDateTime, moment);
        QCOMPARE(SheetDates::fromSerial(serial, date1904).value_or(QDateTime()), moment);
        if (moment.isValid() && !date1904)
            QCOMPARE(SheetDates::fromSerial(SheetDates::toSerial(moment)), std::optional(moment));
    }

    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("moment");
        const auto at = [](int y, int m, int d, int h = 0, int min = 0, int s = 0) {
            return QDateTime(QDate(y, m, d), QTime(h, min, s));
        };
        QTest::newRow("dd/MM/yyyy") << "31/12/2026" << at(2026, 12, 31);
        QTest::newRow("one-digit day and month") << "1/2/2026" << at(2026, 2, 1);
        QTest::newRow("dashes, two-digit year") << "05-03-27" << at(2027, 3, 5);
        QTest::newRow("dots") << "05.03.2027" << at(2027, 3, 5);
        QTest::newRow("with a time") << "31/12/2026 14:05:09" << at(2026, 12, 31, 14, 5, 9);
        QTest::newRow("ISO") << " 2026-12-31 " << at(2026, 12, 31);
        QTest::newRow("ISO with T") << "2026-12-31T08:30" << at(2026, 12, 31, 8, 30);
        QTest::newRow("compact ISO") << "20261231" << at(2026, 12, 31);
        QTest::newRow("named month") << "12 Mar 2026" << at(2026, 3, 12);
        QTest::newRow("full month name") << "12-September-2026" << at(2026, 9, 12);
        QTest::newRow("month on a pack") << "03/2026" << at(2026, 3, 31);
        QTest::newRow("month, ISO order") << "2028-02" << at(2028, 2, 29);
        QTest::newRow("named month alone") << "Feb 2027" << at(2027, 2, 28);
        QTest::newRow("month first is not guessed") << "03/25/2026" << QDateTime();
        QTest::newRow("no such day") << "31/02/2026" << QDateTime();
        QTest::newRow("no such month name") << "12 Mayday 2026" << QDateTime();
        QTest::newRow("not a date") << "soon" << QDateTime();
        QTest::newRow("a bare number") << "46022" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void texts()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, moment);
        QCOMPARE(SheetDates::parse(text).value_or(QDateTime()), moment);
    }

    void dateFormats_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("isDate");
        QTest::newRow("General") << 0 << "" << false;
        QTest::newRow("built-in m/d/yyyy") << 14 << "" << true;
        QTest::newRow("built-in 0.00") << 2 << "" << false;
        QTest::newRow("custom date") << 164 << "dd/mm/yyyy;@" << true;
        QTest::newRow("custom time") << 165 << "[h]:mm" << true;
        QTest::newRow("money with a colour") << 166 << "#,##0.00 [Red]" << false;
        QTest::newRow("quoted letters") << 167 << "0 \"days\"" << false;
        QTest::newRow("escaped letter") << 168 << "0\\d" << false;
    }
    void dateFormats()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(bool, isDate);
        QCOMPARE(SheetDates::isDateFormat(id, code), isDate);
    }
};

QTEST_GUILESS_MAIN(SpreadsheetDatesTest)
#include "spreadsheet_dates_test.moc"
