// The reports' period: presets against a pinned now, the custom range and the label.
#include "logic/report_period.h"

#include <QTest>

namespace {

QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

} // namespace

class ReportPeriodTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void presets_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        const QDateTime tuesday = at(2025, 1, 14, 15, 30, 12);
        QTest::newRow("today") << "Today" << tuesday << at(2025, 1, 14) << tuesday;
        QTest::newRow("this week on a Tuesday") << "This Week" << tuesday << at(2025, 1, 13) << tuesday;
        QTest::newRow("this week on a Sunday")
            << "This Week" << at(2025, 1, 12, 10) << at(2025, 1, 6) << at(2025, 1, 12, 10);
        QTest::newRow("this week on a Monday")
            << "This Week" << at(2025, 1, 13, 8) << at(2025, 1, 13) << at(2025, 1, 13, 8);
        QTest::newRow("this week across a year end")
            << "This Week" << at(2025, 1, 2, 9) << at(2024, 12, 30) << at(2025, 1, 2, 9);
        QTest::newRow("this month") << "This Month" << tuesday << at(2025, 1, 1) << tuesday;
        QTest::newRow("last month in January")
            << "Last Month" << tuesday << at(2024, 12, 1) << at(2024, 12, 31, 23, 59, 59);
        QTest::newRow("last month on 31 March")
            << "Last Month" << at(2025, 3, 31, 12) << at(2025, 2, 1) << at(2025, 2, 28, 23, 59, 59);
        QTest::newRow("last month on 31 March of a leap year")
            << "Last Month" << at(2024, 3, 31, 12) << at(2024, 2, 1) << at(2024, 2, 29, 23, 59, 59);
        QTest::newRow("last month on 1 March")
            << "Last Month" << at(2025, 3, 1, 0, 0, 1) << at(2025, 2, 1) << at(2025, 2, 28, 23, 59, 59);
        QTest::newRow("this year") << "This Year" << tuesday << at(2025, 1, 1) << tuesday;
    }
    void presets()
    {
        QFETCH(QString, value);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        const auto period = ReportPeriods::forPreset(value, now);
        QVERIFY(period);
        QCOMPARE(period->start, start);
        QCOMPARE(period->end, end);
    }

    void lastMonthHoldsItsLastEvening()
    {
        const auto period = ReportPeriods::forPreset("Last Month", at(2025, 1, 14, 9));
        QVERIFY(period->contains(at(2024, 12, 31, 18)));
        QVERIFY(period->contains(at(2024, 12, 31, 23, 59, 59).addMSecs(999)));
        QVERIFY(period->contains(at(2024, 12, 1)));
        QVERIFY(!period->contains(at(2025, 1, 1)));
        QVERIFY(!period->contains(at(2024, 11, 30, 23, 59, 59)));
    }

    void customAndUnknownValuesChangeNothing()
    {
        QVERIFY(!ReportPeriods::forPreset(ReportPeriods::customValue, at(2025, 1, 14)));
        QVERIFY(!ReportPeriods::forPreset("Yesterday", at(2025, 1, 14)));
        QVERIFY(!ReportPeriods::forPreset("today", at(2025, 1, 14)));
    }

    void menuListsSixChoices()
    {
        QStringList labels, values;
        for (const auto& entry : ReportPeriods::menuEntries()) {
            labels << entry.label;
            values << entry.value;
        }
        QCOMPARE(labels, QStringList({"Today", "This Week", "This Month", "Last Month", "This Year",
                                      "Custom Range"}));
        QCOMPARE(values,
                 QStringList({"Today", "This Week", "This Month", "Last Month", "This Year", "Custom"}));
    }

    void initialPeriodIsTheLastThirtyDays()
    {
        const QDateTime now = at(2025, 1, 14, 15, 30, 12).addMSecs(250);
        const ReportPeriod period = ReportPeriod::initial(now);
        QCOMPARE(period.end, now);
        QCOMPARE(period.start.secsTo(now), 2592000);
        QCOMPARE(period.start, at(2024, 12, 15, 15, 30, 12).addMSecs(250));
    }

    void customRangeCoversWholeDays()
    {
        const ReportPeriod single = ReportPeriod::custom(QDate(2025, 1, 5), QDate(2025, 1, 5));
        QCOMPARE(single.start, at(2025, 1, 5));
        QCOMPARE(single.end, at(2025, 1, 5, 23, 59, 59));
        QVERIFY(single.contains(at(2025, 1, 5, 23, 59, 59)));
        QCOMPARE(single.label(), QStringLiteral("05 Jan - 05 Jan 2025"));
        QCOMPARE(ReportPeriod::custom(QDate(2025, 1, 9), QDate(2025, 1, 2)),
                 ReportPeriod::custom(QDate(2025, 1, 2), QDate(2025, 1, 9)));
        QCOMPARE(ReportPeriods::pickerDays(single), qMakePair(QDate(2025, 1, 5), QDate(2025, 1, 5)));
    }

    void label_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("pdfLine");
        QTest::newRow("across a year end")
            << at(2024, 12, 15, 10) << at(2025, 1, 14, 10) << "15 Dec - 14 Jan 2025"
            << "Period: 15/12/2024 - 14/01/2025";
        QTest::newRow("short year end")
            << at(2024, 12, 20) << at(2025, 1, 10, 23, 59, 59) << "20 Dec - 10 Jan 2025"
            << "Period: 20/12/2024 - 10/01/2025";
        QTest::newRow("within a month") << at(2025, 3, 1) << at(2025, 3, 9) << "01 Mar - 09 Mar 2025"
                                        << "Period: 01/03/2025 - 09/03/2025";
    }
    void label()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, label);
        QFETCH(QString, pdfLine);
        const ReportPeriod period{start, end};
        QCOMPARE(period.label(), label);
        QCOMPARE(period.pdfLine(), pdfLine);
    }
};

QTEST_GUILESS_MAIN(ReportPeriodTest)
#include "report_period_test.moc"
