// VAT of VAT-inclusive sales, per line and per receipt: mixed categories, a discount spread over
// the lines to the cent, and a rate that changes on a date.
#include "database/tax_rules.h"

#include <QtTest>

using namespace Tax;

Q_DECLARE_METATYPE(QList<Tax::Line>)
Q_DECLARE_METATYPE(QList<Tax::TaxedLine>)
Q_DECLARE_METATYPE(QList<Tax::SummaryRow>)

namespace {

constexpr qint64 standard = 1;
constexpr qint64 zero = 2;
constexpr qint64 exempt = 3;
constexpr qint64 sundries = 4; // a second standard category, added by the pharmacy

// The three categories a new database has, the standard rate raised to 20% from 1 July 2027, and
// a category of the pharmacy's own whose first rate starts in 2026.
Book book()
{
    return Book({{standard,
                  standardName,
                  Treatment::Standard,
                  {{0.20, QDate(2027, 7, 1)}, {0.18, QDate(2005, 7, 1)}}},
                 {zero, zeroRatedName, Treatment::ZeroRated, {}},
                 {exempt, exemptName, Treatment::Exempt, {}},
                 {sundries, QStringLiteral("Sundries"), Treatment::Standard, {{0.18, QDate(2026, 1, 1)}}}});
}

} // namespace

class TaxRulesTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void taxPerLineAndPerReceipt_data();
    void taxPerLineAndPerReceipt();
    void summaryOfAPeriodKeepsEachRate();
    void ratePercentages();
};

void TaxRulesTest::taxPerLineAndPerReceipt_data()
{
    QTest::addColumn<QList<Line>>("lines");
    QTest::addColumn<double>("discount");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QList<TaxedLine>>("taxed"); // total, discount share, category, rate, tax
    QTest::addColumn<QList<SummaryRow>>("summary");
    const QDate june(2027, 6, 30);

    QTest::newRow("one standard line")
        << QList<Line>{{11800, standard}} << 0.0 << june << QList<TaxedLine>{{11800, 0, standard, 0.18, 1800}}
        << QList<SummaryRow>{{standard, standardName, Treatment::Standard, 0.18, 11800, 1800}};
    QTest::newRow("three treatments on one receipt")
        << QList<Line>{{5000, exempt}, {11800, standard}, {2000, zero}} << 0.0 << june
        << QList<TaxedLine>{{5000, 0, exempt, 0, 0}, {11800, 0, standard, 0.18, 1800}, {2000, 0, zero, 0, 0}}
        << QList<SummaryRow>{{standard, standardName, Treatment::Standard, 0.18, 11800, 1800},
                             {zero, zeroRatedName, Treatment::ZeroRated, 0, 2000, 0},
                             {exempt, exemptName, Treatment::Exempt, 0, 5000, 0}};
    QTest::newRow("a discount in proportion")
        << QList<Line>{{11800, standard}, {3000, exempt}} << 740.0 << june
        << QList<TaxedLine>{{11800, 590, standard, 0.18, 1710}, {3000, 150, exempt, 0, 0}}
        << QList<SummaryRow>{{standard, standardName, Treatment::Standard, 0.18, 11210, 1710},
                             {exempt, exemptName, Treatment::Exempt, 0, 2850, 0}};
    // 1 shilling over three equal lines: 34, 33 and 33 cents, the first remainder first.
    QTest::newRow("a discount that does not divide")
        << QList<Line>{{100, standard}, {100, standard}, {100, sundries}} << 1.0 << june
        << QList<TaxedLine>{{100, 0.34, standard, 0.18, 15.2},
                            {100, 0.33, standard, 0.18, 15.2},
                            {100, 0.33, sundries, 0.18, 15.2}}
        << QList<SummaryRow>{{standard, standardName, Treatment::Standard, 0.18, 199.33, 30.4},
                             {sundries, QStringLiteral("Sundries"), Treatment::Standard, 0.18, 99.67, 15.2}};
    // The odd cent goes where the remainder is largest, not always to the first line.
    QTest::newRow("the largest remainder takes the cent")
        << QList<Line>{{1000, exempt}, {2500, standard}} << 0.05 << june
        << QList<TaxedLine>{{1000, 0.01, exempt, 0, 0}, {2500, 0.04, standard, 0.18, 381.35}}
        << QList<SummaryRow>{{standard, standardName, Treatment::Standard, 0.18, 2499.96, 381.35},
                             {exempt, exemptName, Treatment::Exempt, 0, 999.99, 0}};
    QTest::newRow("the new rate from its first day")
        << QList<Line>{{12000, standard}, {12000, sundries}} << 0.0 << QDate(2027, 7, 1)
        << QList<TaxedLine>{{12000, 0, standard, 0.20, 2000}, {12000, 0, sundries, 0.18, 1830.51}}
        << QList<SummaryRow>{
               {standard, standardName, Treatment::Standard, 0.20, 12000, 2000},
               {sundries, QStringLiteral("Sundries"), Treatment::Standard, 0.18, 12000, 1830.51}};
    QTest::newRow("before a category's first rate")
        << QList<Line>{{1180, sundries}} << 0.0 << QDate(2025, 12, 31)
        << QList<TaxedLine>{{1180, 0, sundries, 0, 0}}
        << QList<SummaryRow>{{sundries, QStringLiteral("Sundries"), Treatment::Standard, 0, 1180, 0}};
    // A drug without a category, or with one that is gone, pays the standard rate: never less VAT.
    QTest::newRow("no category") << QList<Line>{{1180, std::nullopt}, {1180, 99}} << 0.0 << june
                                 << QList<TaxedLine>{{1180, 0, standard, 0.18, 180},
                                                     {1180, 0, standard, 0.18, 180}}
                                 << QList<SummaryRow>{
                                        {standard, standardName, Treatment::Standard, 0.18, 2360, 360}};
    QTest::newRow("the whole sale given away")
        << QList<Line>{{1180, standard}, {500, exempt}} << 1680.0 << june
        << QList<TaxedLine>{{1180, 1180, standard, 0.18, 0}, {500, 500, exempt, 0, 0}}
        << QList<SummaryRow>{{standard, standardName, Treatment::Standard, 0.18, 0, 0},
                             {exempt, exemptName, Treatment::Exempt, 0, 0, 0}};
}

void TaxRulesTest::taxPerLineAndPerReceipt()
{
    QFETCH(QList<Line>, lines);
    QFETCH(double, discount);
    QFETCH(QDate, day);
    QFETCH(QList<TaxedLine>, taxed);
    QFETCH(QList<SummaryRow>, summary);
    const QList<TaxedLine> actual = taxLines(book(), lines, discount, day);
    QCOMPARE(actual, taxed);
    double shares = 0;
    for (const TaxedLine& line : actual)
        shares += line.discount;
    QCOMPARE(std::llround(shares * 100), std::llround(discount * 100));
    QCOMPARE(summarise(book(), actual), summary);
}

void TaxRulesTest::summaryOfAPeriodKeepsEachRate()
{
    // Lines read back from a period across the rate change: one row per category and rate.
    const QList<StoredLine> stored{{standard, 0.18, 1180, 180},
                                   {exempt, 0, 700, 0},
                                   {standard, 0.20, 1200, 200},
                                   {standard, 0.18, 2360, 360}};
    QCOMPARE(summarise(book(), stored),
             (QList<SummaryRow>{{standard, standardName, Treatment::Standard, 0.18, 3540, 540},
                                {standard, standardName, Treatment::Standard, 0.20, 1200, 200},
                                {exempt, exemptName, Treatment::Exempt, 0, 700, 0}}));
    QCOMPARE(summarise(book(), stored).first().net(), 3000.0);
    QVERIFY(summarise(Book(), QList<StoredLine>{}).isEmpty());
}

void TaxRulesTest::ratePercentages()
{
    QCOMPARE(ratePercent(0.18), QStringLiteral("18%"));
    QCOMPARE(ratePercent(0), QStringLiteral("0%"));
    QCOMPARE(ratePercent(0.125), QStringLiteral("12.5%"));
    QCOMPARE(treatmentOf(key(Treatment::ZeroRated)), std::optional(Treatment::ZeroRated));
    QCOMPARE(treatmentOf(QStringLiteral("reduced")), std::nullopt);
}

QTEST_GUILESS_MAIN(TaxRulesTest)
#include "tax_rules_test.moc"
