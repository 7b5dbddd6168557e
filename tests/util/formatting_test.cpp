// Money, number and date texts as the screens show them.
#include "util/formatting.h"

#include <QTest>

class FormattingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void money_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("twoDecimals");
        QTest::newRow("zero") << 0.0 << "0"
                              << "0";
        QTest::newRow("half up") << 2.5 << "3"
                                 << "2.5";
        QTest::newRow("below half") << 2.4 << "2"
                                    << "2.4";
        QTest::newRow("thousands") << 3000.0 << "3,000"
                                   << "3,000";
        QTest::newRow("million and a half") << 1500000.0 << "1,500,000"
                                            << "1,500,000";
        QTest::newRow("fraction") << 12.5 << "13"
                                  << "12.5";
        QTest::newRow("two decimals") << 1234.567 << "1,235"
                                      << "1,234.57";
        QTest::newRow("binary half") << 2.675 << "3"
                                     << "2.68";
        QTest::newRow("negative") << -1500.25 << "-1,500"
                                  << "-1,500.25";
        QTest::newRow("tiny negative") << -0.001 << "0"
                                       << "0";
    }
    void money()
    {
        QFETCH(double, amount);
        QFETCH(QString, whole);
        QFETCH(QString, twoDecimals);
        QCOMPARE(Fmt::grouped(amount), whole);
        QCOMPARE(Fmt::grouped2(amount), twoDecimals);
        QCOMPARE(Fmt::money(amount), "UGX " + whole);
        QCOMPARE(Fmt::money2(amount), "UGX " + twoDecimals);
    }

    // What a person types into an amount field, and what the field reads; a whole-number field
    // reads the same entries but refuses a decimal part.
    void readNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("decimal");
        QTest::addColumn<std::optional<qint64>>("whole");
        using D = std::optional<double>;
        using W = std::optional<qint64>;
        QTest::newRow("plain digits") << "12500" << D(12500) << W(12500);
        QTest::newRow("thousands") << "12,500" << D(12500) << W(12500);
        QTest::newRow("millions") << "1,250,000" << D(1250000) << W(1250000);
        QTest::newRow("grouped with decimals") << "12,500.75" << D(12500.75) << W();
        QTest::newRow("decimal") << "12.5" << D(12.5) << W();
        QTest::newRow("leading point") << ".5" << D(0.5) << W();
        QTest::newRow("trailing point") << "5." << D(5) << W();
        QTest::newRow("blanks around") << "  3,000 " << D(3000) << W(3000);
        QTest::newRow("sign") << "-1,500" << D(-1500) << W(-1500);
        QTest::newRow("zero") << "0" << D(0) << W(0);
        QTest::newRow("decimal comma") << "12,50" << D() << W();
        QTest::newRow("commas in ones") << "1,2,3" << D() << W();
        QTest::newRow("first group too long") << "1000,000" << D() << W();
        QTest::newRow("leading comma") << ",500" << D() << W();
        QTest::newRow("trailing comma") << "500," << D() << W();
        QTest::newRow("comma in the decimals") << "1.000,5" << D() << W();
        QTest::newRow("blank inside") << "12 500" << D() << W();
        QTest::newRow("two points") << "1.2.3" << D() << W();
        QTest::newRow("exponent") << "1e3" << D() << W();
        QTest::newRow("infinity") << "inf" << D() << W();
        QTest::newRow("not a number") << "nan" << D() << W();
        QTest::newRow("beyond double") << "1" + QString(400, '0') << D() << W();
        QTest::newRow("beyond 64 bits") << "99,999,999,999,999,999,999" << D(99999999999999999999.0) << W();
        QTest::newRow("currency") << "UGX 500" << D() << W();
        QTest::newRow("empty") << "" << D() << W();
        QTest::newRow("blanks only") << "   " << D() << W();
    }
    void readNumber()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, decimal);
        QFETCH(std::optional<qint64>, whole);
        QCOMPARE(Fmt::readDecimal(text), decimal);
        QCOMPARE(Fmt::readWhole(text), whole);
    }

    void shortestDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1500.0 << "1500.0";
        QTest::newRow("half") << 12.5 << "12.5";
        QTest::newRow("tenth") << 0.1 << "0.1";
        QTest::newRow("sum") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("negative") << -2500.0 << "-2500.0";
        QTest::newRow("large") << 1e20 << "100000000000000000000.0";
        QTest::newRow("exponent") << 1e21 << "1e+21";
        QTest::newRow("small") << 1e-7 << "1e-7";
        QTest::newRow("micro") << 0.000001 << "0.000001";
    }
    void shortestDouble()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Fmt::shortestDouble(value), text);
        QCOMPARE(text.toDouble(), value);
    }

    void datePatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::newRow("date") << Fmt::Pattern::Date << "10/06/2024";
        QTest::newRow("date time") << Fmt::Pattern::DateTime << "10/06/2024 14:05";
        QTest::newRow("long") << Fmt::Pattern::LongDate << "Monday, June 10, 2024";
        QTest::newRow("day month") << Fmt::Pattern::DayMonth << "10 Jun";
        QTest::newRow("day month year") << Fmt::Pattern::DayMonthYear << "10 Jun 2024";
        QTest::newRow("numeric") << Fmt::Pattern::DayMonthNumeric << "10/06";
        QTest::newRow("time") << Fmt::Pattern::Time << "14:05";
        QTest::newRow("day month time") << Fmt::Pattern::DayMonthTime << "10/06 14:05";
        QTest::newRow("file date") << Fmt::Pattern::FileDate << "20240610";
        QTest::newRow("file date time") << Fmt::Pattern::FileDateTime << "20240610_140507";
    }
    void datePatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        const QDateTime moment(QDate(2024, 6, 10), QTime(14, 5, 7));
        QCOMPARE(Fmt::date(moment, pattern.toLatin1().constData()), text);
    }

    // The screens' dates follow the "Date Format" setting; the fixed patterns do not.
    void shownDatesFollowTheSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("dateTime");
        QTest::newRow("day first") << "DD/MM/YYYY"
                                   << "10/06/2024"
                                   << "10/06/2024 14:05";
        QTest::newRow("month first") << "MM/DD/YYYY"
                                     << "06/10/2024"
                                     << "06/10/2024 14:05";
        QTest::newRow("year first") << "YYYY-MM-DD"
                                    << "2024-06-10"
                                    << "2024-06-10 14:05";
        QTest::newRow("unknown: day first") << "MM.DD.YY"
                                            << "10/06/2024"
                                            << "10/06/2024 14:05";
    }
    void shownDatesFollowTheSetting()
    {
        QFETCH(QString, setting);
        QFETCH(QString, date);
        QFETCH(QString, dateTime);
        const QDateTime moment(QDate(2024, 6, 10), QTime(14, 5, 7));
        Fmt::showDatesAs(setting);
        QCOMPARE(Fmt::shownDate(moment.date()), date);
        QCOMPARE(Fmt::shownDate(moment), date);
        QCOMPARE(Fmt::shownDateTime(moment), dateTime);
        QCOMPARE(Fmt::date(moment, Fmt::Pattern::Date), QStringLiteral("10/06/2024"));
        Fmt::showDatesAs(QStringLiteral("DD/MM/YYYY"));
    }

    void percent() { QCOMPARE(Fmt::percent(12.345), QStringLiteral("12.3%")); }
};

QTEST_GUILESS_MAIN(FormattingTest)
#include "formatting_test.moc"
