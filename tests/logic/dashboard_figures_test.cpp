// The dashboard's sales figures: the week's chart, today's tile and its trend badge.
#include "logic/dashboard_figures.h"
#include "logic/report_figures.h"
#include "support/report_reference.h"

#include <QTest>

namespace {

// The amount goes into finalAmount, the sum left after any discount; fields not set here keep
// their defaults.
Sale sale(qint64 id, const QDateTime& when, double amount, bool cancelled = false)
{
    Sale s;
    s.id = id;
    s.finalAmount = amount;
    s.saleDate = when;
    s.isCancelled = cancelled;
    return s;
}

// Without a time zone the moment is in local time, so the day limits tested here are those of the
// machine's own zone.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

} // namespace

// Most tests go through two steps: ReportReference::dashboardSales sums a list of sales around a
// given moment, and DashboardFigures turns the result into texts. The axis, curve and trend tests
// skip the first step and pass in figures directly. "Now" is an argument throughout, so the
// results do not depend on the day the tests run.
class DashboardFiguresTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void weekRunsMondayToSundayWithFutureDaysAtZero()
    {
        const QDateTime thursday = at(2025, 3, 13, 11);
        const QList<Sale> sales{sale(1, at(2025, 3, 9, 23, 59, 59), 700), // last week's Sunday
                                sale(2, at(2025, 3, 10), 1500),           // Monday's first second
                                sale(3, at(2025, 3, 10, 18), 1500),
                                sale(4, at(2025, 3, 12, 9), 2500, true), // cancelled
                                sale(5, at(2025, 3, 13, 10), 4000),
                                sale(6, at(2025, 3, 15, 10), 9000)}; // Saturday, still ahead
        const DashboardSales figures = ReportReference::dashboardSales(sales, thursday);
        // Index 0 is Monday: 1500 + 1500 = 3000. Wednesday stays 0 because its sale is cancelled,
        // and Saturday because it lies ahead. The outer brackets are needed, since a macro would
        // otherwise split its arguments at the commas within the braces.
        QCOMPARE(figures.week, (std::array<double, 7>{3000, 0, 0, 4000, 0, 0, 0}));
        QCOMPARE(figures.today, 4000.0);
        QCOMPARE(figures.yesterday, 0.0);
        // Wednesday's cancelled sale is left out of the count as well as the sum.
        QCOMPARE(figures.yesterdayCount, 0);
        QCOMPARE(DashboardFigures::trendText(figures), std::nullopt);
        QCOMPARE(DashboardFigures::weekDayLabels(),
                 QStringList({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
        QCOMPARE(Figures::wholeThousandsLabel(figures.week[0]), QStringLiteral("3k"));

        // On a Sunday every day of the week has passed; on a Monday only Monday has.
        QCOMPARE(ReportReference::dashboardSales(sales, at(2025, 3, 16, 23)).week,
                 (std::array<double, 7>{3000, 0, 0, 4000, 0, 9000, 0}));
        // The cut is made by day and not by hour: at 08:00 on Monday the sale dated 18:00 that day
        // is already in the 3000.
        QCOMPARE(ReportReference::dashboardSales(sales, at(2025, 3, 10, 8)).week,
                 (std::array<double, 7>{3000, 0, 0, 0, 0, 0, 0}));
    }

    void todaysTileHasWholeShillings()
    {
        const QDateTime now = at(2025, 3, 13, 11);
        QCOMPARE(DashboardFigures::todaysSalesText(ReportReference::dashboardSales({}, now)),
                 QStringLiteral("UGX 0"));
        // The sum of 3000.4 is rounded only for display.
        const QList<Sale> two{sale(1, at(2025, 3, 13, 9), 1500), sale(2, at(2025, 3, 13, 10), 1500.4)};
        QCOMPARE(DashboardFigures::todaysSalesText(ReportReference::dashboardSales(two, now)),
                 QStringLiteral("UGX 3,000"));
        // A day runs from its midnight up to the next: a sale at 00:00:00 is that day's, not the day
        // before's.
        const QList<Sale> midnights{sale(1, at(2025, 3, 13), 100), sale(2, at(2025, 3, 14), 1000)};
        // The sale at midnight on the 14th belongs to the day after "now", so only the 100 counts.
        QCOMPARE(ReportReference::dashboardSales(midnights, now).today, 100.0);
        QCOMPARE(ReportReference::dashboardSales(midnights, now).yesterday, 0.0);
    }

    void axisTicks_data()
    {
        QTest::addColumn<double>("busiestDay");
        QTest::addColumn<QStringList>("labels");
        // Even without sales the axis reaches 4k, so it has some height and its five labels
        // differ.
        QTest::newRow("no sales") << 0.0 << QStringList{"0k", "1k", "2k", "3k", "4k"};
        QTest::newRow("a few shillings") << 350.0 << QStringList{"0k", "1k", "2k", "3k", "4k"};
        // 4000.5 no longer fits under 4k. The next top here is 8k, which splits into four steps of
        // a whole 2k.
        QTest::newRow("just over a step") << 4000.5 << QStringList{"0k", "2k", "4k", "6k", "8k"};
        QTest::newRow("quarter steps") << 95000.0 << QStringList{"0k", "25k", "50k", "75k", "100k"};
        QTest::newRow("exactly the top") << 200000.0 << QStringList{"0k", "50k", "100k", "150k", "200k"};
        QTest::newRow("millions") << 3300000.0 << QStringList{"0k", "1000k", "2000k", "3000k", "4000k"};
    }
    void axisTicks()
    {
        QFETCH(double, busiestDay);
        QFETCH(QStringList, labels);
        // The busiest day is not the first, so the top has to come from the largest figure of the
        // week; the days not listed are 0.
        const QList<DashboardFigures::AxisTick> ticks = DashboardFigures::weekAxisTicks({0, busiestDay, 10});
        QStringList shown;
        for (const auto& tick : ticks)
            shown << tick.label;
        QCOMPARE(shown, labels);
        QVERIFY(ticks.first().value == 0 && ticks.last().value >= busiestDay);
    }

    // The drawn line meets every day's figure and never leaves the range of the two days it joins:
    // no dip below a quiet day's 0, no peak above the busiest day.
    void curveKeepsToTheFigures_data()
    {
        QTest::addColumn<QList<double>>("week");
        QTest::newRow("quiet") << QList<double>{0, 0, 0, 0, 0, 0, 0};
        // A fall to 0 followed by another 0 is where an ordinary smooth spline would dip below the
        // axis.
        QTest::newRow("one busy day") << QList<double>{3000, 0, 0, 4000, 0, 0, 0};
        QTest::newRow("rising") << QList<double>{100, 200, 400, 800, 1600, 3200, 6400};
        QTest::newRow("zigzag") << QList<double>{45, 52, 48, 65, 58, 72, 68};
    }
    void curveKeepsToTheFigures()
    {
        QFETCH(QList<double>, week);
        std::array<double, 7> days{};
        // Each row must hold seven values at most, because the copy does not check the size of the
        // array.
        std::copy(week.begin(), week.end(), days.begin());
        const int samples = 16;
        const QList<QPointF> curve = DashboardFigures::smoothWeekCurve(days, samples);
        // Seven days leave six gaps of 16 samples, and the closing point makes 97.
        QCOMPARE(curve.size(), 6 * samples + 1);
        // Day n sits at index n x 16, so Thursday, day 3, is point 48.
        for (int day = 0; day < 7; ++day)
            QCOMPARE(curve[day * samples], QPointF(day, days[size_t(day)]));
        for (int i = 0; i < curve.size(); ++i) {
            // The division finds the gap a point lies in: 47 belongs to gap 2 and 48 to gap 3. The
            // last point, 96, would give 6, and the minimum keeps day + 1 inside the array.
            const int day = std::min(5, i / samples);
            const double low = std::min(days[size_t(day)], days[size_t(day) + 1]);
            const double high = std::max(days[size_t(day)], days[size_t(day) + 1]);
            // There is no tolerance here: between two equal days the curve must be exactly flat.
            QVERIFY2(curve[i].y() >= low && curve[i].y() <= high, qPrintable(QString::number(curve[i].x())));
            if (i > 0)
                QVERIFY(curve[i].x() > curve[i - 1].x());
        }
    }

    void trend_data()
    {
        QTest::addColumn<double>("today");
        QTest::addColumn<double>("yesterday");
        QTest::addColumn<qint64>("yesterdayCount");
        QTest::addColumn<QString>("trend"); // empty: no badge
        QTest::newRow("up") << 1120.0 << 1000.0 << qint64(2) << "+12%";
        QTest::newRow("down") << 950.0 << 1000.0 << qint64(1) << "-5%";
        QTest::newRow("same") << 1000.0 << 1000.0 << qint64(1) << "0%";
        // 12.5 becomes 13, and the row below shows that -12.5 becomes -13: halves move away from
        // zero.
        QTest::newRow("half up") << 1125.0 << 1000.0 << qint64(1) << "+13%";
        QTest::newRow("half down") << 875.0 << 1000.0 << qint64(1) << "-13%";
        // A change of 0.4 percent rounds to nothing and then carries no plus sign.
        QTest::newRow("tiny change") << 1004.0 << 1000.0 << qint64(1) << "0%";
        QTest::newRow("nothing yet today") << 0.0 << 1000.0 << qint64(1) << "-100%";
        QTest::newRow("tripled") << 3000.0 << 1000.0 << qint64(1) << "+200%";
        QTest::newRow("no sales yesterday") << 5000.0 << 0.0 << qint64(0) << "";
        // The sum decides and not the count: with 0 to divide by there is no percentage, even
        // after two sales.
        QTest::newRow("yesterday summed to nothing") << 5000.0 << 0.0 << qint64(2) << "";
    }
    void trend()
    {
        QFETCH(double, today);
        QFETCH(double, yesterday);
        QFETCH(qint64, yesterdayCount);
        QFETCH(QString, trend);
        DashboardSales figures;
        figures.today = today;
        figures.yesterday = yesterday;
        figures.yesterdayCount = yesterdayCount;
        // An absent badge is turned into an empty text so that it can be compared with the table.
        QCOMPARE(DashboardFigures::trendText(figures).value_or(QString()), trend);
    }
};

QTEST_GUILESS_MAIN(DashboardFiguresTest)
#include "dashboard_figures_test.moc"
