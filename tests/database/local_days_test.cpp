// Sales grouped by local day and the dashboard's week in a time zone with daylight saving time:
// the day the clocks go forward has 23 hours, the day they go back has 25, and every sale still
// counts on the day its local date names.
#include "database/operations_reports.h"
#include "support/report_reference.h"
#include "support/test_environment.h"

#include <QTest>
#include <ctime>

namespace {

QDateTime local(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute));
}

void insertSale(Connection& c, const QDateTime& when, double amount)
{
    static int receipt = 0;
    c.execute(
        "INSERT INTO sales (receipt_number, total_amount, discount, final_amount, payment_method, "
        "customer_name, cashier_id, sale_date, is_cancelled) VALUES (?, ?, 0, ?, 'Cash', NULL, 1, ?, 0)",
        {QStringLiteral("DST%1").arg(++receipt), amount, amount, toEpochSeconds(when)});
}

struct Sold {
    QDateTime at;
    double amount;
};

} // namespace

Q_DECLARE_METATYPE(QList<DailyTotal>)
Q_DECLARE_METATYPE(QList<Sold>)

class LocalDaysTest : public QObject {
    Q_OBJECT

    // Writes the sales into a fresh installation and reads them back as stored.
    static QList<Sale> store(TestEnvironment& env, const QList<Sold>& sales)
    {
        env.seed();
        return TestEnvironment::wait(env.db().transaction([sales](Connection& c) {
            for (const Sold& s : sales)
                insertSale(c, s.at, s.amount);
            return c.select<Sale>(QStringLiteral("SELECT * FROM sales ORDER BY id"));
        }));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // London: forward on 30 March 2025 at 01:00, back on 26 October at 02:00.
        QCOMPARE(local(3, 29, 12).offsetFromUtc(), 0);
        QCOMPARE(local(3, 30, 12).offsetFromUtc(), 3600);
        QCOMPARE(local(3, 30, 0).secsTo(local(3, 31, 0)), 23 * 3600);
        QCOMPARE(local(10, 26, 0).secsTo(local(10, 27, 0)), 25 * 3600);
    }

    void salesGroupByLocalDay_data()
    {
        QTest::addColumn<QList<Sold>>("sales");
        QTest::addColumn<QList<DailyTotal>>("daily");
        QTest::newRow("23-hour day")
            << QList<Sold>{{local(3, 29, 23, 30), 100},
                           {local(3, 30, 0, 30), 200},
                           {local(3, 30, 3, 30), 400}, // after the hour that never was
                           {local(3, 30, 23, 30), 800},
                           {local(3, 31, 0, 30), 1600}}
            << QList<DailyTotal>{{local(3, 29, 0), 100}, {local(3, 30, 0), 1400}, {local(3, 31, 0), 1600}};
        QTest::newRow("25-hour day") << QList<Sold>{{local(10, 25, 23, 30), 100},
                                                    {local(10, 26, 0, 30), 200},
                                                    {local(10, 26, 12), 400},
                                                    {local(10, 26, 23, 30), 800}, // 24.5 hours after midnight
                                                    {local(10, 27, 0, 30), 1600}}
                                     << QList<DailyTotal>{{local(10, 25, 0), 100},
                                                          {local(10, 26, 0), 1400},
                                                          {local(10, 27, 0), 1600}};
    }
    void salesGroupByLocalDay()
    {
        QFETCH(QList<Sold>, sales);
        QFETCH(QList<DailyTotal>, daily);
        TestEnvironment env;
        const QList<Sale> stored = store(env, sales);
        const QDateTime start = daily.first().dayStart;
        const QDateTime end = daily.last().dayStart.addDays(1).addSecs(-1);
        const SalesSummary summary = TestEnvironment::wait(
            env.db().run([=](Connection& c) { return Ops::salesSummary(c, start, end); }));
        QCOMPARE(summary.daily, daily);
        QCOMPARE(summary, ReportReference::salesSummary(stored));
    }

    // The dashboard's week runs Monday to Sunday in local days, whatever their length.
    void dashboardWeekAcrossTheChange_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QList<Sold>>("sales");
        QTest::addColumn<QList<double>>("week");
        QTest::newRow("week ending on the 23-hour Sunday")
            << local(3, 30, 23, 45)
            << QList<Sold>{{local(3, 23, 23, 30), 1}, // last week's Sunday
                           {local(3, 24, 0), 10},     // Monday's first second
                           {local(3, 30, 0, 30), 20},
                           {local(3, 30, 3), 40},
                           {local(3, 31, 0, 5), 80}} // next week
            << QList<double>{10, 0, 0, 0, 0, 0, 60};
        QTest::newRow("week ending on the 25-hour Sunday") << local(10, 26, 23, 45)
                                                           << QList<Sold>{{local(10, 20, 0, 30), 10},
                                                                          {local(10, 26, 12), 20},
                                                                          {local(10, 26, 23, 30), 40},
                                                                          {local(10, 27, 0, 30), 80}}
                                                           << QList<double>{10, 0, 0, 0, 0, 0, 60};
    }
    void dashboardWeekAcrossTheChange()
    {
        QFETCH(QDateTime, now);
        QFETCH(QList<Sold>, sales);
        QFETCH(QList<double>, week);
        TestEnvironment env;
        const QList<Sale> stored = store(env, sales);
        const DashboardSales figures =
            TestEnvironment::wait(env.db().run([now](Connection& c) { return Ops::dashboardSales(c, now); }));
        QCOMPARE(QList<double>(figures.week.begin(), figures.week.end()), week);
        QCOMPARE(figures, ReportReference::dashboardSales(stored, now));
    }
};

int main(int argc, char** argv)
{
    // Before anything reads the local time: the zone is a process-wide setting of the C library.
    qputenv("TZ", "Europe/London");
    tzset();
    QCoreApplication app(argc, argv);
    LocalDaysTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "local_days_test.moc"
