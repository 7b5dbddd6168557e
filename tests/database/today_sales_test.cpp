// Today's sales: from local midnight up to (not including) the next midnight, so a sale at 00:00:00
// belongs to one day only; cancelled sales left out.
#include "support/test_environment.h"
#include "util/clock.h"

#include <QTest>

namespace {

void addSale(TestEnvironment& env, const QDateTime& at, double amount, bool cancelled = false)
{
    static int next = 0;
    env.exec("INSERT INTO sales (receipt_number, total_amount, final_amount, payment_method, cashier_id, "
             "sale_date, "
             "is_cancelled) VALUES (?, ?, ?, 'Cash', 1, ?, ?)",
             {QStringLiteral("RCP%1").arg(++next), amount, amount, at.toSecsSinceEpoch(), cancelled ? 1 : 0});
}

} // namespace

class TodaySalesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        const QDate day(2025, 3, 10);
        addSale(*m_env, QDateTime(day.addDays(-1), QTime(23, 59, 59)), 1); // yesterday
        addSale(*m_env, QDateTime(day, QTime(0, 0, 0)), 10);               // today only
        addSale(*m_env, QDateTime(day, QTime(12, 0)), 100);
        addSale(*m_env, QDateTime(day, QTime(13, 0)), 5000, true); // cancelled
        addSale(*m_env, QDateTime(day, QTime(23, 59, 59)), 1000);
        addSale(*m_env, QDateTime(day.addDays(1), QTime(0, 0, 0)), 10000);  // tomorrow only
        addSale(*m_env, QDateTime(day.addDays(1), QTime(0, 0, 1)), 100000); // tomorrow
    }
    void cleanup()
    {
        m_env.reset();
        Clock::setFixed(std::nullopt);
    }

    void bounds_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<double>("total");
        QTest::newRow("morning") << QDateTime(QDate(2025, 3, 10), QTime(8, 0)) << 1110.0;
        QTest::newRow("last second") << QDateTime(QDate(2025, 3, 10), QTime(23, 59, 59)) << 1110.0;
        QTest::newRow("day before") << QDateTime(QDate(2025, 3, 9), QTime(18, 0)) << 1.0;
        QTest::newRow("day after") << QDateTime(QDate(2025, 3, 11), QTime(0, 0)) << 110000.0;
        QTest::newRow("no sales") << QDateTime(QDate(2025, 4, 1), QTime(9, 0)) << 0.0;
    }
    void bounds()
    {
        QFETCH(QDateTime, now);
        QFETCH(double, total);
        Clock::setFixed(now);
        QCOMPARE(TestEnvironment::wait(m_env->db().getTodayTotalSales()), total);

        QObject owner;
        std::optional<QList<Sale>> rows;
        m_env->db().watchTodaySales().listen(&owner, [&](const QList<Sale>& sales) { rows = sales; });
        QTRY_VERIFY(rows.has_value());
        double sum = 0;
        qint64 lastId = 0;
        for (const Sale& sale : *rows) {
            QVERIFY(!sale.isCancelled);
            QVERIFY(sale.id > lastId); // natural order
            lastId = sale.id;
            sum += sale.finalAmount;
        }
        QCOMPARE(sum, total);
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(TodaySalesTest)
#include "today_sales_test.moc"
