// The VAT report of a period against the stored rows read by SQL of its own: each category and
// rate's sales after their discounts with their VAT, voided sales and sales outside the period left
// out, sales made before the pharmacy was VAT-registered apart, and the input VAT of the suppliers'
// invoices received in the period.
#include "database/operations_corrections.h"
#include "support/drug_fixtures.h"
#include "support/fiscal_fixtures.h"

#include <QtTest>
#include <cmath>

using namespace FiscalFixtures;

namespace {

double cents(double amount)
{
    return double(std::llround(amount * 100)) / 100;
}

QDateTime at(int day, int hour = 10)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0));
}

// "Standard (18%) 0.18 11800.00/1800.00; ...": one entry per category and rate, by name and rate.
QString shown(const QList<Tax::SummaryRow>& rows)
{
    QList<Tax::SummaryRow> sorted = rows;
    std::sort(sorted.begin(), sorted.end(), [](const Tax::SummaryRow& a, const Tax::SummaryRow& b) {
        return std::pair(a.name, a.rate) < std::pair(b.name, b.rate);
    });
    QStringList out;
    for (const Tax::SummaryRow& row : sorted)
        out << QStringLiteral("%1 %2 %3/%4")
                   .arg(row.name)
                   .arg(row.rate)
                   .arg(cents(row.gross), 0, 'f', 2)
                   .arg(cents(row.tax), 0, 'f', 2);
    return out.join(QStringLiteral("; "));
}

} // namespace

class VatReportTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void reportEqualsTheStoredRows_data();
    void reportEqualsTheStoredRows();

private:
    // The same figures as the report gives, read by SQL of its own.
    VatReport expected(const QDateTime& start, const QDateTime& end);

    std::unique_ptr<TestEnvironment> m_env;
};

void VatReportTest::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->seed();
    TestEnvironment& env = *m_env;
    const Drug lotion = DrugFixtures::addDrug(env, {.name = QStringLiteral("Nivea Lotion"), .quantity = 90});
    const Drug amoxil = DrugFixtures::addDrug(env, {.name = QStringLiteral("Amoxil 500"), .quantity = 90});
    const Drug panadol = DrugFixtures::addDrug(env, {.name = QStringLiteral("Panadol"), .quantity = 90});
    const qint64 admin = SaleFixtures::userId(env, QStringLiteral("admin"));

    // Before the pharmacy was VAT-registered: no category on the lines.
    SaleFixtures::recordSale(env, {.lines = {{lotion.id, 1, 5900}}, .saleDate = at(2)});
    setCategory(env, lotion.id, Tax::Treatment::Standard);
    setCategory(env, amoxil.id, Tax::Treatment::Exempt);
    setCategory(env, panadol.id, Tax::Treatment::ZeroRated);

    recordTaxedSale(env, {.lines = {{lotion.id, 2, 5900}, {amoxil.id, 1, 3000}}, .saleDate = at(3)});
    recordTaxedSale(
        env, {.lines = {{lotion.id, 1, 5900}, {panadol.id, 3, 1000}}, .discount = 790, .saleDate = at(9)});
    const Sale voided = recordTaxedSale(env, {.lines = {{lotion.id, 4, 5900}}, .saleDate = at(10)});
    TestEnvironment::wait(env.db().transaction([&voided, admin](Connection& c) {
        return Ops::voidSale(c, voided.id, QStringLiteral("Wrong drug"), admin, at(10, 11));
    }));
    // The standard rate rises to 20% from the 16th: the sales before keep 18%.
    const qint64 standard = categoryId(env, Tax::Treatment::Standard);
    TestEnvironment::wait(TaxQueries(env.db()).setRate(standard, {0.20, QDate(2026, 3, 16)}));
    recordTaxedSale(
        env, {.lines = {{lotion.id, 3, 5900}, {amoxil.id, 2, 3000}}, .discount = 1000, .saleDate = at(20)});
    recordTaxedSale(env,
                    {.lines = {{lotion.id, 1, 5900}}, .saleDate = QDateTime(QDate(2026, 4, 1), QTime(0, 0))});

    for (const InputVatLine& line :
         {InputVatLine{QStringLiteral("INV-101"), QStringLiteral("Acme Supplies"), 2700, at(5)},
          InputVatLine{QStringLiteral("INV-102"), {}, 1234.56, at(18)},
          InputVatLine{QStringLiteral("INV-103"), QStringLiteral("Acme Supplies"), 900,
                       at(31, 23).addDays(1)}})
        TestEnvironment::wait(
            env.db().transaction([line, admin](Connection& c) { Ops::recordInputVat(c, line, admin); }));
}

void VatReportTest::cleanupTestCase()
{
    m_env.reset();
}

VatReport VatReportTest::expected(const QDateTime& start, const QDateTime& end)
{
    const QVariantList period{toEpochSeconds(start), toEpochSeconds(end)};
    return TestEnvironment::wait(m_env->db().run([period](Connection& c) {
        VatReport report;
        // Each line on its own, summed here: the categories' names by a join, the kept sales by a
        // subquery.
        QMap<std::pair<qint64, double>, Tax::SummaryRow> rows;
        c.forEachRow(
            QStringLiteral(
                "SELECT i.tax_category_id, c.name, c.treatment, i.tax_rate, i.total_price, i.discount_share, "
                "i.tax_amount FROM sale_items i LEFT JOIN tax_categories c ON c.id = i.tax_category_id "
                "WHERE i.sale_id IN (SELECT id FROM sales WHERE is_cancelled = 0 AND sale_date BETWEEN ? AND "
                "?)"),
            period, nullptr, [&](const Row& row) {
                const double gross = row.value(4).toDouble() - row.value(5).toDouble();
                if (row.isNull(0)) {
                    report.untaxedSales += gross;
                    return;
                }
                Tax::SummaryRow& sum = rows[{row.value(0).toLongLong(), row.value(3).toDouble()}];
                sum.name = row.value(1).toString();
                sum.rate = row.value(3).toDouble();
                sum.gross += gross;
                sum.tax += row.value(6).toDouble();
            });
        report.sales = rows.values();
        c.forEachRow(
            QStringLiteral("SELECT reference, supplier, amount, received_at FROM input_vat ORDER BY id"), {},
            nullptr, [&](const Row& row) {
                const QDateTime received = fromEpochSeconds(row.value(3).toLongLong());
                if (received >= fromEpochSeconds(period[0].toLongLong()) &&
                    received <= fromEpochSeconds(period[1].toLongLong()))
                    report.inputs.append({row.value(0).toString(), row.value(1).toString(),
                                          row.value(2).toDouble(), received});
            });
        return report;
    }));
}

void VatReportTest::reportEqualsTheStoredRows_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("sales"); // the report's own rows, as worked out by hand
    QTest::addColumn<double>("payable");

    // 3rd: 11,800 at 18% (VAT 1,800) and 3,000 exempt. 9th: 5,900 + 3,000 less 790 spread by
    // value: 5,376.29 at 18% (VAT 820.11) and 2,733.71 zero-rated. 20th: 17,700 + 6,000 less 1,000:
    // 16,953.16 at 20% (VAT 2,825.53) and 5,746.84 exempt.
    QTest::newRow("March") << at(1, 0) << QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59))
                           << QStringLiteral("Exempt 0 8746.84/0.00; Standard (18%) 0.18 17176.29/2620.11; "
                                             "Standard (18%) 0.2 16953.16/2825.53; Zero-rated 0 2733.71/0.00")
                           << 2620.11 + 2825.53 - 2700 - 1234.56;
    QTest::newRow("before the rate change")
        << at(1, 0) << at(15, 23)
        << QStringLiteral("Exempt 0 3000.00/0.00; Standard (18%) 0.18 17176.29/2620.11; "
                          "Zero-rated 0 2733.71/0.00")
        << 2620.11 - 2700;
    QTest::newRow("the voided sale's day alone") << at(10, 0) << at(10, 23) << QString() << 0.0;
    QTest::newRow("the rate change's day on")
        << at(16, 0) << QDateTime(QDate(2026, 4, 1), QTime(0, 0))
        << QStringLiteral("Exempt 0 5746.84/0.00; Standard (18%) 0.2 22853.16/3808.86") << 3808.86 - 1234.56;
}

void VatReportTest::reportEqualsTheStoredRows()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, sales);
    QFETCH(double, payable);

    const VatReport report = TestEnvironment::wait(TaxQueries(m_env->db()).getVatReport(start, end));
    const VatReport stored = expected(start, end);
    QCOMPARE(shown(report.sales), sales);
    QCOMPARE(shown(report.sales), shown(stored.sales));
    QCOMPARE(cents(report.untaxedSales), cents(stored.untaxedSales));
    QCOMPARE(report.inputs, stored.inputs);
    QCOMPARE(cents(report.payable()), cents(payable));
}

QTEST_GUILESS_MAIN(VatReportTest)
#include "vat_report_test.moc"
