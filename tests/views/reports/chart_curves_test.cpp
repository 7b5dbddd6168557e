// The geometry of the report charts: the smoothed sales line and the date ticks.
#include "views/reports/chart_curves.h"

#include <QTest>

class ChartCurvesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void curveKeepsEveryDayAndNeverLeavesItsNeighbours_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::newRow("peaks and a zero day")
            << QList<QPointF>{{0, 5}, {1, 0}, {2, 40}, {3, 41}, {5, 2}, {6, 2}, {9, 30}};
        QTest::newRow("steady rise") << QList<QPointF>{{0, 1}, {1, 2}, {2, 4}, {3, 8}, {4, 16}};
        QTest::newRow("uneven gaps") << QList<QPointF>{{0, 100}, {0.5, 0}, {10, 100}, {10.5, 0}};
    }
    void curveKeepsEveryDayAndNeverLeavesItsNeighbours()
    {
        QFETCH(QList<QPointF>, points);
        const QList<QPointF> curve = ChartCurves::smoothCurve(points);
        QCOMPARE(curve.first(), points.first());
        QCOMPARE(curve.last(), points.last());
        // Every day is a vertex of the curve, and between two days the line stays between their
        // totals (a monotone curve: no dip below a zero day, no invented peak).
        qsizetype at = 0;
        for (qsizetype i = 0; i + 1 < points.size(); ++i) {
            QVERIFY(curve.indexOf(points[i], at) >= 0);
            at = curve.indexOf(points[i], at);
            const qsizetype next = curve.indexOf(points[i + 1], at + 1);
            QVERIFY(next > at);
            const double low = std::min(points[i].y(), points[i + 1].y());
            const double high = std::max(points[i].y(), points[i + 1].y());
            for (qsizetype k = at; k <= next; ++k) {
                QVERIFY2(
                    curve[k].y() >= low && curve[k].y() <= high,
                    qPrintable(QStringLiteral("%1 outside %2..%3").arg(curve[k].y()).arg(low).arg(high)));
                if (k > at)
                    QVERIFY(curve[k].x() > curve[k - 1].x());
            }
            // Curved, not straight: some sample between two different totals lies off the chord.
            if (points[i].y() != points[i + 1].y() && next - at > 2 && i > 0) {
                bool offChord = false;
                for (qsizetype k = at + 1; k < next; ++k) {
                    const double t = (curve[k].x() - points[i].x()) / (points[i + 1].x() - points[i].x());
                    offChord |= std::abs(curve[k].y() -
                                         (points[i].y() + t * (points[i + 1].y() - points[i].y()))) > 1e-6;
                }
                QVERIFY(offChord);
            }
        }
    }

    void fewPointsAndLongSeries()
    {
        QCOMPARE(ChartCurves::smoothCurve({}), QList<QPointF>{});
        QCOMPARE(ChartCurves::smoothCurve({{3, 4}}), QList<QPointF>({{3, 4}}));
        QCOMPARE(ChartCurves::smoothCurve({{3, 4}, {4, 8}}), QList<QPointF>({{3, 4}, {4, 8}}));

        // Ten years of days stay within the budget: the days themselves, nothing between.
        QList<QPointF> decade;
        for (int day = 0; day < 3650; ++day)
            decade.append(QPointF(day, day % 7 * 1000));
        QCOMPARE(ChartCurves::smoothCurve(decade, 2000), decade);
        QList<QPointF> month = decade.mid(0, 31);
        QVERIFY(ChartCurves::smoothCurve(month, 2000).size() <= 2001);
        QVERIFY(ChartCurves::smoothCurve(month, 2000).size() > 31 * 8);
    }

    void dateTicksFallOnWholeDays_data()
    {
        QTest::addColumn<qint64>("spanDays");
        QTest::addColumn<int>("maxTicks");
        QTest::addColumn<int>("ticks");
        QTest::newRow("one day, widened by the chart") << qint64(0) << 8 << 3;
        QTest::newRow("a week, one tick a day") << qint64(6) << 8 << 7;
        QTest::newRow("thirty days") << qint64(30) << 8 << 7;       // every 5 days
        QTest::newRow("twenty-eight days") << qint64(28) << 8 << 8; // every 4 days
        QTest::newRow("a prime span spreads evenly") << qint64(31) << 8 << 8;
        QTest::newRow("narrow chart") << qint64(30) << 2 << 2;
    }
    void dateTicksFallOnWholeDays()
    {
        QFETCH(qint64, spanDays);
        QFETCH(int, maxTicks);
        QFETCH(int, ticks);
        QCOMPARE(ChartCurves::dateTickCount(spanDays, maxTicks), ticks);
    }
};

QTEST_GUILESS_MAIN(ChartCurvesTest)
#include "chart_curves_test.moc"
